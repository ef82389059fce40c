/*
 * Tests a shader program list built once in initTestCase, with its effect library and a shared
 * context, and reused by every case. The list's built-in programs must link. Names passed to bind
 * are matched regardless of case and surrounding blanks, and unknown, empty or failing names fall
 * back to "basic". Effect programs are compiled on first bind, rebuilt by updateShader and dropped
 * by removeShaderProgram. Each case that lets the list switch contexts makes the test's context
 * current again before checking GL state.
 */
#include "mlogger.h"
#include "mopengl.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderprogramlist.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtesteffect.h"
#include "mtestglrig.h"
#include "mtestlogwatch.h"
#include "mutility.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QRegularExpression>
#include <QLoggingCategory>
#include <QTest>

#include <memory>

namespace {

// A list with one more program whose sources are files of the test.
class ExtendedList : public MShaderProgramList
{
public:
    // Registers "extra" from the two test files; the case calls createSharedContext and then
    // compileAll on this list before looking the program up.
    ExtendedList(const QString &vertexPath, const QString &fragmentPath)
    {
        registerProgram(QStringLiteral("extra"), vertexPath, fragmentPath);
    }
};

// Paired with the resource basic vertex shader, this makes a stage that compiles; brokenStage
// fails to compile in whichever stage it is written to.
const char *validFragment = "#version 330 core\nout vec4 f_color;\nvoid main(void) { f_color = vec4(1.0); }\n";
const char *brokenStage = "#version 330 core\nvoid main(void) { this is not glsl; }\n";

} // namespace

class TestMShaderProgramList : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before the application object is constructed.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MTestGLContext> gl;
    // The system effects, with what the cases add.
    std::unique_ptr<MShaderList> effects;
    std::unique_ptr<MShaderProgramList> list;

    // Reads the program current in the test's own context, so a case can check that bind really
    // made its program current; 0 means none.
    GLuint currentProgram() const
    {
        GLint id = 0;
        gl->context()->functions()->glGetIntegerv(GL_CURRENT_PROGRAM, &id);
        return GLuint(id);
    }

