// Assembled effect and brush-engine programs on the real driver and the
// reference compiler, and the effects the system ships.

#include "mfield.h"
#include "mfolders.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderprogramlist.h"
#include "mtesteffectsources.h"
#include "mtestglrig.h"
#include "mtestglslang.h"
#include "mtestpixels.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOpenGLShaderProgram>
#include <QRegularExpression>
#include <QLoggingCategory>
#include <QTest>

#include <cmath>
#include <functional>

namespace {
const QString kSourcesFolder = QStringLiteral(KALMI_TEST_DATA_DIR "/../../tools/effects/");

// The entries of the sources the shipped effects are written from.
QJsonArray shippedEntries()
{
    QFile file(kSourcesFolder + QStringLiteral("effects.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Sets every parameter's default value as its uniform, as layers and brushes do.
void setDefaultUniforms(QOpenGLShaderProgram *program, const MShader &shader)
{
    // Each parameter's default goes to the uniform of the same name, picked by its type: bool, int
    // and QColor use their own overloads, and every other type goes through toFloat, so a value
    // that does not convert to a number is sent as 0.
    for (const MField *field : shader.params()) {
        const QByteArray name = field->name();
        switch (field->type()) {
        case QMetaType::Bool:
            program->setUniformValue(name.constData(), field->value().toBool());
            break;
        case QMetaType::Int:
            program->setUniformValue(name.constData(), field->value().toInt());
            break;
        case QMetaType::QColor:
            program->setUniformValue(name.constData(), field->value().value<QColor>());
            break;
        default:
            program->setUniformValue(name.constData(), field->value().toFloat());
        }
    }
}

// A small layer: a few colours, transparent and half-transparent pixels.
QImage layerImage()
{
    // Index (x + 3 * y) % 6 makes rows 0 and 2 read colours 0 to 3 and rows 1 and 3 read 3, 4, 5,
    // 0, so all six colours appear; pixel (1, 1), for example, gets index 4, the white.
    const QRgb colours[] = {MTestPixels::premultiplied(1.0, 0.0, 0.0, 1.0), MTestPixels::premultiplied(0.2, 0.6, 1.0, 1.0),
                            MTestPixels::premultiplied(0.5, 0.5, 0.5, 0.5), qRgba(0, 0, 0, 0),
                            MTestPixels::premultiplied(1.0, 1.0, 1.0, 1.0), MTestPixels::premultiplied(0.9, 0.3, 0.1, 0.8)};
    return MTestPixels::pattern(4, 4, [&](int x, int y) { return colours[(x + 3 * y) % 6]; });
}

using PixelFormula = std::function<MTestPixels::Sample(const MTestPixels::Sample &)>;

// Samples the layer at each pixel's centre in 0 to 1 coordinates, e.g. x = 0 on a width of 4 gives
// 0.125, runs the formula on that sample and turns the result back into a pixel.
QImage expectedImage(const QImage &layer, const PixelFormula &formula)
{
    return MTestPixels::pattern(layer.width(), layer.height(), [&](int x, int y) {
        const MTestPixels::Sample in = MTestPixels::sample(layer, (x + 0.5) / layer.width(), (y + 0.5) / layer.height());
        const MTestPixels::Sample out = formula(in);
        return MTestPixels::toPixel(out.r, out.g, out.b, out.a);
    });
}
} // namespace

// Registering the std::function type is what lets addColumn<PixelFormula> and QFETCH carry a
// formula through the data table.
Q_DECLARE_METATYPE(PixelFormula)

class TestEffectPrograms : public QObject
{
    Q_OBJECT

public:
    // QTest calls initMain before the application object exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MShaderList> effects;
    // The rig's program list is handed the effects pointer in initTestCase, so cleanupTestCase
    // destroys the rig before the library.
    std::unique_ptr<MTestGLRig> rig;
    MTestGlslang glslang;

    // Compiles the shader's program on the driver: empty when it links.
    QString compileOnDriver(MShader &shader)
    {
        QOpenGLShaderProgram program;
        // The program lives only for this call: compileUserProgram fills it, and its log is copied
        // out before it goes away.
        const bool linked = rig->programs().compileUserProgram(&shader, &program);
        // The rig's context is made current again after compiling, before any later drawing.
        rig->gl().makeCurrent();
        // The compile result, the shader's own validity and the program's link state must all
        // hold; if any fails, the log is returned, so an empty string is the only success.
        if (linked && shader.isValid() && program.isLinked())
            return QString();
        return QStringLiteral("does not link: ") + program.log();
    }

    // Draws the shipped effect of that description over the layer.
    QImage drawEffect(const QString &description, const QImage &layer)
    {
        // A linear search by description: with duplicate descriptions the last row wins, and no
        // match gives a null image, which shippedEffectsDraw rejects.
        MShader *effect = nullptr;
        MShaderList *library = effects.get();
        for (int row = 0; row < library->rowCount(); ++row) {
            if (library->shaderAt(row)->description() == description)
                effect = library->shaderAt(row);
        }
        if (!effect)
            return QImage();
        QOpenGLShaderProgram *program = rig->begin(effect->id());
        // Getting the "basic" program back counts the same as getting none, so only the effect's
        // own program can produce the image.
        if (!program || program == rig->programs().program(QStringLiteral("basic")))
            return QImage();
        setDefaultUniforms(program, *effect);
        // With clipping off, the whole 4 by 4 target is drawn.
        program->setUniformValue("f_clipToPaintedRect", false);
        // The layer goes to texture unit 0 as f_currentLayerTexture, the name the effect sources
        // sample.
        rig->bindTexture("f_currentLayerTexture", rig->texture(layer), 0);
        return rig->draw();
    }

private slots:
    void initTestCase()
    {
        // The traces checked here are developer output, off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("kalmi.*.debug=true"));
        // Fails the whole case at once when the reference compiler cannot be run, since most rows
        // below need it.
        QVERIFY2(glslang.isValid(), "glslangValidator (Debian package glslang-tools) is not installed");
        // What a first start offers: the shipped effects.
        effects.reset(new MShaderList());
        // The 4 by 4 target matches the size of layerImage and of the flat and empty images used
        // below.
        rig.reset(new MTestGLRig(4, 4));
        rig->programs().setEffects(effects.get());
        QVERIFY(rig->isValid());
    }

    void cleanupTestCase()
    {
        rig.reset();
        effects.reset();
    }

    void assembledProgramsLink_data() { MTestEffectSources::addRows(); }

    void assembledProgramsLink()
    {
        // Each row is checked twice: linked on the driver, then its assembled fragment source
        // passed to the reference compiler.
        QFETCH(int, type);
        QFETCH(QString, source);
        MShader shader;
        shader.set_type(type);
        shader.set_source(source);
        const QString onDriver = compileOnDriver(shader);
        QVERIFY2(onDriver.isEmpty(), qPrintable(onDriver));
        const QString reference = glslang.validateFragment(shader.buildFragmentSource(nullptr));
        QVERIFY2(reference.isEmpty(), qPrintable(reference));
    }

    void brokenUserCodeDoesNotLink()
    {
        MShader shader;
        shader.set_source(QStringLiteral("@main\nf_color = no_such_function();"));
        // Declares the compile warning as expected, so it is not reported as unexpected output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not compile the effect")));
        QVERIFY(!compileOnDriver(shader).isEmpty());
        QVERIFY(!shader.isValid());
        QVERIFY2(shader.errorText().startsWith(QStringLiteral("Errors during GLSL compilation:\n-- line 2 col ")),
                 qPrintable(shader.errorText()));
    }

    // One error in each section, and the line of the source each names:
    // the frame's lines do not count, the sections' own do.
    void errorsNameTheSourceLine_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("error"); // the start of the first error
        // Columns are 1-based: in "  float b = ;" the two blanks, "float", a blank, "b", " = "
        // take columns 1 to 12, so the stray ";" sits at column 13.
        QTest::newRow("params") << "@params\nfloat a = 1;\n  float b = ;\n@main\nf_color = vec4(a);" << 3
                                << "line 3 col 13: ";
        QTest::newRow("params after main") << "@main\nf_color = vec4(1.0);\n\n@params\nint levels = 'abc';" << 5
                                           << "line 5 col 14: ";
        // In "wraps = nearest;" the value "nearest" begins at column 9.
        QTest::newRow("options") << "@params\nfloat a;\n@options\nmin filter = linear;\nwraps = nearest;\n@main\n"
                                    "f_color = vec4(a);"
                                 << 5 << "line 5 col 9: ";
        QTest::newRow("functions") << "@params\nfloat a = 1;\n@functions\nfloat twice(float x)\n{\n    return x * 2.0 + "
                                      "missing;\n}\n@main\nf_color = vec4(twice(a));"
                                   << 6 << "line 6 col 22: ";
        QTest::newRow("main") << "@params\nfloat strength = 1;\n\n@main\nvec4 c = vec4(1.0);\nf_color = c * "
                                 "undefinedThing * 2.0;"
                              << 6 << "line 6 col 15: ";
        QTest::newRow("main in two parts") << "@main\nvec4 c = vec4(1.0);\n@functions\nfloat f() { return 1.0; }\n@main\n"
                                              "f_color = c * nothing;"
                                           << 6 << "line 6 col 15: ";
        QTest::newRow("indented main") << "@main\nif (true) {\n    f_color = vec4(1.0) * gone;\n}" << 3
                                       << "line 3 col 27: ";
        QTest::newRow("brush engine") << "@params\nfloat grain = 1;\n@main\nfloat alpha = getStandardAlpha();\nf_color = "
                                         "vec4(alpha) * noGrain;"
                                      << 5 << "line 5 col 25: ";
        // The declaration a generated line comes from: its line, its name's column.
        QTest::newRow("a parameter the frame declares") << "@params\nfloat a = 1;\n  float f_opacity = 1;\n@main\n"
                                                           "f_color = vec4(a);"
                                                        << 3 << "line 3 col 9: ";
        QTest::newRow("a parameter named as a keyword") << "@params\nfloat discard = 1;\n@main\nf_color = vec4(1.0);"
                                                        << 2 << "line 2 col 7: ";
        // "@mainf_color" is one unknown word, not @main followed by code, so the error is at its
        // first column.
        QTest::newRow("unknown section") << "@params\nint levels = 2;\n@mainf_color = vec4(1.0);" << 3
                                         << "line 3 col 1: unknown section";
        QTest::newRow("text outside every section") << "\nhello world this is not glsl {{{ ;;; )))" << 2
                                                    << "line 2 col 1: text outside every section";
    }

    void errorsNameTheSourceLine()
    {
        QFETCH(QString, source);
        QFETCH(int, line);
        QFETCH(QString, error);
        MShader shader;
        // Only the "brush engine" row is built as a brush shader, so that getStandardAlpha is
        // available to it.
        shader.set_type(QString(QTest::currentDataTag()) == QLatin1String("brush engine") ? MShader::BrushShader
                                                                                          : MShader::EffectShader);
        shader.set_source(source);
        // When parsing already fails, the first error comes from parsing alone and no driver
        // compile is tried.
        if (shader.parseParams()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not compile the effect")));
            QVERIFY(!compileOnDriver(shader).isEmpty());
        }
        QVERIFY2(shader.firstError().startsWith(error), qPrintable(shader.errorText()));
        QCOMPARE(shader.firstErrorLine(), line);
    }

    void shippedEffects_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        const QJsonArray entries = shippedEntries();
        // A QVERIFY in a _data function fails the test if fewer than two entries are read, which
        // includes effects.json missing or not holding an array.
        QVERIFY(entries.size() >= 2);
        for (const QJsonValue &value : entries)
            QTest::newRow(qPrintable(value.toObject().value(QStringLiteral("description")).toString())) << value.toObject();
    }

    // What a first start offers: the shipped files, as written from their
    // sources, load, compile without warning and link everywhere.
    void shippedEffects()
    {
        QFETCH(QJsonObject, entry);
        MShaderList *library = effects.get();
        // On a first start the library holds the shipped files and nothing more, so its row count
        // must equal the number of entries.
        QCOMPARE(library->rowCount(), shippedEntries().size());
        MShader *shader = library->find(entry.value(QStringLiteral("id")).toString());
        QVERIFY(shader);
        QCOMPARE(MParamList::itemFile(shader).location, int(MFolders::SystemPath));
        QCOMPARE(shader->id(), entry.value(QStringLiteral("id")).toString());
        QCOMPARE(shader->type(), entry.value(QStringLiteral("type")).toInt());
        QCOMPARE(shader->group(), entry.value(QStringLiteral("group")).toString());
        QCOMPARE(shader->description(), entry.value(QStringLiteral("description")).toString());
        QFile sourceFile(kSourcesFolder + entry.value(QStringLiteral("source")).toString());
        QVERIFY(sourceFile.open(QIODevice::ReadOnly));
        // The loaded source must equal the source file, read as UTF-8, character for character.
        QCOMPARE(shader->source(), QString::fromUtf8(sourceFile.readAll()));

        QVERIFY2(shader->parseParams(), qPrintable(shader->errorText()));
        QCOMPARE(shader->errorText(), QString());
        QVERIFY(shader->everyLineRead());
        bool ok = false;
        // The fragment built here is the same text that the reference compiler validates below, so
        // both checks judge the same source.
        const QString fragment = shader->buildFragmentSource(&ok);
        QVERIFY(ok);
        const QString onDriver = compileOnDriver(*shader);
        QVERIFY2(onDriver.isEmpty(), qPrintable(onDriver));
        const QString reference = glslang.validateFragment(fragment);
        QVERIFY2(reference.isEmpty(), qPrintable(reference));
    }

    void shippedEffectsDraw_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<PixelFormula>("formula");
        using MTestPixels::Sample;
        // Inversion keeps alpha and takes each channel from it: the sample (0.2, 0.6, 1.0, 1.0)
        // becomes (0.8, 0.4, 0.0, 1.0).
        QTest::newRow("invert") << "invert" << PixelFormula([](const Sample &c) {
            return Sample{c.a - c.r, c.a - c.g, c.a - c.b, c.a};
        });
        QTest::newRow("grayscale") << "grayscale" << PixelFormula([](const Sample &c) {
            // The weights add up to 1, so white stays white and pure red (1, 0, 0, 1) becomes grey
            // 0.30.
            const double l = 0.30 * c.r + 0.59 * c.g + 0.11 * c.b;
            return Sample{l, l, l, c.a};
        });
        QTest::newRow("tint") << "tint" << PixelFormula([](const Sample &c) {
            // Each channel lies halfway between itself and itself times the tint: red is
            // unchanged, and green 0.6 becomes 0.6 × (1 + 170/255) / 2 = 0.5.
            const double t[3] = {1.0, 170.0 / 255.0, 80.0 / 255.0};
            return Sample{c.r * (1 + t[0]) / 2, c.g * (1 + t[1]) / 2, c.b * (1 + t[2]) / 2, c.a};
        });
        QTest::newRow("brightness and contrast at rest") << "brightness and contrast"
                                                         << PixelFormula([](const Sample &c) { return c; });
        QTest::newRow("posterize in four levels") << "posterize" << PixelFormula([](const Sample &c) {
            // The channel is divided by alpha, rounded to one of 0, 1/3, 2/3 or 1, and multiplied
            // back; 0.6 at alpha 1 gives floor(2.3) / 3 = 2/3, and the 1/256 floor keeps a
            // transparent pixel at 0 rather than dividing by zero.
            const auto level = [&](double v) { return std::floor(v / std::max(c.a, 1.0 / 256) * 3 + 0.5) / 3 * c.a; };
            return Sample{level(c.r), level(c.g), level(c.b), c.a};
        });
    }

