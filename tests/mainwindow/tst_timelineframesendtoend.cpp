// The time line's export in the real window, each layer with a gain effect
// live: every frame holds what the time line plays, the layer drawn with its
// effect (over the first layer when that is the background), the same pixels
// as File > Export as image gives of the same layers shown alone.

#include "dtimeline.h"
#include "mcanvas.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mshader.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestexportdialog.h"
#include "mtestmainwindow.h"
#include "mtestpaintingrig.h"
#include "mtestpixels.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {
constexpr int W = 160;
constexpr int H = 120;
// Each layer's own colour, over its own part of the page (row 0 covers it all).
const QRgb kColours[] = {qRgb(40, 60, 80), qRgb(100, 60, 20), qRgb(20, 90, 120)};
const QRect kParts[] = {QRect(-W / 2, -H / 2, W, H), QRect(-60, -40, 50, 40), QRect(10, 0, 50, 40)};
constexpr double kGain = 1.5;
} // namespace

class TestTimeLineFramesEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

private:
    MShader *m_gain = nullptr;

    template <class T>
    T *timeLineChild(const char *name) const
    {
        return m_painting.window()->findChild<DTimeLine *>()->findChild<T *>(QLatin1String(name));
    }

private slots:
    void init()
    {
        QVERIFY(m_painting.open(QSize(W, H)));
        // A name of its own for each run: the effect library outlives the window.
        m_gain = importEffect(QStringLiteral("gain %1").arg(QTest::currentDataTag()),
                              QStringLiteral("@params\n"
                                             "float gain = %1 'Gain' min = 0 max = 4;\n"
                                             "@main\n"
                                             "vec4 c = texture(f_currentLayerTexture, v_texCoords0);\n"
                                             "f_color = vec4(min(c.rgb * gain, vec3(c.a)), c.a) * f_opacity;\n")
                                  .arg(kGain));
        QVERIFY(m_gain);
    }
    void cleanup() { m_painting.close(); }

    void framesHoldTheLiveEffect_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("layers alone") << false;
        QTest::newRow("over the first layer") << true;
    }
    void framesHoldTheLiveEffect()
    {
        QFETCH(bool, background);
        MMainWindow *window = m_painting.window();
        MCanvas *c = canvas();
        QVERIFY(c->makeCurrent());
        while (c->layers()->count() < 3)
            QVERIFY(MTestMainWindow::trigger(window, "actionNewLayer"));
        const QPoint corner = c->paper()->paintedRect().topLeft().toPoint();
        for (int row = 0; row < 3; ++row) {
            c->layers()->setCurrentRow(row);
            QVERIFY(c->makeCurrent());
            MTestCanvas::paintRect(c->layers()->at(row), kParts[row], kColours[row]);
            QVERIFY(previewEffect(m_gain->description()));
            QCOMPARE(c->layers()->current()->shaderId(), m_gain->id());
        }

        // The frames, from the time line's own button.
        QVERIFY(MTestMainWindow::trigger(window, "actionTimeLine"));
        DTimeLine *line = window->findChild<DTimeLine *>();
        QVERIFY(line && line->isVisible());
        const QString out = m_folder.filePath(QStringLiteral("frames"));
        timeLineChild<QCheckBox>("firstLayerAsBackgroundCb")->setChecked(background);
        timeLineChild<QLineEdit>("directoryEdit")->setText(out);
        timeLineChild<QLineEdit>("prefixEdit")->setText(QStringLiteral("frame-"));
        timeLineChild<QCheckBox>("cbDateTime")->setChecked(false);
        timeLineChild<QCheckBox>("reverseOrderCb")->setChecked(true);
        {
            MTestDialogScript script;
            script.answer(0); // create the folder
            timeLineChild<QToolButton>("saveBtn")->click();
            QCOMPARE(script.requests().size(), 2);
            QCOMPARE(script.requests().last().text, QStringLiteral("Export done."));
        }
        MTestScreenshot::keepSettled([window]() { return window->grab(); }, QStringLiteral("timeline-frames.png"));
        line->close();

        // Each frame against Export as image of the same layers shown alone.
        const int first = background ? 1 : 0;
        for (int row = first; row < 3; ++row) {
            const QImage frame(QStringLiteral("%1/frame-%2.png").arg(out).arg(row - first + 1, 4, 10, QLatin1Char('0')));
            QVERIFY2(!frame.isNull(), qPrintable(QString::number(row)));
            for (int other = 0; other < 3; ++other)
                c->layers()->at(other)->setVisible(other == row || (background && other == 0));
            const QString alone = m_folder.filePath(QStringLiteral("alone-%1.png").arg(row));
            QVERIFY(MTestExportDialog::exportTo(window, alone,
                                                {{QStringLiteral("cbLimitToSelection"), false},
                                                 {QStringLiteral("cbExportPaper"), false},
                                                 {QStringLiteral("cbAllLayers"), true}}));
            const QImage exported = QImage(alone).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(frame.size(), exported.size());
            QVERIFY2(frame.convertToFormat(QImage::Format_ARGB32) == exported, qPrintable(QString::number(row)));
            // The layer's own part holds its colour with the gain on it.
            const QRgb raw = kColours[row];
            const QRgb gained = qRgb(qMin(255, qRound(qRed(raw) * kGain)), qMin(255, qRound(qGreen(raw) * kGain)),
                                     qMin(255, qRound(qBlue(raw) * kGain)));
            const QRgb inFrame = frame.pixel(kParts[row].center() - corner);
            QVERIFY2(MTestPixels::near(inFrame, gained, 2),
                     qPrintable(MTestPixels::text(inFrame) + QStringLiteral(" for ") + MTestPixels::text(gained)));
        }
        for (int other = 0; other < 3; ++other)
            c->layers()->at(other)->setVisible(true);
    }
};

QTEST_MAIN(TestTimeLineFramesEndToEnd)
#include "tst_timelineframesendtoend.moc"
