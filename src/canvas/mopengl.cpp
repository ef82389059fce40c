/*
 * Makes OpenGL contexts and offscreen surfaces, tests the driver once at start-up, writes the
 * system and driver description to the log, and compiles fragment shaders into a readable report.
 * initialize makes a context that shares with the global share context, reads two driver limits
 * under it, and keeps that context and its surface as a spare pair. takeSpareContext hands the
 * pair out at most once, and destroyContext empties a context's texture pool while some context
 * can still free the textures. describeSystem builds the description once into a static list,
 * using two probe contexts that describeOpenGLConfig makes and drops, and dumpSystemConfig logs
 * that list. Shaders are compiled straight through the driver, so the line numbers it reports
 * match the source.
 */
#include "mopengl.h"

#include "mcompilerlog.h"
#include "mlogger.h"
#include "mmemoryshortage.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderprogramlist.h"
#include "mtexturepool.h"
#include "mutility.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

#include <memory>

MOpenGL::MOpenGL(QObject *parent)
    : QObject(parent)
{
}

MOpenGL::~MOpenGL()
{
    // Deletes the spare pair only if takeSpareContext never handed it out; a pair that was taken
    // belongs to its new owner.
    releaseSpareContext();
}

void MOpenGL::releaseSpareContext()
{
    destroyContext(m_spareContext, m_spareSurface);
}

void MOpenGL::destroyContext(QOpenGLContext *&context, QOffscreenSurface *&surface)
{
    // The tile textures it kept go while a context can still free them.
    MTexturePool *pool = MTexturePool::of(context);
    // Deleting tiles needs the pool's context current. It is used as it is when it is already
    // current, or made current on its surface; with no surface, or when makeCurrent fails, the
    // pool is left uncleared.
    if (pool && pool->count() > 0) {
        QOpenGLContext *previous = QOpenGLContext::currentContext();
        QSurface *previousSurface = previous ? previous->surface() : nullptr;
        if (previous == context || (surface && context->makeCurrent(surface)))
            pool->clear();
        // Puts back the context that was current before, unless that was this one, which is about
        // to be deleted.
        if (previous && previous != context && previousSurface)
            previous->makeCurrent(previousSurface);
    }
    if (surface)
        surface->destroy();
    // Both references are nulled so the caller's pointers, such as the spare members, are left
    // null and not dangling.
    delete surface;
    surface = nullptr;
    delete context;
    context = nullptr;
}

bool MOpenGL::takeSpareContext(QOpenGLContext *&context, QOffscreenSurface *&surface)
{
    // Contexts belong to the thread that made them.
    if (m_spareContext && m_spareContext->thread() != QThread::currentThread())
        return false;
    // Only a context that shares with today's share context will do.
    if (!m_spareContext || m_spareContext->shareContext() != QOpenGLContext::globalShareContext()
        || !m_spareSurface || !m_spareSurface->isValid()) {
        // A spare that no longer fits is deleted at once, so it is never offered again.
        releaseSpareContext();
        return false;
    }
    // Ownership moves to the caller and the members are cleared, so the pair is handed out at most
    // once.
    context = m_spareContext;
    surface = m_spareSurface;
    m_spareContext = nullptr;
    m_spareSurface = nullptr;
    return true;
}

// A 3.3 core profile with 4 samples, a 24-bit depth buffer and an 8-bit stencil buffer. The views
// draw with it, and it is the second probe of the system description.
QSurfaceFormat MOpenGL::requestedFormat()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setSamples(4);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setProfile(QSurfaceFormat::CoreProfile);
    return format;
}

// The views ask for multisampling themselves. As the default, every other
// context (the shared one, the document's, the windows') would get a
// multisampled drawable it never draws to: tens of milliseconds to make on a
// software driver, and every frame a window shows is composed, multisampled,
// over the whole window.
QSurfaceFormat MOpenGL::defaultFormat()
{
    QSurfaceFormat format = requestedFormat();
    // Only the sample count differs from requestedFormat.
    format.setSamples(0);
    return format;
}

QSurfaceFormat MOpenGL::cardFormat()
{
    // The same as requestedFormat but with no version set; the system description's first probe
    // uses it to show what the card gives this way.
    QSurfaceFormat format;
    format.setSamples(4);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setProfile(QSurfaceFormat::CoreProfile);
    return format;
}

QOpenGLContext *MOpenGL::createContext(const QSurfaceFormat &format)
{
    auto *context = new QOpenGLContext();
    context->setFormat(format);
    // On failure the error is logged and null is returned; the caller owns any context returned.
    if (context->create())
        return context;
    MLogger::systemError(QStringLiteral("Unable to create context."));
    delete context;
    return nullptr;
}

