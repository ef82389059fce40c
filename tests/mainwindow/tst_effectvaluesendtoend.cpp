// An effect whose defaults lie outside their ranges, imported and applied in
// the real window: the settings show the values held to the ranges, and the
// pixels applied are made with the values shown; an enumeration's field
// takes its items only, whatever is typed into it.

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
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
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

private slots:
    void initTestCase() { QVERIFY(m_painting.open(QSize(400, 300))); }

    void cleanupTestCase() { m_painting.close(); }

    void valuesShownAreValuesUsed()
    {
        const QString path = m_folder.filePath(QStringLiteral("ranges.kxs"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"group", "tests"},
                                             {"description", "ranges"},
                                             {"source", QString::fromLatin1(kSource.toBase64())},
                                             {"type", 0}})
                       .toJson());
        file.close();
        {
            MTestDialogScript script;
            script.answerFile(path).answer(1); // "do not edit"
            action("actionImport_effect")->trigger();
            QCOMPARE(script.requests().size(), 2);
        }
        MShaderList *effects = m_painting.window()->libraries()->shaders();
        MShader *effect = nullptr;
        for (int row = 0; row < effects->count() && !effect; ++row)
            if (effects->shaderAt(row)->description() == QLatin1String("ranges"))
                effect = effects->shaderAt(row);
        QVERIFY(effect);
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
};

QTEST_MAIN(TestEffectValuesEndToEnd)
#include "tst_effectvaluesendtoend.moc"
