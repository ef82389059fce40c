// An effect whose defaults lie outside their ranges, imported and applied in
// the real window: the settings show the values held to the ranges, and the
// pixels applied are made with the values shown; an enumeration's field
// takes its items only, whatever is typed into it. A number field shows and
// takes values as fine as its own increment.

#include "mcanvas.h"
#include "mfieldpanel.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Each channel shows one value: red big / 2, green nomm / 4, blue (i + 8) / 16.
const QByteArray kSource("@params\n"
                         "float big = 50 'Big' min = 0 max = 1;\n"
                         "float nomm = 3 'NoMinMax';\n"
                         "int i = -7 'I' min = 2 max = 5;\n"
                         "enum mode = 1 'Mode' enum values = 0 'Zero' 1 'One' 2 'Two';\n"
                         "@main\n"
                         "vec4 layer = texture(f_currentLayerTexture, v_texCoords0);\n"
                         "f_color = vec4(big * 0.5, nomm * 0.25, float(i + 8) / 16.0, 1.0) * layer.a;\n");

const QPointF kDab(0, 0);
} // namespace

class TestEffectValuesEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;
    MTestFolder m_folder;

    MCanvas *canvas() const { return m_painting.canvas(); }
    QAction *action(const char *name) const { return m_painting.window()->findChild<QAction *>(QLatin1String(name)); }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

    // The effect of that source imported as a painter does, without editing it.
    MShader *importEffect(const QString &description, const QByteArray &source)
    {
        const QString path = m_folder.filePath(description + QStringLiteral(".kxs"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(QJsonDocument(QJsonObject{{"group", "tests"},
                                             {"description", description},
                                             {"source", QString::fromLatin1(source.toBase64())},
                                             {"type", 0}})
                       .toJson());
        file.close();
        MTestDialogScript script;
        script.answerFile(path).answer(1); // "do not edit"
        action("actionImport_effect")->trigger();
        if (script.requests().size() != 2)
            return nullptr;
        MShaderList *effects = m_painting.window()->libraries()->shaders();
        for (int row = 0; row < effects->count(); ++row)
            if (effects->shaderAt(row)->description() == description)
                return effects->shaderAt(row);
        return nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(m_painting.open(QSize(400, 300))); }

    void cleanupTestCase() { m_painting.close(); }

    void valuesShownAreValuesUsed()
    {
        MShader *effect = importEffect(QStringLiteral("ranges"), kSource);
        QVERIFY(effect);
        MShaderList *effects = m_painting.window()->libraries()->shaders();
        // The compile says which default was held, at the line declaring it.
        QVERIFY(effect->parseParams());
        const QStringList warnings = effect->errorText().split(QLatin1Char('\n'));
        QCOMPARE(warnings.size(), 3);
        QVERIFY2(warnings.at(0).startsWith(QStringLiteral("Warning: line 2 col 7: ")), qPrintable(warnings.at(0)));
        QVERIFY2(warnings.at(0).contains(QStringLiteral("\"big\"")), qPrintable(warnings.at(0)));
        QVERIFY2(warnings.at(1).startsWith(QStringLiteral("Warning: line 3 col 7: ")), qPrintable(warnings.at(1)));
        QVERIFY2(warnings.at(2).startsWith(QStringLiteral("Warning: line 4 col 5: ")), qPrintable(warnings.at(2)));

        m_painting.paintWith(20.0, 1.0, QColor(200, 30, 30));
        QVERIFY(MTestMainWindow::drag(m_painting.view(), kDab - QPointF(10, 0), kDab + QPointF(10, 0), 10));
        MTextureLayer *layer = canvas()->layers()->current();
        effects->setCurrentRow(effects->rowOfId(effect->id()));

        // The settings as shown, the enumeration typed into, then applied.
        double big = -1;
        double nomm = -1;
        int i = -100;
        bool editable = true;
        QString modeShown;
        QVariant modeUsed;
        QVariant modeChosen;
        bool opened = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !dialog->inherits("DShaderParams"))
                return;
            poll.stop();
            opened = true;
            auto *panel = dialog->findChild<MFieldPanel *>(QStringLiteral("panelWidget"));
            big = panel->editor("big")->property("value").toDouble();
            nomm = panel->editor("nomm")->property("value").toDouble();
            i = panel->editor("i")->property("value").toInt();
            auto *mode = qobject_cast<QComboBox *>(panel->editor("mode"));
            editable = mode->isEditable();
            mode->setFocus();
            for (const QString &typed : {QStringLiteral("nan"), QStringLiteral("zzz")})
                QTest::keyClicks(mode, typed);
            modeShown = mode->currentText();
            modeChosen = mode->currentData();
            modeUsed = layer->shaderValues()->value("mode");
            MTestScreenshot::keep(dialog->grab(), QStringLiteral("effect-values-held.png"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
        });
        poll.start();
        action("actionPreviewShader")->trigger();
        QVERIFY(opened);
        QCOMPARE(big, 1.0);
        QCOMPARE(nomm, 1.0);
        QCOMPARE(i, 2);
        QVERIFY(!editable);
        QVERIFY2(QStringList({"Zero", "One", "Two"}).contains(modeShown), qPrintable(modeShown));
        QCOMPARE(modeUsed, modeChosen);

        // The pixels applied were made with the values shown.
        QVERIFY(!layer->hasShader());
        const QImage pixels = MTestMainWindow::layerPixels(canvas());
        const QPoint corner = canvas()->paper()->paintedRect().topLeft().toPoint();
        const QColor applied = pixels.pixelColor(kDab.toPoint() - corner);
        const auto expected = [](double value) { return qRound(value * 255); };
        QVERIFY2(qAbs(applied.red() - expected(big * 0.5)) <= 2, qPrintable(applied.name()));
        QVERIFY2(qAbs(applied.green() - expected(nomm * 0.25)) <= 2, qPrintable(applied.name()));
        QVERIFY2(qAbs(applied.blue() - expected((i + 8) / 16.0)) <= 2, qPrintable(applied.name()));
    }

    // A field of increment 0.0001 shows its value to four decimals and takes
    // one typed to four, which reaches the layer's live effect.
    void numberFieldAtItsIncrement()
    {
        MShader *effect = importEffect(QStringLiteral("fine steps"),
                                       "@params\n"
                                       "float fine = 0.001 'Fine' min = 0.0001 max = 0.002 increment = 0.0001;\n"
                                       "@main\n"
                                       "f_color = texture(f_currentLayerTexture, v_texCoords0) * (1.0 - fine);\n");
        QVERIFY(effect);
        MShaderList *effects = m_painting.window()->libraries()->shaders();
        effects->setCurrentRow(effects->rowOfId(effect->id()));
        MTextureLayer *layer = canvas()->layers()->current();
        QString shownText;
        QString expectedText;
        QString typedText;
        QString typed;
        bool opened = false;
        MTestModalDriver::onNextDialog("DShaderParams", [&](QDialog *dialog) {
            auto *panel = dialog->findChild<MFieldPanel *>(QStringLiteral("panelWidget"));
            auto *box = panel->editor("fine")->findChild<QDoubleSpinBox *>();
            shownText = box->cleanText();
            // In the box's own locale, as a painter reads and types it.
            expectedText = box->locale().toString(0.001, 'f', 4);
            typed = box->locale().toString(0.0015, 'f', 4);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, typed);
            QTest::keyClick(box, Qt::Key_Tab);
            typedText = box->cleanText();
            MTestScreenshot::keep(dialog->grab(), QStringLiteral("effect-values-fine-step.png"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("previewButton")), Qt::LeftButton);
        }, &opened);
        action("actionPreviewShader")->trigger();
        QVERIFY(opened);
        QCOMPARE(shownText, expectedText);
        QCOMPARE(typedText, typed);
        QCOMPARE(layer->shaderId(), effect->id());
        QVERIFY2(qAbs(layer->shaderValues()->value("fine").toDouble() - 0.0015) < 1e-9,
                 qPrintable(layer->shaderValues()->value("fine").toString()));
    }
};

QTEST_MAIN(TestEffectValuesEndToEnd)
#include "tst_effectvaluesendtoend.moc"