QOpenGLContext *MOpenGL::createSharedContext(QOpenGLContext *shareContext)
{
    auto *context = new QOpenGLContext();
    // With a share context, the new one takes its format and shares with it. Without one, it uses
    // the application default format and shares with nothing.
    if (shareContext) {
        context->setShareContext(shareContext);
        context->setFormat(shareContext->format());
    } else {
        context->setFormat(QSurfaceFormat::defaultFormat());
    }
    if (context->create()) {
        // A document's tiles are made and released under its context.
        new MTexturePool(context);
        return context;
    }
    MLogger::systemError(QStringLiteral("Unable to create shared context."));
    delete context;
    return nullptr;
}

QOffscreenSurface *MOpenGL::createOffscreenSurface(QOpenGLContext *context)
{
    // With no context, the application default format is used.
    return createOffscreenSurface(context ? context->format() : QSurfaceFormat::defaultFormat());
}

QOffscreenSurface *MOpenGL::createOffscreenSurface(const QSurfaceFormat &format)
{
    auto *surface = new QOffscreenSurface(QGuiApplication::primaryScreen());
    surface->setFormat(format);
    // create does not report failure, so validity is checked afterwards.
    surface->create();
    if (surface->isValid())
        return surface;
    MLogger::systemError(QStringLiteral("Unable to create offscreen surface."));
    delete surface;
    return nullptr;
}

