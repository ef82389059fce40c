/*
 * Keeps the sources of the built-in GLSL programs by normalized name and compiles them into
 * QOpenGLShaderProgram objects cached in one hash, failures included, along with effect programs
 * built from an MShader's fragment source and variants with extra preprocessor lines. Compiling
 * happens in the current context when it shares with the global share context; otherwise it
 * happens in an offscreen context of the list's own, which is made only after
 * createSharedContext() has set the list ready. CurrentContextKeeper hands the caller's context
 * back. bind() is the usual way in: it finds or compiles a program through programFor() and binds
 * "basic" instead of one that does not link. Replaced programs that linked are parked until the
 * list is destroyed, and setAttributeBuffers() and release() map the fixed 28-float vertex layout
 * onto whatever attributes a program reads.
 */
#include "mshaderprogramlist.h"

#include "mlogcategory.h"
#include "mlogger.h"
#include "mloopguard.h"
#include "mopengl.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtexturelayer.h"

#include <QDebug>
#include <QFile>
#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>

namespace {
const QString basicName = QStringLiteral("basic");
const QString basicVertex = QStringLiteral(":/shaders/basic_vert.glsl");
const QString stampVertex = QStringLiteral(":/shaders/stamping_vert.glsl");
// Made by scratchList() and cleared by releaseScratchList(), which runs either when called or at
// the application's end.
MShaderProgramList *s_scratchList = nullptr;

// Puts back, when it goes, the context that was current when it was made.
class CurrentContextKeeper
{
public:
    // The surface is the one the context had at construction; with no current context there is
    // nothing to restore.
    CurrentContextKeeper()
        : m_context(QOpenGLContext::currentContext())
        , m_surface(m_context ? m_context->surface() : nullptr)
    {
    }
    ~CurrentContextKeeper()
    {
        // Nothing happens when the remembered context is still current, so keepers can nest
        // without extra switches.
        if (m_context && m_surface && m_context != QOpenGLContext::currentContext())
            m_context->makeCurrent(m_surface);
    }

private:
    QOpenGLContext *m_context;
    QSurface *m_surface;
};

void trace(const QString &message)
{
    // Debug output of lcCanvas with a fixed prefix naming bind(), its one caller.
    qCDebug(lcCanvas).noquote() << QStringLiteral("%1::%2").arg(QStringLiteral("mshaderprogramlist"),
                                                       QStringLiteral("MShaderProgramList::bind"))
                       << message;
}
} // namespace

const QVector<MShaderProgramList::VertexAttribute> &MShaderProgramList::vertexAttributes()
{
    // Offsets are in bytes and follow one another: 2 floats of position end at 8, 4 of colour at
    // 24, the 16-float matrix at 88, and three coordinate pairs at 96, 104 and 112. That makes 28
    // floats, the 112-byte vertexStride.
    static const QVector<VertexAttribute> attributes = {
        {"vertexPosition", 0, 2},
        {"vertexColor", 8, 4},
        {"modelMatrix", 24, 16},
        {"textureCoordinates0", 88, 2},
        {"textureCoordinates1", 96, 2},
        {"textureCoordinates2", 104, 2},
    };
    return attributes;
}

MShaderProgramList::MShaderProgramList(QObject *parent)
    : QObject(parent)
{
    // Only sources are registered here; nothing is compiled and no GL context is needed until a
    // program is asked for.
    const QString basicVert = QStringLiteral("basic_vert.glsl");
    registerProgram(basicName, basicVert, QStringLiteral("basic_frag.glsl"));
    registerProgram(QStringLiteral("blit"), basicVert, QStringLiteral("blit_frag.glsl"));
    registerProgram(QStringLiteral("copy"), basicVert, QStringLiteral("copy_frag.glsl"));
    registerProgram(QStringLiteral("mask"), basicVert, QStringLiteral("mask_frag.glsl"));
    registerProgram(QStringLiteral("stamping"), QStringLiteral("stamping_vert.glsl"), QStringLiteral("stamping_frag.glsl"));
    registerProgram(QStringLiteral("color"), basicVert, QStringLiteral("color_frag.glsl"));
    registerProgram(QStringLiteral("paper"), basicVert, QStringLiteral("paper_frag.glsl"));
    registerProgram(QStringLiteral("shading"), QStringLiteral("shading_vert.glsl"), QStringLiteral("shading_frag.glsl"));
    registerProgram(QStringLiteral("line"), QStringLiteral("line_vert.glsl"), QStringLiteral("line_frag.glsl"));
    registerProgram(QStringLiteral("grid"), basicVert, QStringLiteral("grid_frag.glsl"));
    registerProgram(QStringLiteral("colorfeedback"), basicVert, QStringLiteral("colorfeedback_frag.glsl"));
    registerProgram(QStringLiteral("fill"), basicVert, QStringLiteral("fill_frag.glsl"));
    registerProgram(QStringLiteral("stroke"), basicVert, QStringLiteral("stroke_frag.glsl"));
    registerProgram(QStringLiteral("selection"), basicVert, QStringLiteral("selection_frag.glsl"));
    registerProgram(QStringLiteral("texture"), basicVert, QStringLiteral("texture_frag.glsl"));
}

