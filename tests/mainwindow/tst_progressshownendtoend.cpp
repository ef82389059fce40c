// A long step on a large document in the real window, Export as image and
// Apply of an effect: its progress counts from the painter's answer that
// starts it, so that the dialog is up at the window's first pass of events
// once the progress's wait has gone by, whatever the step does before its
// first part (set-up, the driver's first use of its passes). How long the
// window went without its events is told beside, not bounded: a loaded
// machine's stalls are longer than the step's own.

#include "mcanvas.h"
#include "mdocumentevents.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingrig.h"
#include "mtestprogress.h"
#include "mtestscreenshot.h"
#include "mundostack.h"
#include "mworkprogress.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {
constexpr int kSide = 4000;
enum Step { ExportAsImage, Apply };

bool progressShown()
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == QLatin1String("workProgress") && modal->isVisible();
}

// The window's events timed from the painter's answer to the step's end:
// the longest the window went without a tick of a short timer, and where
// the window's progress was asked, each time, whether the dialog was up
// after it.
class StepWatch : public QObject
{
public:
    explicit StepWatch(MDocumentEvents *events)
        : m_progress(events, [this](const QString &step, qint64 done, qint64 total) {
            const qint64 asked = m_clock.isValid() ? m_clock.elapsed() : -1;
            const bool going = m_progress.shown()->step(step, done, total);
            if (asked >= 0 && done < total)
                m_asked.append({asked, progressShown()});
            if (MTestScreenshot::wanted() && progressShown() && !m_shot) {
                m_shot = true;
                MTestScreenshot::keep(QApplication::activeModalWidget()->screen()->grabWindow(0),
                                      QStringLiteral("progressshown-%1.png").arg(QTest::currentDataTag()));
                // The test's own grab is no wait of the window's.
                m_lastTick = m_clock.elapsed();
            }
            return going;
        })
    {
        m_ticks.setInterval(10);
        connect(&m_ticks, &QTimer::timeout, this, [this]() {
            const qint64 now = m_clock.elapsed();
            m_longestGap = qMax(m_longestGap, now - m_lastTick);
            m_lastTick = now;
            const bool shown = progressShown();
            if (shown && !m_wasShown)
                ++m_appearances;
            m_wasShown = shown;
        });
    }

    void start()
    {
        m_clock.start();
        m_lastTick = 0;
        m_ticks.start();
    }
    void stop()
    {
        m_longestGap = qMax(m_longestGap, m_clock.elapsed() - m_lastTick);
        m_ticks.stop();
    }
    qint64 longestGap() const { return m_longestGap; }
    // How often a progress dialog came up: one step is one progress.
    int appearances() const { return m_appearances; }
    // Empty when the dialog was up by the end of the first ask at or after
    // the time given, or the step asked none then; else what was seen.
    QString lateAfter(qint64 msecs) const
    {
        QStringList seen;
        for (const auto &ask : m_asked) {
            seen << QStringLiteral("%1 ms: %2").arg(ask.first).arg(ask.second ? "shown" : "not shown");
            if (ask.first >= msecs)
                return ask.second ? QString() : seen.join(QStringLiteral(", "));
        }
        // The step ended before its progress was due.
        return QString();
    }

private:
    QElapsedTimer m_clock;
    QTimer m_ticks;
    qint64 m_lastTick = 0;
    qint64 m_longestGap = 0;
    bool m_shot = false;
    bool m_wasShown = false;
    int m_appearances = 0;
    QList<QPair<qint64, bool>> m_asked;
    // Last: made once the members it reads are, and gone first.
    MTestProgress m_progress;
};
} // namespace

class TestProgressShownEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_painting.open(QSize(kSide, kSide)));
        canvas()->makeCurrent();
        MTestCanvas::paintRect(canvas()->layers()->current(), canvas()->paper()->paintedRect().toRect(),
                               qRgba(60, 120, 200, 255));
    }

    void cleanupTestCase() { m_painting.close(); }

    void progressCountsFromTheStart_data()
    {
        QTest::addColumn<int>("step");
        // Allowed past the progress's wait for what the step does before its
        // first part may report: the file's name taken and the render's frame
        // buffer and image made, or the effect's step begun.
        QTest::addColumn<int>("setUpMsecs");
        QTest::newRow("export as image") << int(ExportAsImage) << 200;
        QTest::newRow("apply") << int(Apply) << 100;
    }
    void progressCountsFromTheStart()
    {
        QFETCH(int, step);
        QFETCH(int, setUpMsecs);
        const MShader *invert =
            effects()->findNamed(MShader::EffectShader, QStringLiteral("color"), QStringLiteral("invert"));
        QVERIFY(invert);
        if (step == Apply)
            QVERIFY(previewEffect(invert->description()));
        const int steps = canvas()->undoStack()->count();
        const QString exported = m_folder.filePath(QStringLiteral("picture.png"));
        // The painter answers once the window has drawn what the last step
        // left.
        MTestScreenshot::settle();
        StepWatch watch(canvas()->parts().events);
        MTestDialogScript files;
        if (step == ExportAsImage) {
            // From the file's name given, as from Return in the file dialog.
            files.answerFile(exported).observe([&](const MWidgetUtility::DialogRequest &) { watch.start(); });
            bool pressed = false;
            // Twice the document's size: a render that lasts well past the
            // progress's wait.
            MTestModalDriver::onNextDialog("DExport", [](QDialog *dialog) {
                auto *width = dialog->findChild<QSpinBox *>(QStringLiteral("widthSpinBox"));
                QVERIFY(width);
                width->setValue(2 * kSide);
                QTest::keyClick(dialog, Qt::Key_Return);
            }, &pressed);
            action("actionExportAsImage")->trigger();
            QVERIFY(pressed);
        } else {
            watch.start();
            action("actionRasterizeShader")->trigger();
        }
        watch.stop();
        qInfo("the window's longest wait for its events: %lld ms", watch.longestGap());
        for (const MWidgetUtility::DialogRequest &request : files.requests())
            QVERIFY2(request.kind != MWidgetUtility::MessageDialog, qPrintable(request.text));
        if (step == ExportAsImage)
            QVERIFY(QFile::exists(exported));
        else
            QCOMPARE(canvas()->undoStack()->count(), steps + 1);
        const QString late = watch.lateAfter(MWorkProgress::showAfter + setUpMsecs);
        QVERIFY2(late.isEmpty(), qPrintable(QStringLiteral("the progress asked at %1").arg(late)));
        // The export's file written after its render is a share of its one progress.
        QVERIFY2(watch.appearances() <= 1, qPrintable(QStringLiteral("%1 progresses").arg(watch.appearances())));
    }
};

QTEST_MAIN(TestProgressShownEndToEnd)
#include "tst_progressshownendtoend.moc"
