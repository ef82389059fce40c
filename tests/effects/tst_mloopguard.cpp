// The loops of a painter's fragment program bounded: which loops get the
// bound, which keep the shape a compiler unrolls, and that what comes out is
// still valid GLSL (checked by the reference compiler).

#include "mloopguard.h"
#include "mtestglslang.h"

#include <QTest>

namespace {
// A fragment program around the statements.
QString program(const QString &statements)
{
    return QStringLiteral("#version 330 core\n"
                          "uniform sampler2D f_currentLayerTexture;\n"
                          "in vec2 v_texCoords0;\n"
                          "out vec4 f_color;\n"
                          "float twice(inout int n) { n *= 2; return float(n); }\n"
                          "void main(void)\n"
                          "{\n"
                          "    vec4 c = texture(f_currentLayerTexture, v_texCoords0);\n"
                          "    float k = 0.0;\n")
        + statements
        + QStringLiteral("\n    f_color = vec4(k);\n}\n");
}
} // namespace

class TestMLoopGuard : public QObject
{
    Q_OBJECT

private:
    MTestGlslang m_glslang;

private slots:
    void loops_data()
    {
        QTest::addColumn<QString>("statements");
        QTest::addColumn<int>("bounded"); // how many loop conditions ask the bound
        QTest::newRow("a blur's short loops") << "for (int i = -3; i <= 3; ++i) {\n"
                                                 "    for (int j = -3; j <= 3; ++j) {\n"
                                                 "        k += texture(f_currentLayerTexture, vec2(i, j)).a;\n"
                                                 "    }\n}"
                                              << 0;
        QTest::newRow("an endless while") << "while (k >= 0.0) { k += c.a; }" << 1;
        QTest::newRow("do while") << "do { k += 1.0; } while (k > -1.0);" << 1;
        QTest::newRow("for without condition") << "for (;;) { k += 1.0; }" << 1;
        QTest::newRow("a long counted loop") << "for (int i = 0; i < 200000; ++i) { k += sin(float(i)); }" << 1;
        QTest::newRow("a short loop that resets its counter") << "for (int i = 0; i < 3; ++i) { k += 1.0; i = 0; }"
                                                              << 1;
        QTest::newRow("a short loop stepping its counter inside") << "for (int i = 0; i < 3; i++) { --i; }" << 1;
        QTest::newRow("a short loop handing its counter out") << "for (int i = 0; i < 3; ++i) { k += twice(i); }"
                                                              << 1;
        QTest::newRow("a short loop stepping away from its end") << "for (int i = 0; i < 3; --i) { k += 1.0; }" << 1;
        QTest::newRow("a short loop without braces") << "for (int i = 0; i < 3; ++i)\n    k += 1.0;" << 1;
        QTest::newRow("loops in comments and a condition with parentheses")
            << "// while (true) {}\n/* for (;;) {} */\nwhile ((k < 10.0) && (c.a >= 0.0)) { k += 1.0; }" << 1;
        QTest::newRow("nested endless loops") << "while (k >= 0.0) { for (float j = 0.0; j >= 0.0; j += 1.0) k += 1.0; }"
                                              << 2;
    }
    void loops()
    {
        QFETCH(QString, statements);
        QFETCH(int, bounded);
        const QString source = program(statements);
        const QString guarded = MLoopGuard::guarded(source);
        QCOMPARE(guarded.count(QStringLiteral("&& f_loopGoesOn()")) + guarded.count(QStringLiteral("; f_loopGoesOn();")),
                 bounded);
        if (bounded == 0) {
            QCOMPARE(guarded, source);
            return;
        }
        QVERIFY(guarded.startsWith(QStringLiteral("#version 330 core\n")));
        if (!m_glslang.isValid())
            QSKIP("no reference compiler");
        const QString messages = m_glslang.validateFragment(guarded);
        QVERIFY2(messages.isEmpty(), qPrintable(messages + QLatin1Char('\n') + guarded));
    }
};

QTEST_MAIN(TestMLoopGuard)
#include "tst_mloopguard.moc"