MShaderProgramList *MShaderProgramList::scratchList()
{
    if (!s_scratchList) {
        s_scratchList = new MShaderProgramList();
        // Its GL objects must go while the platform still exists.
        qAddPostRoutine(&MShaderProgramList::releaseScratchList);
    }
    return s_scratchList;
}

void MShaderProgramList::releaseScratchList()
{
    MShaderProgramList *list = s_scratchList;
    // The pointer is cleared before the delete, so a later scratchList() builds a fresh list
    // instead of handing out a deleted one.
    s_scratchList = nullptr;
    delete list;
}

MShaderProgramList::~MShaderProgramList()
{
    // The own context is made current first so the programs' GL objects are deleted in a context
    // of their share group. Without one, they are deleted in whatever context is current.
    if (m_ready && m_context)
        m_context->makeCurrent(m_surface.get());
    qDeleteAll(m_programs);
    m_programs.clear();
    qDeleteAll(m_retired);
    m_retired.clear();
    if (m_surface)
        m_surface->destroy();
}

void MShaderProgramList::registerProgram(const QString &name, const QString &vertexFile, const QString &fragmentFile)
{
    // A bare file name is a built-in resource; anything else a path as given.
    auto path = [](const QString &file) {
        // "basic_vert.glsl" becomes ":/shaders/basic_vert.glsl", while "shaders/x.glsl" stays as
        // given.
        return file.contains(QLatin1Char('/')) ? file : QStringLiteral(":/shaders/") + file;
    };
    const QString key = normalizedName(name);
    // Registering a name again replaces its sources but keeps its first place in the order,
    // without a duplicate entry.
    if (!m_sources.contains(key))
        m_order.append(key);
    m_sources.insert(key, qMakePair(path(vertexFile), path(fragmentFile)));
}

QString MShaderProgramList::normalizedName(const QString &name)
{
    // " Basic" and "BASIC " both give "basic".
    return name.toLower().trimmed();
}

QString MShaderProgramList::vertexResource(const QString &name) const
{
    // An unregistered name gives an empty string from the default pair.
    return m_sources.value(normalizedName(name)).first;
}

QString MShaderProgramList::fragmentResource(const QString &name) const
{
    return m_sources.value(normalizedName(name)).second;
}

void MShaderProgramList::createSharedContext()
{
    // The context itself is made when first needed: programs are shared, so
    // any current context of the group compiles them, and at start the view's
    // is current when the first frame asks for its programs.
    m_ready = true;
}

bool MShaderProgramList::ensureOwnContext()
{
    if (m_context)
        return true;
    // The caller's context is remembered so it can be made current again once the new context
    // exists.
    QOpenGLContext *remembered = QOpenGLContext::currentContext();
    QSurface *rememberedSurface = remembered ? remembered->surface() : nullptr;
    QOpenGLContext *global = QOpenGLContext::globalShareContext();
    if (global && global->surface())
        global->makeCurrent(global->surface());

    m_context.reset(MOpenGL::createSharedContext(global));
    if (!m_context) {
        MLogger::systemError(QStringLiteral("Unable to create shared context"));
    } else {
        m_surface.reset(MOpenGL::createOffscreenSurface(m_context.get()));
        if (!m_surface) {
            MLogger::systemError(QStringLiteral("Unable to create surface"));
            // Without a surface the context is dropped too, so false is returned and the next call
            // tries again.
            m_context.reset();
        } else if (m_context->makeCurrent(m_surface.get())) {
            m_context->functions()->initializeOpenGLFunctions();
        }
    }

    // With no remembered context, whatever is current now, the list's or the global one, is
    // released, leaving none current as before.
    if (remembered && rememberedSurface)
        remembered->makeCurrent(rememberedSurface);
    else if (QOpenGLContext *current = QOpenGLContext::currentContext())
        current->doneCurrent();
    return bool(m_context);
}