void MOpenGL::clearGlErrors()
{
    // Does nothing when no context is current.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return;
    QOpenGLFunctions *f = context->functions();
    // A lost context reports GL_CONTEXT_LOST forever; bound the loop.
    for (int i = 0; i < 64 && f->glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool MOpenGL::initialize()
{
    // A second call returns at once, even if the spare has been taken since; the test is not run
    // again.
    if (initialized)
        return true;

    // The global share context is made current on its own surface first when it has one; the new
    // context shares with it either way.
    QOpenGLContext *global = QOpenGLContext::globalShareContext();
    if (global && global->surface())
        global->makeCurrent(global->surface());

    // unique_ptr deletes the context and the surface on every early return, so a failed test leaks
    // neither.
    std::unique_ptr<QOpenGLContext> context(createSharedContext(global));
    if (!context)
        return false;
    std::unique_ptr<QOffscreenSurface> surface(createOffscreenSurface(context.get()));
    if (!surface)
        return false;
    // A context that cannot be made current fails the test. initialized stays false, so a later
    // call tries again.
    if (!context->makeCurrent(surface.get()))
        return false;

    QOpenGLFunctions *f = context->functions();
    f->initializeOpenGLFunctions();
    // Both limits stay 0 until a test succeeds.
    f->glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &m_maxTextureImageUnits);
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
    initialized = true;
    // The context is released before it is kept, so the spare is current nowhere when it is handed
    // out.
    context->doneCurrent();
    // Any spare left over is deleted before the new pair takes its place.
    releaseSpareContext();
    m_spareContext = context.release();
    m_spareSurface = surface.release();
    return true;
}

void MOpenGL::logGlString(unsigned int name, QOpenGLFunctions *functions, const char *format)
{
    ConfigLines lines;
    describeGlString(name, functions, format, lines);
    logConfigLines(lines);
}

bool MOpenGL::describeGlString(unsigned int name, QOpenGLFunctions *functions, const char *format, ConfigLines &lines)
{
    const GLubyte *value = functions->glGetString(name);
    // glGetString gives null on error; one error line is added instead, naming the numeric enum.
    if (!value) {
        lines.append({false, QStringLiteral("System error: Error logging OpenGL %1").arg(name)});
        return false;
    }
    QString text = QString::fromLatin1(format);
    // Every %s in the format is replaced with the driver's string; no other printf directive is
    // expanded.
    text.replace(QStringLiteral("%s"), QString::fromUtf8(reinterpret_cast<const char *>(value)));
    lines.append({false, text});
    return true;
}

void MOpenGL::logConfigLines(const ConfigLines &lines)
{
    for (const ConfigLine &line : lines) {
        if (line.debug)
            MLogger::debug(line.text);
        else
            MLogger::log(line.text);
    }
}

void MOpenGL::dumpOpenGLConfig(const QSurfaceFormat &format)
{
    ConfigLines lines;
    describeOpenGLConfig(format, lines);
    logConfigLines(lines);
}

void MOpenGL::describeOpenGLConfig(const QSurfaceFormat &format, ConfigLines &lines)
{
    const auto error = [&lines](const QString &message) {
        lines.append({false, QStringLiteral("System error: %1").arg(message)});
    };
    // Each probe gets a fresh context that shares with nothing, so what is reported belongs to
    // that format alone. unique_ptr frees the context and the surface on every early return.
    std::unique_ptr<QOpenGLContext> context(new QOpenGLContext());
    context->setFormat(format);
    if (!context->create()) {
        error(QStringLiteral("Unable to create context."));
        error(QStringLiteral("Dump openGl config: unable to create a context."));
        return;
    }
    std::unique_ptr<QOffscreenSurface> surface(createOffscreenSurface(context.get()));
    if (!surface) {
        error(QStringLiteral("Dump openGl config: unable to create a surface for the context."));
        return;
    }
    if (!context->makeCurrent(surface.get())) {
        error(QStringLiteral("Dump openGl config: unable to make current context."));
        return;
    }
    QOpenGLFunctions *f = context->functions();
    describeGlString(GL_VENDOR, f, "OpenGL vendor: %s", lines);
    describeGlString(GL_RENDERER, f, "OpenGL renderer: %s", lines);
    describeGlString(GL_VERSION, f, "OpenGL version: %s", lines);
    describeGlString(GL_SHADING_LANGUAGE_VERSION, f, "OpenGL GLSL version: %s", lines);

    GLint extensions = 0;
    f->glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    lines.append({false, QStringLiteral("OpenGL extensions found: %1").arg(extensions)});

    // The profile reported belongs to the application default format, not to the probe context.
    switch (QSurfaceFormat::defaultFormat().profile()) {
    case QSurfaceFormat::CoreProfile:
        lines.append({false, QStringLiteral("Default surface format profile: core profile")});
        break;
    case QSurfaceFormat::CompatibilityProfile:
        lines.append({false, QStringLiteral("Default surface format profile: compatibility profile")});
        break;
    default:
        lines.append({false, QStringLiteral("Default surface format profile: no profile")});
        break;
    }
    // The context is released before the unique_ptrs delete it and the surface.
    context->doneCurrent();
    surface->destroy();
}

namespace {
// The description made at the start, logged later.
MOpenGL::ConfigLines &describedLines()
{
    static MOpenGL::ConfigLines lines;
    return lines;
}
} // namespace

void MOpenGL::describeSystem()
{
    // The description is made only once; a list that is not empty means it exists already.
    if (!describedLines().isEmpty())
        return;
    // The probes make their own contexts current, so the caller's context is saved here and
    // restored afterwards.
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    describedLines() = systemConfigLines();
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
}

void MOpenGL::dumpSystemConfig()
{
    // Its two contexts are for the log alone: short of memory, they are not made.
    if (describedLines().isEmpty() && MMemoryShortage::isShort()) {
        // This happens only when no description exists yet; one already made is still logged while
        // memory is short.
        MLogger::log(QStringLiteral("The system is not described: memory is short"));
        return;
    }
    // Returns at once when start-up has already described the system.
    describeSystem();
    logConfigLines(describedLines());
}

MOpenGL::ConfigLines MOpenGL::systemConfigLines()
{
    ConfigLines lines;
    lines.append({false, QStringLiteral("Product name: %1").arg(QSysInfo::prettyProductName())});
    lines.append({false, QStringLiteral("Product version: %1").arg(QSysInfo::productVersion())});
    lines.append({false, QStringLiteral("Kernel type: %1").arg(QSysInfo::kernelType())});
    lines.append({false, QStringLiteral("Kernel version: %1").arg(QSysInfo::kernelVersion())});
    lines.append({false, QStringLiteral("Build architecture: %1").arg(QSysInfo::buildCpuArchitecture())});
    lines.append({false, QStringLiteral("Run architecture: %1").arg(QSysInfo::currentCpuArchitecture())});

    // Each heading adds a blank line, a rule of dashes, the title and the rule again, all as debug
    // lines. 23 and 32 are the lengths of the two titles, so each rule matches its title.
    const auto heading = [&lines](const QString &title, int dashes) {
        const QString rule(dashes, QLatin1Char('-'));
        lines.append({true, QString()});
        lines.append({true, rule});
        lines.append({true, title});
        lines.append({true, rule});
    };
    heading(QStringLiteral("Dump OpenGl card config"), 23);
    describeOpenGLConfig(cardFormat(), lines);
    heading(QStringLiteral("Dump OpenGl 3.3 requested config"), 32);
    describeOpenGLConfig(requestedFormat(), lines);
    return lines;
}

int MOpenGL::errorLine(const QString &compilerLog)
{
    return MCompilerLog::firstLine(compilerLog);
}

bool MOpenGL::compileFragmentShader(const QString &source, QString *log)
{
    // Compiles only in the current context; with none, the log says so and false is returned.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context) {
        *log = QStringLiteral("System error: Unable to make current context.");
        return false;
    }
    // Compiled through the driver directly: the framework's shader class inserts
    // lines after "#version", which shifts the line numbers the driver reports.
    QOpenGLFunctions *f = context->functions();
    const QByteArray bytes = source.toUtf8();
    const char *text = bytes.constData();
    // The length is passed explicitly, so the driver reads exactly the UTF-8 bytes and needs no
    // terminating zero.
    const GLint length = GLint(bytes.size());
    const GLuint shader = f->glCreateShader(GL_FRAGMENT_SHADER);
    f->glShaderSource(shader, 1, &text, &length);
    f->glCompileShader(shader);
    GLint compiled = GL_FALSE;
    f->glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    GLint logLength = 0;
    f->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // The buffer holds at least one zero byte, so an empty log becomes an empty string.
    QByteArray logBytes(qMax(logLength, 1), '\0');
    f->glGetShaderInfoLog(shader, logBytes.size(), nullptr, logBytes.data());
    // The shader object is deleted whatever the result; only the status and the log are kept.
    f->glDeleteShader(shader);
    *log = QString::fromUtf8(logBytes.constData());
    return compiled == GL_TRUE;
}

