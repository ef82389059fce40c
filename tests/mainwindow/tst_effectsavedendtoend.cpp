// A layer's live effect in the real window, saved and opened again: its
// values and whether it is shown come back, so that the screen and an export
// are what they were and a second save is the same file; a file from before
// effects' values were kept opens with the effect's defaults. Values follow
// the effect's parameters by name wherever the effect comes back: after a
// parameter is renamed in the editor, undo, redo and a reopened document
// draw with the new parameter's default.

#include "dshader.h"
#include "meditor.h"
#include "mcanvas.h"
#include "mdocumentstorage.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestdialogscript.h"
#include "mtestexportdialog.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mwidget.h"

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// An effect no library has.
const QString kMissingId = QStringLiteral("{5E1F0C2A-7B1D-4C55-9A0E-3D2B8F6A1C44}");

// Grey times the gain: 0.5 by default.
QString gainSource(const char *name)
{
    return QStringLiteral("@params\n"
                          "float %1 = 0.5 'Gain' min = 0 max = 2;\n"
                          "@main\n"
                          "vec4 layer = texture(f_currentLayerTexture, v_texCoords0);\n"
                          "f_color = vec4(layer.rgb * %1, layer.a) * f_opacity;\n")
        .arg(QLatin1String(name));
}

MShader *effectNamed(const MShaderList *effects, const QString &description)
{
    for (int row = 0; row < effects->count(); ++row) {
        MShader *effect = effects->shaderAt(row);
        if (effect && effect->type() == MShader::EffectShader && effect->description() == description)
            return effect;
    }
    return nullptr;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestEffectSavedEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;
    MTestFolder m_folder;

    MCanvas *canvas() const { return m_painting.canvas(); }
    MShaderList *effects() const { return m_painting.window()->libraries()->shaders(); }
    QAction *action(const char *name) const { return m_painting.window()->findChild<QAction *>(QLatin1String(name)); }

    // The document reduced to one new layer holding a dab of the colour.
    MTextureLayer *layerWithDab(const QColor &color)
    {
        action("actionNewLayer")->trigger();
        while (canvas()->layers()->count() > 1) {
            canvas()->layers()->setCurrentRow(0);
            action("actionRemoveLayer")->trigger();
        }
        m_painting.paintWith(30.0, 1.0, color);
        if (!MTestMainWindow::drag(m_painting.view(), QPointF(-40, 0), QPointF(40, 0), 10))
            return nullptr;
        return canvas()->layers()->current();
    }

    // The layer's effect made the state, one step, as the settings dialog records it.
    void setEffect(MTextureLayer *layer, const MShaderObject::ShaderState &state)
    {
        const MShaderObject::ShaderState before = layer->shaderState();
        layer->setShaderState(state);
        canvas()->layerEdits()->updateLayerShader(canvas()->layers()->indexOf(layer), before, state);
        canvas()->refresh();
    }

    // The file opened, as File > Open opens it; the boxes it showed are kept
    // in notices.
    bool open(const QString &path, QStringList *notices)
    {
        MTestDialogScript script;
        const bool opened = canvas()->loadFromFile(path);
        if (!opened)
            qWarning("%s", qPrintable(canvas()->storage()->lastReadResult().reason));
        // The notices come once the window is back in its event loop.
        QTest::qWait(50);
        QCoreApplication::processEvents();
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            *notices << request.text;
        return opened;
    }

    QImage exported(const QString &name)
    {
        const QString path = m_folder.filePath(name);
        if (!MTestExportDialog::exportTo(m_painting.window(), path, {{QStringLiteral("cbAllLayers"), true}}))
            return QImage();
        return QImage(path);
    }

    // The layer's pixels once the effect is applied.
    QImage applied()
    {
        action("actionRasterizeShader")->trigger();
        return MTestMainWindow::layerPixels(canvas());
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase() { QVERIFY(m_painting.open(QSize(300, 200))); }

    void cleanupTestCase() { m_painting.close(); }

    void effectKeptWhole_data()
    {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("takenOff");
        QTest::newRow("tint") << "tint"
                              << QVariantMap{{"tint", QColor(20, 200, 90)}, {"strength", 0.85}} << true << false;
        QTest::newRow("grayscale") << "grayscale" << QVariantMap{{"amount", 0.4}} << true << false;
        QTest::newRow("brightness and contrast")
            << "brightness and contrast" << QVariantMap{{"brightness", 0.7}, {"contrast", 1.6}} << true << false;
        QTest::newRow("blur") << "blur" << QVariantMap{{"radius", 5.5}} << true << false;
        QTest::newRow("posterize") << "posterize" << QVariantMap{{"levels", 3}} << true << false;
        QTest::newRow("invert") << "invert" << QVariantMap{} << true << false;
        QTest::newRow("brightness hidden") << "brightness and contrast" << QVariantMap{{"brightness", -0.6}} << false << false;
        QTest::newRow("not in the library") << "" << QVariantMap{{"gain", 0.3}, {"tone", QColor(1, 2, 3)}} << true << false;
        QTest::newRow("hidden, then taken off") << "invert" << QVariantMap{} << false << true;
    }

    // Saved, opened again and saved again: the same screen, export, effect
    // and file.
    void effectKeptWhole()
    {
        QFETCH(QString, effect);
        QFETCH(QVariantMap, values);
        QFETCH(bool, shown);
        QFETCH(bool, takenOff);
        MTextureLayer *layer = layerWithDab(QColor(60, 90, 40));
        QVERIFY(layer);
        MShaderObject::ShaderState state{kMissingId, {}, shown};
        if (!effect.isEmpty()) {
            MShader *shader = effectNamed(effects(), effect);
            QVERIFY2(shader, qPrintable(effect));
            MShaderObject defaults;
            defaults.set_shaderId(shader->id(), effects());
            state.id = shader->id();
            state.values = defaults.shaderValues()->values();
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            QVERIFY(effect.isEmpty() || state.values.contains(it.key().toUtf8()));
            state.values.insert(it.key().toUtf8(), it.value());
        }
        {
            // An effect the library lacks is told of.
            MTestDialogScript script;
            setEffect(layer, state);
            QTest::qWait(50);
            QCoreApplication::processEvents();
            QCOMPARE(script.requests().size(), effect.isEmpty() ? 1 : 0);
        }
        if (takenOff) {
            // Removed while hidden; a layer above keeps the effect, so that
            // the file has the effects' addition.
            action("actionRemoveShaderPreview")->trigger();
            QVERIFY(!layer->hasShader());
            const MShaderObject::ShaderState removed = layer->shaderState();
            action("actionNewLayer")->trigger();
            setEffect(canvas()->layers()->current(), state);
            state = removed;
        }
        const QImage screen = MTestSavedDocument::shown(m_painting.view());
        const QImage image = exported(QStringLiteral("before.png"));
        QVERIFY(!image.isNull());
        if (QTest::currentDataTag() == QLatin1String("brightness and contrast"))
            MTestScreenshot::keep(screen, QStringLiteral("effect-saved-brightness.png"));

        const QString first = m_folder.filePath(QStringLiteral("first.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(m_painting.window(), first));
        QStringList notices;
        QVERIFY(open(first, &notices));
        QCOMPARE(notices.size(), effect.isEmpty() ? 1 : 0);
        MTextureLayer *reopened = canvas()->layers()->at(0);
        QCOMPARE(reopened->shaderState().id, state.id);
        QCOMPARE(reopened->shaderState().values, state.values);
        QCOMPARE(reopened->shaderState().active, shown || takenOff);
        QCOMPARE(MTestSavedDocument::shown(m_painting.view()), screen);
        QCOMPARE(exported(QStringLiteral("after.png")), image);

        const QString second = m_folder.filePath(QStringLiteral("second.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(m_painting.window(), second));
        QCOMPARE(readAll(second), readAll(first));
    }

    // A file written before effects' values were kept: the effect with its
    // defaults, shown; saved again, the file keeps the earlier records as
    // they were and adds the values after them.
    void earlierLayoutOpens()
    {
        MShader *shader = effectNamed(effects(), QStringLiteral("brightness and contrast"));
        QVERIFY(shader);
        const QString path = m_folder.filePath(QStringLiteral("earlier.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/canvas/earlier-layout.kxd"), path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QStringList notices;
        QVERIFY(open(path, &notices));
        QCOMPARE(notices, QStringList());
        QCOMPARE(canvas()->layers()->count(), 1);
        MTextureLayer *layer = canvas()->layers()->at(0);
        MShaderObject defaults;
        defaults.set_shaderId(shader->id(), effects());
        QCOMPARE(layer->shaderId().toUpper(), shader->id().toUpper());
        QCOMPARE(layer->shaderState().values, defaults.shaderState().values);
        QVERIFY(layer->isShaderActive());

        const QString again = m_folder.filePath(QStringLiteral("again.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(m_painting.window(), again));
        const QByteArray earlier = readAll(path);
        const QByteArray saved = readAll(again);
        QVERIFY(saved.size() > earlier.size());
        QCOMPARE(saved.left(earlier.size()), earlier);
    }

    // The parameter "gain" renamed "boost" in the editor while a step and a
    // saved file hold the layer's effect with gain 2: undone and redone, and
    // opened again, the effect draws with boost at its default.
    void renamedParameterTakesItsDefault()
    {
        const QString file = m_folder.filePath(QStringLiteral("gain.kxs"));
        {
            QFile json(file);
            QVERIFY(json.open(QIODevice::WriteOnly));
            json.write(QJsonDocument(QJsonObject{{"group", "tests"},
                                                 {"description", "gain"},
                                                 {"source", QString::fromLatin1(gainSource("gain").toUtf8().toBase64())},
                                                 {"type", 0}})
                           .toJson());
        }
        {
            MTestDialogScript script;
            script.answerFile(file).answer(1); // "do not edit"
            action("actionImport_effect")->trigger();
            QCOMPARE(script.requests().size(), 2);
        }
        MShader *shader = effectNamed(effects(), QStringLiteral("gain"));
        QVERIFY(shader);
        const QColor grey(100, 100, 100);

        MTextureLayer *layer = layerWithDab(grey);
        QVERIFY(layer);
        setEffect(layer, {shader->id(), {{"gain", 2.0}}, true});
        const QString saved = m_folder.filePath(QStringLiteral("gain 2.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(m_painting.window(), saved));

        // Ctrl+E: the effect taken off the layer, renamed in the editor, saved.
        effects()->setCurrentRow(effects()->rowOfId(shader->id()));
        {
            MTestDialogScript script;
            script.answer(0); // "Remove"
            action("actionEditShader")->trigger();
            QCOMPARE(script.requests().size(), 1);
        }
        QVERIFY(!layer->hasShader());
        auto *editor = m_painting.window()->findChild<DShader *>();
        QVERIFY(editor && QTest::qWaitForWindowExposed(editor));
        auto *text = editor->findChild<MEditor *>(QStringLiteral("sourceEdit"));
        text->selectAll();
        text->insertPlainText(gainSource("boost"));
        {
            MTestDialogScript script;
            editor->findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
            QCOMPARE(script.requests().size(), 0);
        }
        editor->close();
        MShaderObject defaults;
        defaults.set_shaderId(shader->id(), effects());
        QCOMPARE(defaults.shaderState().values, (QHash<QByteArray, QVariant>{{"boost", 0.5}}));

        // The step that put gain 2 on the layer, undone and redone.
        {
            MTestDialogScript script;
            action("actionUndo")->trigger();
            action("actionRedo")->trigger();
            QTest::qWait(50);
            QCoreApplication::processEvents();
            QCOMPARE(script.requests().size(), 1);
            QVERIFY2(script.requests().at(0).text.contains(QStringLiteral("values dropped for gain"))
                         && script.requests().at(0).text.contains(QStringLiteral("defaults taken for boost")),
                     qPrintable(script.requests().at(0).text));
            // Told once: the step keeps the values as they were matched.
            action("actionUndo")->trigger();
            action("actionRedo")->trigger();
            QTest::qWait(50);
            QCoreApplication::processEvents();
            QCOMPARE(script.requests().size(), 1);
        }
        QCOMPARE(layer->shaderState().values, defaults.shaderState().values);
        MTestScreenshot::keep(MTestSavedDocument::shown(m_painting.view()), QStringLiteral("renamed-parameter.png"));
        const QImage redone = applied();

        // What the default draws, on a layer of the same dab.
        MTextureLayer *reference = layerWithDab(grey);
        QVERIFY(reference);
        setEffect(reference, defaults.shaderState());
        const QImage expected = applied();
        QCOMPARE(expected.pixelColor(expected.rect().center()).red(), 50);
        QCOMPARE(redone, expected);

        // The file saved with gain 2, opened again.
        QVERIFY(MTestSavedDocument::saveAs(m_painting.window(), m_folder.filePath(QStringLiteral("scratch.kxd"))));
        QStringList notices;
        QVERIFY(open(saved, &notices));
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.at(0).contains(QStringLiteral("values dropped for gain"))
                     && notices.at(0).contains(QStringLiteral("defaults taken for boost")),
                 qPrintable(notices.at(0)));
        QCOMPARE(canvas()->layers()->at(0)->shaderState().values, defaults.shaderState().values);
        QCOMPARE(applied(), expected);
    }
};

QTEST_MAIN(TestEffectSavedEndToEnd)
#include "tst_effectsavedendtoend.moc"