void MShaderProgramList::destroySharedContext()
{
    if (m_surface)
        m_surface->destroy();
    // Programs already built stay in the hash; only new compiles fail until createSharedContext()
    // is called again.
    m_surface.reset();
    m_context.reset();
    m_ready = false;
}

bool MShaderProgramList::makeCurrent()
{
    QOpenGLContext *current = QOpenGLContext::currentContext();
    QOpenGLContext *global = QOpenGLContext::globalShareContext();
    // A current context that is the list's own, or one sharing with the global share context,
    // makes objects every context can use, so no switch is needed.
    if (m_ready && current && (current == m_context.get() || (global && QOpenGLContext::areSharing(current, global))))
        return true;
    if (m_ready && ensureOwnContext() && m_context->makeCurrent(m_surface.get()))
        return true;
    MLogger::systemError(QStringLiteral("Unable to make current context"));
    return false;
}

void MShaderProgramList::compileAll()
{
    // Each is compiled through compileProgram(), so one already built is not compiled again.
    for (const QString &name : qAsConst(m_order))
        compileProgram(name);
}

QOpenGLShaderProgram *MShaderProgramList::compileProgram(const QString &name)
{
    const QString key = normalizedName(name);
    // A cached program is returned even if it never linked, so a broken built-in is compiled only
    // once.
    if (QOpenGLShaderProgram *existing = m_programs.value(key))
        return existing;
    if (!m_sources.contains(key))
        return nullptr;
    // Declared before makeCurrent() so the caller's context comes back on every return below.
    const CurrentContextKeeper keeper;
    if (!makeCurrent())
        return nullptr;

    const QPair<QString, QString> paths = m_sources.value(key);
    auto *shaderProgram = new QOpenGLShaderProgram();
    // Every step runs even after a failure, so the log shows all that is wrong.
    bool stagesCompiled = true;
    if (!shaderProgram->addShaderFromSourceFile(QOpenGLShader::Vertex, paths.first)) {
        MLogger::systemError(QStringLiteral("Could not compile vertex shader. Error: %1").arg(shaderProgram->log()));
        stagesCompiled = false;
    }
    if (!shaderProgram->addShaderFromSourceFile(QOpenGLShader::Fragment, paths.second)) {
        MLogger::systemError(QStringLiteral("Could not compile fragment shader. Error: %1").arg(shaderProgram->log()));
        stagesCompiled = false;
    }
    if (!shaderProgram->link())
        MLogger::systemError(QStringLiteral("Could not link shader program. Error: %1").arg(shaderProgram->log()));
    if (!stagesCompiled) {
        // The remaining stage alone may well link (a vertex stage alone is a
        // valid program) and would draw garbage: keep a program that never
        // links instead, so that binding it falls back to "basic".
        delete shaderProgram;
        shaderProgram = new QOpenGLShaderProgram();
        shaderProgram->create();
    }
    // Stored whether or not it linked. bind() then fails to link the empty program and falls back
    // to "basic".
    m_programs.insert(key, shaderProgram);
    return shaderProgram;
}

namespace {
QString variantKey(const QString &base, const QByteArray &defines)
{
    // "blit" with the lines "#define A\n" gives the key "blit##define A\n", kept in the same hash
    // as the plain programs.
    return base + QLatin1Char('#') + QString::fromLatin1(defines);
}
} // namespace

bool MShaderProgramList::hasVariant(const QString &name, const QByteArray &defines) const
{
    return m_programs.contains(variantKey(normalizedName(name), defines));
}