bool MOpenGL::compileFragmentShader(const QString &source, QStringList &report)
{
    QString log;
    if (compileFragmentShader(source, &log))
        return true;
    // With no context the log already names the failure, and there is no source listing to add.
    if (!QOpenGLContext::currentContext()) {
        report.append(log);
        return false;
    }

    // Empty lines are kept, so index i holds source line i + 1 as the driver counts lines.
    const QStringList lines = source.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    const int line = errorLine(log);
    if (line > 0) {
        report.append(tr("Error near line %1").arg(line));
        if (line <= lines.size())
            report.append(lines.at(line - 1).trimmed());
    }
    report.append(QString());
    report.append(log);
    report.append(QString());
    report.append(QStringLiteral("GLSL Source code: ---------------->"));
    report.append(QString());
    for (int i = 0; i < lines.size(); ++i)
        report.append(QString::asprintf("%04d", i + 1) + QStringLiteral(": ") + lines.at(i));
    return false;
}

void MOpenGL::compileAllShaders(const MShaderList *effects, QStringList &report)
{
    // Uses a context of its own in the requested format, so compilation meets the same 3.3 core
    // profile the views use.
    std::unique_ptr<QOpenGLContext> context(createContext(requestedFormat()));
    if (!context) {
        report.append(QStringLiteral("Shaders compilation: unable to create a context."));
        return;
    }
    std::unique_ptr<QOffscreenSurface> surface(createOffscreenSurface(context.get()));
    if (!surface) {
        report.append(QStringLiteral("Shaders compilation: unable to create a surface for the context."));
        return;
    }
    if (!context->makeCurrent(surface.get())) {
        report.append(QStringLiteral("Shaders compilation: unable to make current context."));
        return;
    }

    // Used here only to list the built-in programs and to find their fragment sources.
    std::unique_ptr<MShaderProgramList> programs(new MShaderProgramList());
    report.append(QStringLiteral("\nSystem shaders compilation:\n"));
    const QStringList names = programs->builtInProgramNames();
    for (const QString &name : names) {
        QString source;
        MUtility::readTextFile(source, programs->fragmentResource(name));
        QStringList errors;
        if (compileFragmentShader(source, errors)) {
            report.append(QStringLiteral("Fragment shader compilation successful for: %1").arg(name));
        } else {
            report.append(QStringLiteral("Fragment shader compilation error for: %1. Error logs:").arg(name));
            report.append(errors);
            report.append(QString());
        }
    }

    report.append(QStringLiteral("\nEffects and brushes shaders compilation:\n"));
    // Without a library, only the built-in programs are compiled.
    const int rows = effects ? effects->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const MShader *shader = effects->shaderAt(row);
        if (!shader)
            continue;
        const QString kind = shader->type() == MShader::BrushShader ? QStringLiteral("brush") : QStringLiteral("effect");
        bool ok = false;
        // A shader whose source cannot be built is reported and is not compiled.
        const QString source = shader->buildFragmentSource(&ok);
        if (ok) {
            QStringList errors;
            if (compileFragmentShader(source, errors)) {
                report.append(QStringLiteral("Compilation successful for %1 shader %2 (%3)")
                                  .arg(kind, shader->description(), shader->id()));
            } else {
                report.append(QStringLiteral("Unable to compil source code for %1 shader %2 (%3)")
                                  .arg(kind, shader->description(), shader->id()));
                report.append(errors);
            }
        } else {
            report.append(QStringLiteral("Unable to get source code for %1 shader %2 (%3)")
                              .arg(kind, shader->description(), shader->id()));
        }
    }

    // The context is released before the unique_ptrs delete it and the surface.
    context->doneCurrent();
    surface->destroy();
}