private slots:
    // The debug filter lets the list's trace messages reach the log, which later cases expect with
    // QTest::ignoreMessage.
    void initTestCase()
    {
        // The traces checked here are developer output, off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("kalmi.*.debug=true"));
        gl.reset(new MTestGLContext());
        QVERIFY(gl->isValid());
        // Created before the list, so any "System error" from setup or compileAll is counted.
        const MTestLogWatch log;
        effects = std::make_unique<MShaderList>();
        list.reset(new MShaderProgramList());
        list->setEffects(effects.get());
        list->createSharedContext();
        QVERIFY(list->isReady());
        // Creating the list's shared context leaves the test's context current.
        QCOMPARE(QOpenGLContext::currentContext(), gl->context());
        list->compileAll();
        QCOMPARE(log.count(QStringLiteral("System error")), 0);
        // compileAll may leave another context current; later cases expect the test's context.
        QVERIFY(gl->makeCurrent());
    }

    // The list holds a raw pointer to the effects, so it is reset before them; its shared context
    // goes before the list and the list before the GL context.
    void cleanupTestCase()
    {
        list->destroySharedContext();
        list.reset();
        gl.reset();
        effects.reset();
    }

    void everyBuiltInProgramLinks()
    {
        // QCOMPARE on string lists is order-sensitive, so the names must also come back in this
        // order.
        const QStringList expected = {"basic", "blit", "copy", "mask", "stamping", "color", "paper", "shading",
                                      "line", "grid", "colorfeedback", "fill", "stroke", "selection", "texture"};
        QCOMPARE(list->builtInProgramNames(), expected);
        for (const QString &name : expected) {
            QOpenGLShaderProgram *program = list->program(name);
            QVERIFY2(program && program->isLinked(), qPrintable(name));
        }
        // Compiling again finds the stored program.
        QOpenGLShaderProgram *basic = list->program(QStringLiteral("basic"));
        // " BASIC" trims to "basic" and returns the very pointer already stored, not a new
        // program.
        QCOMPARE(list->compileProgram(QStringLiteral(" BASIC")), basic);
        QVERIFY(gl->makeCurrent());
        QVERIFY_GL_CLEAN();
    }

    void compilationReportCoversEveryProgram()
    {
        QStringList report;
        // The report is checked only for the lines named below; the test's context is restored
        // after each call.
        MOpenGL::compileAllShaders(effects.get(), report);
        QVERIFY(gl->makeCurrent());
        for (const QString &name : list->builtInProgramNames())
            QVERIFY2(report.contains(QStringLiteral("Fragment shader compilation successful for: %1").arg(name)), qPrintable(name));
        QVERIFY(report.contains(QStringLiteral("\nEffects and brushes shaders compilation:\n")));
        // Then every effect and brush engine of the library handed in, and
        // none without one.
        QVERIFY(effects->rowCount() > 0);
        for (int row = 0; row < effects->rowCount(); ++row) {
            const MShader *shader = effects->shaderAt(row);
            // Brush shaders are reported as "brush", every other type as "effect", e.g.
            // "Compilation successful for effect shader <description> (<id>)".
            const QString kind = shader->type() == MShader::BrushShader ? QStringLiteral("brush") : QStringLiteral("effect");
            QVERIFY2(report.contains(QStringLiteral("Compilation successful for %1 shader %2 (%3)")
                                         .arg(kind, shader->description(), shader->id())),
                     qPrintable(shader->id()));
        }
        QStringList bare;
        // With no library, the section header is still written but no shader line follows.
        MOpenGL::compileAllShaders(nullptr, bare);
        QVERIFY(gl->makeCurrent());
        QVERIFY(bare.contains(QStringLiteral("\nEffects and brushes shaders compilation:\n")));
        QCOMPARE(bare.filter(QStringLiteral("Compilation successful for")).size(), 0);
    }

    void bindFindsPrograms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Lookup trims blanks and tabs and ignores case; unknown and empty names both yield
        // "basic".
        QTest::newRow("capitals after a blank") << " STROKE" << "stroke";
        QTest::newRow("mixed case with a tab") << "Stamping\t" << "stamping";
        QTest::newRow("plain") << "fill" << "fill";
        QTest::newRow("unknown name") << "no such program" << "basic";
        QTest::newRow("empty name") << "" << "basic";
    }

    void bindFindsPrograms()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QOpenGLShaderProgram *program = list->bind(name);
        QCOMPARE(program, list->program(expected));
        QCOMPARE(currentProgram(), program->programId());
        QCOMPARE(QOpenGLContext::currentContext(), gl->context());
        // Released before the clean check so no program stays bound into the next row.
        program->release();
        QVERIFY_GL_CLEAN();
    }

    void effectProgramsAreCompiledOnFirstBind()
    {
        auto *effect = new MTestEffect(QStringLiteral("{A1B2C3D4-0000-4000-8000-000000000001}"),
                                      QStringLiteral("f_color = vec4(0.25, 0.5, 0.75, 1.0) * f_opacity;"));
        effects->append(effect);
        // Appending the effect does not compile it; no program exists for its id yet.
        QVERIFY(!list->program(effect->id()));

        // Looked up by id, case and blanks aside; compiled in the list's
        // context, and the caller's context is current again afterwards.
        QOpenGLShaderProgram *program = list->bind(QStringLiteral("  ") + effect->id().toLower());
        QCOMPARE(QOpenGLContext::currentContext(), gl->context());
        QVERIFY(program && program->isLinked());
        // A program distinct from "basic" shows the compile succeeded rather than fell back.
        QVERIFY(program != list->program(QStringLiteral("basic")));
        QCOMPARE(program, list->program(effect->id()));
        QVERIFY(effect->isValid());
        QCOMPARE(currentProgram(), program->programId());
        // A second bind returns the stored program.
        QCOMPARE(list->bind(effect->id()), program);
        program->release();

        // An edited source is compiled anew.
        effect->setBody(QStringLiteral("f_color = vec4(1.0);"));
        // Rebuilds the stored program from the edited body; the effect must stay valid.
        list->updateShader(effect->id());
        QVERIFY(gl->makeCurrent());
        QOpenGLShaderProgram *updated = list->program(effect->id());
        QVERIFY(updated && updated->isLinked());
        QVERIFY(effect->isValid());

        // After removal, lookup by id returns null again.
        list->removeShaderProgram(effect);
        QVERIFY(!list->program(effect->id()));
        QVERIFY(gl->makeCurrent());
        QVERIFY_GL_CLEAN();
    }

    void brokenEffectDrawsWithBasic()
    {
        auto *effect = new MTestEffect(QStringLiteral("{A1B2C3D4-0000-4000-8000-000000000002}"),
                                      QStringLiteral("f_color = no_such_function();"));
        effects->append(effect);
        // Expected messages must be registered before bind emits them; a registered message that
        // never arrives fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not compile the effect tests/test effect: ")));
        QTest::ignoreMessage(QtDebugMsg, "mshaderprogramlist::MShaderProgramList::bind program link");
        QTest::ignoreMessage(QtDebugMsg, "mshaderprogramlist::MShaderProgramList::bind fallback to basic");
        QOpenGLShaderProgram *program = list->bind(effect->id());
        QCOMPARE(program, list->program(QStringLiteral("basic")));
        QCOMPARE(QOpenGLContext::currentContext(), gl->context());
        QVERIFY(!effect->isValid());
        // The failed program stays stored under the id.
        QOpenGLShaderProgram *stored = list->program(effect->id());
        // The failed, unlinked program is kept, so a later bind does not add another entry;
        // compiling it again still fails and the effect stays invalid.
        QVERIFY(stored && !stored->isLinked());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not compile the effect")));
        QVERIFY(!list->compileUserProgram(effect, stored));
        QVERIFY(!effect->isValid());
        QVERIFY(gl->makeCurrent());
        program->release();
        QVERIFY_GL_CLEAN();
    }

    void failingStagesAreAllReported_data()
    {
        QTest::addColumn<bool>("vertexBroken");
        QTest::addColumn<bool>("fragmentBroken");
        QTest::newRow("vertex stage") << true << false;
        QTest::newRow("fragment stage") << false << true;
        QTest::newRow("both stages") << true << true;
    }

    void failingStagesAreAllReported()
    {
        QFETCH(bool, vertexBroken);
        QFETCH(bool, fragmentBroken);
        MTestFolder folder;
        QString basicVertex;
        // The vertex stage comes from the resource unless the row breaks it.
        QVERIFY(MUtility::readTextFile(basicVertex, QStringLiteral(":/shaders/basic_vert.glsl")));
        const QString vertexPath = folder.writeFile(QStringLiteral("v.glsl"), vertexBroken ? brokenStage : basicVertex.toUtf8());
        const QString fragmentPath = folder.writeFile(QStringLiteral("f.glsl"), fragmentBroken ? brokenStage : validFragment);

        ExtendedList extended(vertexPath, fragmentPath);
        extended.createSharedContext();
        // Created after createSharedContext, so only messages from compileAll and compileProgram
        // are counted.
        const MTestLogWatch log;
        extended.compileAll();
        QOpenGLShaderProgram *program = extended.program(QStringLiteral("EXTRA"));
        QVERIFY(program);
        QVERIFY(!program->isLinked());
        // The counts are read after this call, so exact counts of 1 also show it reuses the stored
        // program without compiling again.
        QCOMPARE(extended.compileProgram(QStringLiteral("extra")), program);
        // A failing stage stops neither the other stage nor the link attempt.
        QCOMPARE(log.count(QStringLiteral("System error: Could not compile vertex shader. Error: ")), vertexBroken ? 1 : 0);
        QCOMPARE(log.count(QStringLiteral("System error: Could not compile fragment shader. Error: ")), fragmentBroken ? 1 : 0);
        // At most the two stage errors plus one link error.
        QVERIFY(log.count(QStringLiteral("System error: ")) <= 3);
        if (vertexBroken && fragmentBroken)
            QCOMPARE(log.count(QStringLiteral("System error: Could not link shader program. Error: ")), 1);

        // The stage that compiled does not make a usable program on its own.
        QVERIFY(gl->makeCurrent());
        QTest::ignoreMessage(QtDebugMsg, "mshaderprogramlist::MShaderProgramList::bind program link");
        QTest::ignoreMessage(QtDebugMsg, "mshaderprogramlist::MShaderProgramList::bind fallback to basic");
        // An unlinked program falls back to this list's own "basic".
        QOpenGLShaderProgram *bound = extended.bind(QStringLiteral("Extra"));
        QCOMPARE(bound, extended.program(QStringLiteral("basic")));
        bound->release();
        // The extended list's context is destroyed before the list leaves scope, and the test's
        // context is made current again.
        extended.destroySharedContext();
        QVERIFY(gl->makeCurrent());
        QVERIFY_GL_CLEAN();
    }

    void listWithoutContextFailsHarmlessly()
    {
        // Never given a shared context: compileAll logs an error, both bind calls return null, and
        // release accepts nulls, all leaving the test's context current.
        MShaderProgramList unready;
        const MTestLogWatch log;
        unready.compileAll();
        QVERIFY(log.count(QStringLiteral("System error: Unable to make current context")) > 0);
        QCOMPARE(unready.bind(QStringLiteral("basic")), nullptr);
        QCOMPARE(unready.bindForVao(QStringLiteral("stroke"), nullptr), nullptr);
        MShaderProgramList::release(nullptr, nullptr);
        QCOMPARE(QOpenGLContext::currentContext(), gl->context());
        QVERIFY_GL_CLEAN();
    }
};

// Runs initMain, then creates the application and runs every private slot.
QTEST_MAIN(TestMShaderProgramList)
#include "tst_mshaderprogramlist.moc"