QOpenGLShaderProgram *MShaderProgramList::variant(const QString &name, const QByteArray &defines)
{
    const QString base = normalizedName(name);
    const QString key = variantKey(base, defines);
    if (QOpenGLShaderProgram *existing = m_programs.value(key))
        return existing->isLinked() ? existing : nullptr;
    if (!m_sources.contains(base))
        return nullptr;
    const CurrentContextKeeper keeper;
    if (!makeCurrent())
        return nullptr;
    // The lines go right after the version line, which must come first.
    auto withDefines = [&defines](const QString &path) {
        QFile file(path);
        QByteArray source = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Only the first line is checked: "#version 330\nvoid main()..." gets the lines right
        // after "#version 330\n". A source not starting with "#version" gets none, and an
        // unreadable file gives an empty source that does not compile. The defines must end with a
        // newline to stay apart from the next line.
        const int end = source.indexOf('\n');
        if (end >= 0 && source.startsWith("#version"))
            source.insert(end + 1, defines);
        return source;
    };
    const QPair<QString, QString> paths = m_sources.value(base);
    auto *shaderProgram = new QOpenGLShaderProgram();
    // Evaluation stops at the first failure, so a failed vertex stage leaves the fragment file
    // unread.
    const bool linked = shaderProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, withDefines(paths.first))
        && shaderProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, withDefines(paths.second))
        && shaderProgram->link();
    if (!linked)
        MLogger::systemError(
            QStringLiteral("Could not build a variant of %1. Error: %2").arg(base, shaderProgram->log()));
    // A failed variant is cached too, so hasVariant() is then true and it is not retried.
    m_programs.insert(key, shaderProgram);
    return linked ? shaderProgram : nullptr;
}

QOpenGLShaderProgram *MShaderProgramList::program(const QString &name) const
{
    // Looks up only; nothing is compiled here.
    return m_programs.value(normalizedName(name));
}

QOpenGLShaderProgram *MShaderProgramList::createShaderProgram(MShader *shader)
{
    if (!shader)
        return nullptr;
    // Effect ids share the hash with built-in names after normalizing; programFor() checks the
    // built-in sources first.
    const QString key = normalizedName(shader->id());
    if (QOpenGLShaderProgram *existing = m_programs.value(key))
        return existing;
    // There is no keeper here, so the list's own context may stay current after this call; bind()
    // puts the caller's back.
    if (!makeCurrent())
        return nullptr;
    auto *shaderProgram = new QOpenGLShaderProgram();
    // Stored before compiling, so a program that fails stays cached unlinked until usable() or
    // updateShader() replaces it.
    m_programs.insert(key, shaderProgram);
    compileUserProgram(shader, shaderProgram);
    return shaderProgram;
}

bool MShaderProgramList::compileUserProgram(MShader *shader, QOpenGLShaderProgram *program)
{
    if (!shader || !program)
        return false;
    // The shader stays invalid until every step below succeeds; usable() reads this flag.
    shader->setIsValid(false);
    if (!makeCurrent())
        return false;
    // Clearing the stages lets the same object be rebuilt when the effect's source changes.
    program->removeAllShaders();
    // A stage that fails leaves no stage behind: the vertex stage alone would
    // link on a later bind and draw garbage instead of falling back to "basic".
    // A brush engine's stamps bring the frame the stamp functions read.
    const QString vertex = shader->type() == MShader::BrushShader ? stampVertex : basicVertex;
    if (!program->addShaderFromSourceFile(QOpenGLShader::Vertex, vertex)) {
        qCDebug(lcCanvas).noquote() << QStringLiteral("Could not compile vertex shader. Error: %1").arg(program->log());
        program->removeAllShaders();
        return false;
    }
    bool built = false;
    const QString fragment = shader->buildFragmentSource(&built);
    // Its loops bounded, so that no loop holds a draw for ever; what the
    // bound keeps from compiling is compiled as written, and its errors are
    // the painter's own.
    const QString bounded = built ? MLoopGuard::guarded(fragment) : QString();
    // The guarded source is tried only when the guard changed something; when it compiles, it is
    // the one kept.
    const bool guarded = built && bounded != fragment
        && program->addShaderFromSourceCode(QOpenGLShader::Fragment, bounded);
    // Otherwise the source as written is tried; an unbuilt source or a second failure ends here.
    if (!guarded && (!built || !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment))) {
        // The driver's own numbering, which the shader turns into its source's lines.
        QString log;
        // The fragment is compiled once more on its own, only for the driver's log, which is
        // stored only when that compile fails too.
        if (built && !MOpenGL::compileFragmentShader(fragment, &log))
            shader->setCompilerLog(log);
        qCWarning(lcCanvas).noquote() << QStringLiteral("Could not compile the effect %1/%2: %3")
                                             .arg(shader->group(), shader->description(), shader->errorText());
        program->removeAllShaders();
        return false;
    }
    // The stages stay attached after a failed link, so a later bind() may try linking again; the
    // shader stays invalid.
    if (!program->link()) {
        qCDebug(lcCanvas).noquote() << QStringLiteral("Could not link shader program. Error: %1").arg(program->log());
        return false;
    }
    shader->setIsValid(true);
    return true;
}

