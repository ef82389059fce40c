/*
 * Tests MOpenGL's static helpers: reading a line number from shader logs, one-time driver
 * initialization, the report written when a fragment shader fails to compile, logging of driver
 * strings, the system config dump, shader compilation for an effects library, and context and
 * surface factories. Tests that need a GL context build an MTestGLContext. Several check that the
 * helpers leave no context current, or leave the one that was current, and that no GL error is
 * left pending.
 */
#include "mlogger.h"
#include "mopengl.h"
#include "mshaderlist.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlibraries.h"
#include "mtestlogwatch.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QTest>

#include <memory>

class TestMOpenGL : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The default surface format is set before any test creates a context.
        QSurfaceFormat::setDefaultFormat(MOpenGL::defaultFormat());
    }

    void errorLine_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("line");
        // In "0:3(12)" the 3 is the line and the 12 the column, so 3 is expected.
        QTest::newRow("mesa line, not column") << "0:3(12): error: syntax error, unexpected IDENTIFIER" << 3;
        // With two messages, the first message's line, 14, is taken, not 20.
        QTest::newRow("mesa second message") << "0:14(2): warning: x\n0:20(5): error: y" << 14;
        QTest::newRow("parenthesised line") << "0(7) : error C0000: syntax error" << 7;
        // A log with no line number, and an empty one, both give 0.
        QTest::newRow("no line") << "error: linking failed" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void errorLine()
    {
        QFETCH(QString, log);
        QFETCH(int, line);
        QCOMPARE(MOpenGL::errorLine(log), line);
    }

    void driverTest()
    {
        MOpenGL *gl = MOpenGL::instance();
        // A successful initialize leaves no context current, as the next check shows.
        QVERIFY(gl->initialize());
        QVERIFY(gl->maxTextureImageUnits() >= 16);
        QVERIFY(gl->maxTextureSize() >= 1024);
        QVERIFY(gl->useVertexArrayObjects);
        QVERIFY(!QOpenGLContext::currentContext());
        // Once it has succeeded the test is not run again.
        QVERIFY(gl->initialize());
        QVERIFY(!QOpenGLContext::currentContext());
        MOpenGL::destroyInstance();
    }

    void compileReport_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("head");
        QTest::addColumn<QString>("lastNumbered");
        const QString header = "#version 330 core\nout vec4 color;\n";
        QTest::newRow("error on line 3")
            << header + "  void main() { color = vec4(1.0) + undefinedThing; }  \n// four\n// five"
            << QStringList({"Error near line 3", "void main() { color = vec4(1.0) + undefinedThing; }", ""})
            << "0005: // five";
        QTest::newRow("line beyond the source")
            << header + "#line 9\nvoid main() { color = nothing; }\n// five"
            << QStringList({"Error near line 9", ""}) << "0005: // five";
        // A trailing line break yields an empty fourth line, numbered "0004: " with nothing after
        // it.
        QTest::newRow("trailing line break")
            << header + "void main() { color = nothing; }\n"
            << QStringList({"Error near line 3", "void main() { color = nothing; }", ""}) << "0004: ";
    }
    void compileReport()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, head);
        QFETCH(QString, lastNumbered);
        MTestGLContext context;
        QVERIFY(context.isValid());
        QStringList report;
        QVERIFY(!MOpenGL::compileFragmentShader(source, report));
        // Only the head of the report is fixed; what the driver adds after it varies, so the
        // listing is found by its header line instead.
        QCOMPARE(report.mid(0, head.size()), head);
        const int sourceHeader = report.indexOf("GLSL Source code: ---------------->");
        QVERIFY(sourceHeader > 0);
        QCOMPARE(report.at(sourceHeader + 1), QString());
        QCOMPARE(report.at(sourceHeader + 2), QString("0001: #version 330 core"));
        QCOMPARE(report.last(), lastNumbered);
        // A failed compile must not leave a GL error pending.
        QCOMPARE(context.context()->functions()->glGetError(), GLenum(GL_NO_ERROR));
    }

    void compileSuccessAppendsNothing()
    {
        MTestGLContext context;
        QVERIFY(context.isValid());
        QStringList report;
        QVERIFY(MOpenGL::compileFragmentShader("#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", report));
        QVERIFY(report.isEmpty());
    }

    void nullDriverStringIsLogged()
    {
        MTestGLContext context;
        QVERIFY(context.isValid());
        MOpenGL::logGlString(GL_VENDOR, context.context()->functions(), "Vendor is %s");
        QVERIFY(MTestLogWatch::fileMessages().last().startsWith("Vendor is "));
        // 0x1234 is not a valid string name, so the logged line carries it in decimal, 4660,
        // instead of a driver string.
        MOpenGL::logGlString(0x1234, context.context()->functions(), "never %s");
        QCOMPARE(MTestLogWatch::fileMessages().last(), QString("System error: Error logging OpenGL 4660."));
        // The failed query leaves a GL error pending, and clearGlErrors must drain it so the check
        // below sees GL_NO_ERROR.
        MOpenGL::clearGlErrors();
        QCOMPARE(context.context()->functions()->glGetError(), GLenum(GL_NO_ERROR));
    }

    void systemDumpRestoresTheCurrentContext()
    {
        // Messages logged by earlier tests are skipped, so only this dump's lines are checked.
        const int before = MTestLogWatch::fileMessages().size();
        MOpenGL::dumpSystemConfig();
        QVERIFY(!QOpenGLContext::currentContext());
        const QStringList lines = MTestLogWatch::fileMessages().mid(before);
        QVERIFY(lines.contains("Dump OpenGl card config"));
        QVERIFY(lines.contains("Dump OpenGl 3.3 requested config"));
        QVERIFY(lines.contains("-----------------------"));
        QVERIFY(lines.contains("--------------------------------"));
        QVERIFY(lines.contains("Default surface format profile: core profile."));
        // Exactly two lines start with the GLSL version label, and no line reports a system error.
        QCOMPARE(lines.filter(QRegularExpression("^OpenGL GLSL version: ")).size(), 2);
        QVERIFY(lines.filter("System error").isEmpty());
        // The machine's own architecture, not a name of another system.
        QVERIFY(lines.contains(QStringLiteral("Build architecture: %1.").arg(QSysInfo::buildCpuArchitecture())));
        QVERIFY(lines.contains(QStringLiteral("Run architecture: %1.").arg(QSysInfo::currentCpuArchitecture())));

        MTestGLContext context;
        QVERIFY(context.isValid());
        // With a context current, the dump must leave that same context current afterwards.
        MOpenGL::dumpSystemConfig();
        QCOMPARE(QOpenGLContext::currentContext(), context.context());
    }

    void compileAllWithEmptyLibrary()
    {
        // An empty folder gives an effects library with no effects, so only the section headings
        // are expected.
        const MTestFolder folder;
        const std::unique_ptr<MShaderList> effects = MTestLibraries::makeEffects(folder);
        QStringList report;
        MOpenGL::compileAllShaders(effects.get(), report);
        QVERIFY(report.contains("\nSystem shaders compilation:\n"));
        QVERIFY(report.contains("\nEffects and brushes shaders compilation:\n"));
        QVERIFY(report.filter("error").isEmpty());
        QVERIFY(!QOpenGLContext::currentContext());
    }

    void factories()
    {
        // The unique_ptrs are destroyed in reverse order, so the shared context and the surface go
        // before the context they were made from.
        std::unique_ptr<QOpenGLContext> context(MOpenGL::createContext(MOpenGL::requestedFormat()));
        QVERIFY(context);
        QCOMPARE(context->format().profile(), QSurfaceFormat::CoreProfile);
        std::unique_ptr<QOffscreenSurface> surface(MOpenGL::createOffscreenSurface(context.get()));
        QVERIFY(surface && surface->isValid());
        std::unique_ptr<QOpenGLContext> shared(MOpenGL::createSharedContext(context.get()));
        QVERIFY(shared);
        QVERIFY(QOpenGLContext::areSharing(shared.get(), context.get()));
    }
};

QTEST_MAIN(TestMOpenGL)
#include "mtestlogwatch.h"
#include "tst_mopengl.moc"