    void shippedEffectsDraw()
    {
        QFETCH(QString, description);
        QFETCH(PixelFormula, formula);
        const QImage layer = layerImage();
        const QImage drawn = drawEffect(description, layer);
        QVERIFY(!drawn.isNull());
        QString message;
        QVERIFY2(MTestGLContext::compareImages(drawn, expectedImage(layer, formula), 2, &message), qPrintable(message));
    }

    void blurKeepsAFlatLayer()
    {
        // Every pixel of a flat layer matches its neighbours, so averaging them must give the
        // layer back.
        const QImage flat = MTestPixels::filled(4, 4, MTestPixels::premultiplied(0.2, 0.4, 0.8, 0.6));
        QString message;
        QVERIFY2(MTestGLContext::compareImages(drawEffect(QStringLiteral("blur"), flat), flat, 1, &message),
                 qPrintable(message));
    }

    // Without grain the shipped brush engine stamps as the built-in stamp.
    void grainBrushEngine()
    {
        // The last brush-type shader in the library is the one tested.
        MShader *engine = nullptr;
        MShaderList *library = effects.get();
        for (int row = 0; row < library->rowCount(); ++row) {
            if (library->shaderAt(row)->type() == MShader::BrushShader)
                engine = library->shaderAt(row);
        }
        QVERIFY(engine);
        // The engine is parsed here, before its parameters are used for the uniforms.
        QVERIFY(engine->parseParams());
        const QImage empty = MTestPixels::filled(4, 4, qRgba(0, 0, 0, 0));
        const QColor brush(200, 40, 90);
        // Each stamp overrides the grain and brush uniforms after the defaults, on an empty
        // transparent layer, with the brush colour passed to draw.
        const auto stamp = [&](const QString &name, float grain) {
            QOpenGLShaderProgram *program = rig->begin(name);
            setDefaultUniforms(program, *engine);
            program->setUniformValue("grain", grain);
            program->setUniformValue("grainSize", 1.0f);
            program->setUniformValue("f_radius", 2.0f);
            program->setUniformValue("f_hardness", 0.5f);
            program->setUniformValue("f_clipToSelection", false);
            rig->bindTexture("f_currentLayerTexture", rig->texture(empty), 0);
            return rig->draw(Qt::transparent, brush);
        };
        // The built-in "stamping" program at zero grain is the reference image.
        const QImage builtIn = stamp(QStringLiteral("stamping"), 0.0f);
        const QImage smooth = stamp(engine->id(), 0.0f);
        // Validity is checked after the draw, once the engine's program has been built.
        QVERIFY(engine->isValid());
        QString message;
        // Without grain the engine must match the built-in stamp, with 0 passed as the
        // comparison's third argument.
        QVERIFY2(MTestGLContext::compareImages(smooth, builtIn, 0, &message), qPrintable(message));
        // With grain, some pixels lose coverage and none gains any.
        const QImage grainy = stamp(engine->id(), 1.0f);
        int thinner = 0;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Grain may only take coverage away: every pixel's alpha stays at or below the
                // built-in one, and thinner counts the pixels where it is lower.
                QVERIFY(qAlpha(grainy.pixel(x, y)) <= qAlpha(builtIn.pixel(x, y)));
                thinner += qAlpha(grainy.pixel(x, y)) < qAlpha(builtIn.pixel(x, y)) ? 1 : 0;
            }
        }
        QVERIFY(thinner > 0);
    }
};

QTEST_MAIN(TestEffectPrograms)
#include "tst_effectprograms.moc"