QOpenGLShaderProgram *MShaderProgramList::programFor(const QString &name)
{
    // Look-up order is programs already built, then built-in sources, then the effect library, and
    // last "basic". For example, "Stamping " matches the built-in "stamping", while an unknown id
    // with no library gives "basic".
    if (QOpenGLShaderProgram *stored = program(name))
        return stored;
    // Built-in programs are compiled when first drawn with.
    if (m_sources.contains(normalizedName(name)))
        return compileProgram(name);
    if (MShader *shader = effect(name))
        return createShaderProgram(shader);
    return compileProgram(basicName);
}

void MShaderProgramList::setEffects(const MShaderList *effects)
{
    // Held through a QPointer, so once the library is destroyed effect() returns null.
    m_effects = effects;
}

const MShaderList *MShaderProgramList::effects() const
{
    return m_effects.data();
}

MShader *MShaderProgramList::effect(const QString &id) const
{
    return m_effects ? m_effects->find(id) : nullptr;
}

void MShaderProgramList::updateShader(const QString &id)
{
    // Whoever asks draws on in its own context afterwards.
    const CurrentContextKeeper keeper;
    // The program is rebuilt from the effect's present source; one that linked before is retired,
    // not deleted.
    if (MShader *shader = effect(id)) {
        removeShaderProgram(shader);
        createShaderProgram(shader);
    }
}

bool MShaderProgramList::usable(MShader *shader)
{
    if (!shader)
        return false;
    // A valid shader returns at once without touching GL; only an invalid one is rebuilt.
    if (!shader->isValid()) {
        const CurrentContextKeeper keeper;
        removeShaderProgram(shader);
        createShaderProgram(shader);
    }
    return shader->isValid();
}

QString MShaderProgramList::unusableLayerEffect(const MTextureLayer *layer)
{
    if (!layer || !layer->hasShader())
        return QString();
    const auto tr = [](const char *text) { return QCoreApplication::translate("MShaderProgramList", text); };
    MShader *shader = effect(layer->shaderId());
    if (!shader)
        return tr("layer \"%1\": the effect %2 is not in the effect library").arg(layer->name(), layer->shaderId());
    if (usable(shader))
        return QString();
    return tr("layer \"%1\": the effect %2 does not compile")
        .arg(layer->name(), shader->group() + QLatin1Char('/') + shader->description());
}

QString MShaderProgramList::unusableEffectsText(const QStringList &lines)
{
    return QCoreApplication::translate("MShaderProgramList",
                                       "These layers are drawn without their effects, which the document keeps:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

QString MShaderProgramList::matchLayerEffects(const QList<MTextureLayer *> &layers, bool withUnusable)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("MShaderProgramList", text); };
    const auto names = [](const QList<QByteArray> &list) {
        QStringList words;
        for (const QByteArray &name : list)
            words << QString::fromUtf8(name);
        return words.join(QStringLiteral(", "));
    };
    QStringList matched;
    QStringList unusable;
    for (MTextureLayer *layer : layers) {
        if (!layer || !layer->hasShader())
            continue;
        // Only a non-empty match is reported; its dropped and defaulted names make up the layer's
        // line.
        const MShaderObject::ValueMatch match = layer->matchValues(m_effects.data());
        if (!match.isEmpty()) {
            const MShader *shader = effect(layer->shaderId());
            QStringList changes;
            if (!match.dropped.isEmpty())
                changes << tr("values dropped for %1").arg(names(match.dropped));
            if (!match.defaulted.isEmpty())
                changes << tr("defaults taken for %1").arg(names(match.defaulted));
            matched << tr("layer \"%1\", effect %2: %3")
                           .arg(layer->name(), shader->group() + QLatin1Char('/') + shader->description(),
                                changes.join(QStringLiteral("; ")));
        }
        // Asking for unusable effects may compile their programs through usable().
        const QString line = withUnusable ? unusableLayerEffect(layer) : QString();
        if (!line.isEmpty())
            unusable << line;
    }
    QStringList text;
    if (!matched.isEmpty())
        text << tr("These layers' effects no longer have the parameters their values were set for: a value whose "
                   "parameter is gone is dropped, a parameter without a value takes its default:\n%1")
                    .arg(matched.join(QLatin1Char('\n')));
    if (!unusable.isEmpty())
        text << unusableEffectsText(unusable);
    // Blocks are separated by a blank line; with nothing matched or unusable the text is empty.
    return text.join(QStringLiteral("\n\n"));
}

void MShaderProgramList::removeShaderProgram(MShader *shader)
{
    if (!shader)
        return;
    // Taking it out of the hash makes the next createShaderProgram() build a new object.
    QOpenGLShaderProgram *stored = m_programs.take(normalizedName(shader->id()));
    if (!stored)
        return;
    // release() unbinds it from the current context first.
    stored->release();
    // A program that linked may have been drawn with in any context of the
    // group: deleted while those contexts live, the driver's state of the
    // context that drew with it is left pointing at it, and that context's
    // next draw fails inside the driver. It goes with the list; one that
    // never linked was never drawn with and goes now.
    if (stored->isLinked())
        m_retired.append(stored);
    else
        delete stored;
}

QOpenGLShaderProgram *MShaderProgramList::bind(const QString &name)
{
    QOpenGLShaderProgram *bound = program(name);
    if (!bound) {
        QOpenGLContext *current = QOpenGLContext::currentContext();
        // Remembered only when the caller's context is not the list's own, since compiling may
        // switch away from it.
        m_previousContext = current != m_context.get() ? current : nullptr;
        bound = programFor(name);
        // compileProgram() restores through its keeper, but createShaderProgram() may leave the
        // list's context current, so the caller's is put back here.
        if (m_previousContext && QOpenGLContext::currentContext() != m_previousContext)
            m_previousContext->makeCurrent(m_previousContext->surface());
    }
    // An effect program whose link failed keeps its stages, so a link is tried again; the empty
    // program of a failed built-in never links.
    if (bound && !bound->isLinked()) {
        trace(QStringLiteral("program link"));
        bound->link();
    }
    if (!bound || !bound->isLinked()) {
        trace(QStringLiteral("fallback to basic"));
        // "basic" itself goes through compileProgram(), so it is compiled once and then served
        // from the hash.
        bound = compileProgram(basicName);
    }
    if (bound)
        bound->bind();
    return bound;
}

QOpenGLShaderProgram *MShaderProgramList::bindForVao(const QString &name, QOpenGLVertexArrayObject *vertexArray)
{
    QOpenGLShaderProgram *bound = bind(name);
    setAttributeBuffers(bound, vertexArray);
    return bound;
}

void MShaderProgramList::setAttributeBuffers(QOpenGLShaderProgram *program, QOpenGLVertexArrayObject *vertexArray)
{
    if (!program)
        return;
    // The VAO is bound before the attribute calls so that, when VAOs are in use, it records them.
    if (vertexArray && MOpenGL::instance()->useVertexArrayObjects)
        vertexArray->bind();
    for (const VertexAttribute &attribute : vertexAttributes()) {
        const int location = program->attributeLocation(attribute.name);
        if (location < 0)
            continue;   // not read by this program
        // A matrix takes one location per column of four floats.
        const int columns = attribute.floats > 4 ? attribute.floats / 4 : 1;
        const int size = attribute.floats / columns;
        for (int column = 0; column < columns; ++column) {
            program->enableAttributeArray(location + column);
            program->setAttributeBuffer(location + column, GL_FLOAT,
                                        attribute.offset + column * size * int(sizeof(float)), size, vertexStride);
        }
    }
}

void MShaderProgramList::release(QOpenGLShaderProgram *program, QOpenGLVertexArrayObject *vertexArray)
{
    if (!program)
        return;
    // Disabling mirrors the enabling in setAttributeBuffers(), column by column for the matrix.
    for (const VertexAttribute &attribute : vertexAttributes()) {
        const int location = program->attributeLocation(attribute.name);
        const int columns = attribute.floats > 4 ? attribute.floats / 4 : 1;
        for (int column = 0; location >= 0 && column < columns; ++column)
            program->disableAttributeArray(location + column);
    }
    // The VAO is released only after its attribute arrays are off, and before the program.
    if (vertexArray && MOpenGL::instance()->useVertexArrayObjects)
        vertexArray->release();
    program->release();
}
