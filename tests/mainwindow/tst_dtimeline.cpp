// The time line: its tick, the frame steps and the export of the frames.

#include "dtimeline.h"
#include "mcanvas.h"
#include "mlogger.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace MTestCanvas;

namespace {
// Layer k is painted with colours[k], a single pure channel at 250, so a sampled pixel tells which
// layer it came from. Only three entries exist, so layers() takes at most 3.
const QRgb colours[] = {qRgba(250, 0, 0, 255), qRgba(0, 250, 0, 255), qRgba(0, 0, 250, 255)};
}

// One main window serves every slot; only the scratch folder is renewed for each test. So each
// test rebuilds its document with layers() or twoStrokes(), and cleanup closes any time line left
// open.
class TestTimeLine : public QObject
{
    Q_OBJECT

private:
    // Released in cleanupTestCase. windowCloseLeavesTheTimeLine closes it, which is why that slot
    // comes last.
    std::unique_ptr<MMainWindow> window;
    // A new folder for each test, from init; the reset releases the previous one.
    std::unique_ptr<MTestFolder> folder;

    MCanvas *canvas() const { return window->view()->canvas(); }

    // A document of the given number of layers, layer k painted with colours[k] at its middle.
    void layers(int count)
    {
        MCanvas *c = canvas();
        // The GL context must be current before the document is reset and painted.
        QVERIFY(c->makeCurrent());
        // The loop appends only count - 1 layers and paints rows 0 to count - 1, so it relies on
        // reset leaving exactly one layer.
        c->reset();
        for (int row = 0; row < count; ++row) {
            if (row > 0)
                c->layerEdits()->appendLayer();
            // A 6 x 6 square whose top-left corner is the page's centre. The export tests sample
            // the centre plus (2, 2), inside this square.
            paintRect(c->layers()->at(row), QRect(c->paper()->paintedRect().center().toPoint(), QSize(6, 6)), colours[row]);
        }
    }

    // The two layers of a fresh document, each with a stroke of its own:
    // colours[0] on the left of the page, colours[1] on its right.
    void twoStrokes()
    {
        MCanvas *c = canvas();
        QVERIFY(c->makeCurrent());
        QVERIFY(c->layers()->count() >= 1);
        // Adds layers only as needed, so this works on a one-layer fresh document and on one that
        // already has two.
        while (c->layers()->count() < 2)
            QVERIFY(c->layerEdits()->appendLayer());
        // Makes row 1 current; the time line then plays it alone, which everyWayOutRestoresTheView
        // checks as "shows(1) only".
        c->layers()->setCurrentRow(1);
        for (int row = 0; row < 2; ++row)
            paintRect(c->layers()->at(row), strokeRect(row), colours[row]);
    }

    QRect strokeRect(int row) const
    {
        const QRectF page = canvas()->paper()->paintedRect();
        // A quarter or three quarters across, halfway down. For a 40 x 30 page at the origin this
        // gives (10, 15) for row 0 and (30, 15) for row 1.
        const QPointF at = page.topLeft() + QPointF(page.width() * (row ? 0.75 : 0.25), page.height() * 0.5);
        // A 6 x 6 square centred on that point, e.g. (7, 12) to (12, 17) for row 0.
        return QRect(at.toPoint() - QPoint(3, 3), QSize(6, 6));
    }

    // Whether the view's frame shows the stroke of that layer.
    bool shows(int row) const
    {
        // The layers were painted behind the view's back.
        window->view()->updateNow();
        // The middle of a pixel: at this zoom the view draws their edges.
        const QPointF middle = QRectF(strokeRect(row)).center() + QPointF(0.5, 0.5);
        // Reads the colour the view displays at that canvas point.
        const QColor shown = MTestMainWindow::shownAt(window->view(), middle);
        // Red, or green, not the paper's white.
        const int own = row ? shown.green() : shown.red();
        // The layer's own channel must exceed the larger of the other two by more than 100. A
        // stroke at (250, 0, 0) gives 250 for row 0; white paper gives 255 - 255 = 0.
        return own - qMax(row ? shown.red() : shown.green(), shown.blue()) > 100;
    }

    // What a folder holds, each entry's bytes by its name; a folder or a
    // link to one shows as such.
    static QMap<QString, QByteArray> folderContents(const QString &path)
    {
        QMap<QString, QByteArray> files;
        // Hidden entries are listed too, so a stray dot file would show up in comparisons.
        for (const QString &name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QFile file(path + QLatin1Char('/') + name);
            // Opening fails on a folder, and on a link to one, so those entries get the marker
            // instead of bytes.
            files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(a folder)"));
        }
        return files;
    }

    // Triggering the action opens the time line or shows it again; findChild then returns the
    // first DTimeLine under the window.
    DTimeLine *timeLine()
    {
        window->findChild<QAction *>(QStringLiteral("actionTimeLine"))->trigger();
        return window->findChild<DTimeLine *>();
    }

    template <class T>
    T *child(const char *name)
    {
        // Searches only inside the time line, so a name can't match a widget elsewhere in the
        // window.
        return window->findChild<DTimeLine *>()->findChild<T *>(QLatin1String(name));
    }

public:
    // QTEST_MAIN calls this before it creates the application, so the shared contexts are ready
    // first.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        // A single window for the whole case; if it fails to open, no slot runs.
        window = MTestMainWindow::open(QSize(40, 30), QSize(900, 700));
        QVERIFY(window);
    }

    // Each test writes into a folder of its own.
    void init() { folder.reset(new MTestFolder); }

    void cleanup()
    {
        // findChild gives null when no time line was opened, so only an existing one is closed.
        // This leaves the view out of time line mode for the next test.
        if (DTimeLine *line = window->findChild<DTimeLine *>())
            line->close();
    }

    void cleanupTestCase() { window.reset(); }

    void opensInTimeLineMode()
    {
        layers(1);
        DTimeLine *line = timeLine();
        QVERIFY(line && line->isVisible());
        QVERIFY(window->view()->timeLineMode());
        line->close();
        // Closing the dialog also takes the view out of time line mode.
        QVERIFY(!window->view()->timeLineMode());
        // Opening again reuses the same dialog object rather than making a new one.
        QCOMPARE(timeLine(), line);
    }

    // Every way out of the time line but the window's close: the view leaves
    // the time line and draws every visible layer, here both strokes.
    void everyWayOutRestoresTheView_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close button") << "close";
        // File New while the time line is open.
        QTest::newRow("new document") << "new";
        // File Open of the saved document while the time line is open.
        QTest::newRow("opened document") << "open";
    }

    void everyWayOutRestoresTheView()
    {
        QFETCH(QString, way);
        layers(1);
        twoStrokes();
        const QString path = folder->filePath(QStringLiteral("two.kxd"));
        // Saving first leaves the document unmodified, so opening the same file asks no save
        // question.
        if (way == QLatin1String("open")) {
            QVERIFY(canvas()->saveToFile(path));
            QVERIFY(!canvas()->isModified());
        }
        // Pixels are sampled only after the zoom has settled.
        QVERIFY(MTestMainWindow::zoomSettled(window->view()));
        QVERIFY(shows(0) && shows(1));
        DTimeLine *line = timeLine();
        QVERIFY(line && line->isVisible());
        // The time line plays the current layer alone.
        QVERIFY(!shows(0) && shows(1));
        if (way == QLatin1String("escape")) {
            QTest::keyClick(line, Qt::Key_Escape);
        } else if (way == QLatin1String("close")) {
            line->close();
        } else if (way == QLatin1String("new")) {
            MTestDialogScript script;
            // The script answers the save question by button index; it is given an answer only
            // when that question will be asked.
            if (canvas()->isModified())
                script.answer(1); // don't save
            bool ran = false;
            // Clicks Create in the new-document dialog; ran records that the handler actually ran.
            MTestModalDriver::onNextDialog("DNewDocument", [](QDialog *dialog) {
                dialog->findChild<QPushButton *>(QStringLiteral("btnCreate"))->click();
            }, &ran);
            window->findChild<QAction *>(QStringLiteral("actionFileNew"))->trigger();
            QVERIFY(ran);
            // The new document carries no strokes, so both are painted again for shows() to find.
            twoStrokes();
        } else {
            MTestDialogScript script;
            // The file dialog returns this path instead of waiting for the painter.
            script.answerFile(path);
            window->findChild<QAction *>(QStringLiteral("actionFileOpen"))->trigger();
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(canvas()->fileName(), path);
            // Loading continues after the action returns; the view is checked only once it ends.
            QTRY_VERIFY(!canvas()->storage()->isLoading());
        }
        QVERIFY(MTestMainWindow::zoomSettled(window->view()));
        QVERIFY(!line->isVisible());
        QVERIFY(!window->view()->timeLineMode());
        QVERIFY2(shows(0) && shows(1), qPrintable(way));
        // The layer chosen next shows with the other one too.
        canvas()->layers()->setCurrentRow(0);
        QVERIFY(shows(0) && shows(1));
    }

    void tick_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("interval");
        // 1000 ms / 15 frames = 66.67, truncated to 66.
        QTest::newRow("15 / 1000") << 15 << 1000 << 66;
        // Never a zero tick, which would spin the event loop.
        QTest::newRow("60 / 10") << 60 << 10 << 1;
        // A 3 ms interval at 1 frame gives a 10 ms tick, not 3.
        QTest::newRow("duration below the floor") << 1 << 3 << 10;
    }

    void tick()
    {
        QFETCH(int, rate);
        QFETCH(int, duration);
        QFETCH(int, interval);
        layers(1);
        DTimeLine *line = timeLine();
        // A known starting point, set before the spy exists, so the spy sees only the change each
        // row makes.
        line->setFrameRate(15);
        line->setIntervalDuration(1000);
        QSignalSpy durations(line, &DTimeLine::intervalDurationChanged);
        child<QSpinBox>("frameRateSb")->setValue(rate);
        line->setIntervalDuration(duration);
        QCOMPARE(line->timerInterval(), interval);
        // Setting the same 1000 again emits nothing; any other duration emits once.
        QCOMPARE(durations.count(), duration == 1000 ? 0 : 1);
    }

    void slider_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("maximum");
        // One layer gives nothing to step through, so the slider is disabled; -1 stands for "no
        // maximum checked".
        QTest::newRow("one layer") << 1 << false << -1;
        // With row 0 as background, one playable frame is left, so the slider is still disabled.
        QTest::newRow("two, first as background") << 2 << true << -1;
        // Three frames: slider positions 0 to 2.
        QTest::newRow("three") << 3 << false << 2;
        // The background row is no frame of its own, so only two frames remain.
        QTest::newRow("three, first as background") << 3 << true << 1;
    }

    void slider()
    {
        QFETCH(int, count);
        QFETCH(bool, background);
        QFETCH(int, maximum);
        layers(count);
        DTimeLine *line = timeLine();
        line->set_firstLayerAsBackground(background);
        line->setCount(canvas()->layers()->count());
        auto *slider = child<QSlider>("layerSlider");
        QCOMPARE(slider->isEnabled(), maximum > 0);
        if (maximum > 0) {
            QCOMPARE(slider->maximum(), maximum);
            slider->setValue(1);
            // The slider counts from the top row down: position 1 of 3 layers is row 1, i.e. count
            // - 2.
            QCOMPARE(canvas()->layers()->currentRow(), count - 2);
        }
        // The time line object is reused across tests, so the option is switched back off.
        line->set_firstLayerAsBackground(false);
    }

    // Layers added and removed while the time line is open reach its slider.
    void sliderFollowsTheLayerCount()
    {
        layers(1);
        DTimeLine *line = timeLine();
        line->setCount(canvas()->layers()->count());
        auto *slider = child<QSlider>("layerSlider");
        QVERIFY(!slider->isEnabled());
        // Each added layer raises the maximum by one: two layers give 1, three give 2.
        for (int maximum : {1, 2}) {
            QVERIFY(canvas()->layerEdits()->appendLayer());
            QVERIFY(slider->isEnabled());
            QCOMPARE(slider->maximum(), maximum);
        }
        // Removing the top row brings the maximum back to 1.
        canvas()->layerEdits()->removeLayer(2);
        QCOMPARE(slider->maximum(), 1);
        canvas()->layerEdits()->removeLayer(1);
        // Down to one layer, the slider is disabled again.
        QVERIFY(!slider->isEnabled());
    }

    void steps_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("to");
        // Forward moves down the rows, from the top row towards row 0.
        QTest::newRow("forward") << false << 2 << "playForwardBtn" << 1;
        // Past row 0, forward wraps to the top row.
        QTest::newRow("forward wraps") << false << 0 << "playForwardBtn" << 2;
        // With row 0 as background, the lowest frame is row 1, so forward from there wraps to the
        // top.
        QTest::newRow("forward wraps over the background") << true << 1 << "playForwardBtn" << 2;
        // Backward moves up the rows and wraps from the top to row 0.
        QTest::newRow("backward wraps") << false << 2 << "playBackwardBtn" << 0;
        // With a background, the wrap stops at row 1, the row above it.
        QTest::newRow("backward wraps to the background's upper") << true << 2 << "playBackwardBtn" << 1;
        // Skip forward jumps to the last frame, which is row 1 when row 0 is the background.
        QTest::newRow("skip forward") << true << 2 << "skipForwardBtn" << 1;
        // Skip backward jumps to the first frame, the top row.
        QTest::newRow("skip backward") << false << 0 << "skipBackwardBtn" << 2;
        // Stop returns to the first frame, the top row.
        QTest::newRow("stop") << false << 0 << "stopBtn" << 2;
    }

    void steps()
    {
        QFETCH(bool, background);
        QFETCH(int, from);
        QFETCH(QString, button);
        QFETCH(int, to);
        layers(3);
        DTimeLine *line = timeLine();
        line->set_firstLayerAsBackground(background);
        canvas()->layers()->setCurrentRow(from);
        line->findChild<QToolButton *>(button)->click();
        QCOMPARE(canvas()->layers()->currentRow(), to);
        // Switched back off for the tests that reuse this time line.
        line->set_firstLayerAsBackground(false);
    }

    void timerPlaysForward()
    {
        layers(3);
        DTimeLine *line = timeLine();
        line->setFrameRate(60);
        // 600 ms at 60 frames gives a 10 ms tick, so the rows pass quickly.
        line->setIntervalDuration(600);
        canvas()->layers()->setCurrentRow(2);
        // Checking the run button starts the timer; it plays forward from the top row until it
        // reaches row 0.
        child<QToolButton>("runBtn")->setChecked(true);
        QTRY_COMPARE(canvas()->layers()->currentRow(), 0);
        // Stop unchecks the run button and returns to the first frame, row 2.
        child<QToolButton>("stopBtn")->click();
        QVERIFY(!child<QToolButton>("runBtn")->isChecked());
        QCOMPARE(canvas()->layers()->currentRow(), 2);
    }

    // Frames are numbered from the top row down, or from row 0 up in reverse;
    // a background is in every frame and no frame of its own, as played.
    void exportFrames_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<bool>("background");
        QTest::addColumn<QList<int>>("rows");
        // Frame 1 is the top row.
        QTest::newRow("in order") << false << false << QList<int>{2, 1, 0};
        QTest::newRow("reverse") << true << false << QList<int>{0, 1, 2};
        // Row 0 lies under rows 2 and 1 but gets no frame, so there are two frames. The sampled
        // pixel shows the upper layer painted over it.
        QTest::newRow("over the first layer") << false << true << QList<int>{2, 1};
        QTest::newRow("over the first layer, reverse") << true << true << QList<int>{1, 2};
    }

    void exportFrames()
    {
        QFETCH(bool, reverse);
        QFETCH(bool, background);
        QFETCH(QList<int>, rows);
        layers(3);
        timeLine();
        child<QCheckBox>("firstLayerAsBackgroundCb")->setChecked(background);
        const QString out = folder->filePath(QStringLiteral("out"));
        child<QLineEdit>("directoryEdit")->setText(out);
        // The spaces around the prefix are dropped: the frames are named frame-0001.png and so on.
        child<QLineEdit>("prefixEdit")->setText(QStringLiteral(" frame- "));
        // With the date and time off, a name is only the prefix and the number.
        child<QCheckBox>("cbDateTime")->setChecked(false);
        child<QCheckBox>("reverseOrderCb")->setChecked(reverse);
        MTestDialogScript script;
        // The out folder does not exist yet; answer 0 agrees to create it. That question and
        // "Export done." make the two requests.
        script.answer(0); // create the folder
        child<QToolButton>("saveBtn")->click();
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(script.requests().last().text, QStringLiteral("Export done."));
        // A frame is a page-sized image with its origin at the page's top-left, so the page centre
        // is taken relative to that corner. Adding (2, 2) lands inside the 6 x 6 square; on a 40 x
        // 30 page at the origin this is (22, 17).
        const QPoint middle = canvas()->paper()->paintedRect().center().toPoint() - canvas()->paper()->paintedRect().topLeft().toPoint()
                              + QPoint(2, 2);
        for (int k = 0; k < rows.size(); ++k) {
            // The number is padded to four digits with zeros: k = 0 gives 0001.
            const QImage frame(QStringLiteral("%1/frame-%2.png").arg(out).arg(k + 1, 4, 10, QLatin1Char('0')));
            QVERIFY2(!frame.isNull(), qPrintable(QString::number(k)));
            QCOMPARE(frame.pixel(middle), colours[rows.at(k)]);
        }
        // No extra files beside the frames.
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), rows.size());
        // What the frames were written with is kept, though the time line
        // is then left with Escape.
        QTest::keyClick(window->findChild<DTimeLine *>(), Qt::Key_Escape);
        QCOMPARE(QSettings().value(QStringLiteral("timeLineDirectory")).toString(), out);
        QCOMPARE(QSettings().value(QStringLiteral("timeLineReverseOrder")).toBool(), reverse);
    }

    // An export into a folder that holds frames of its name asks once,
    // saying how many it replaces and how many earlier ones it leaves;
    // Cancel leaves the folder as it was, byte for byte.
    void exportOverEarlierFramesAsks()
    {
        layers(3);
        timeLine();
        const QString out = folder->filePath(QStringLiteral("out"));
        // The folder exists beforehand, so no create question is asked.
        QVERIFY(QDir().mkpath(out));
        child<QLineEdit>("directoryEdit")->setText(out);
        child<QLineEdit>("prefixEdit")->setText(QStringLiteral("image-"));
        child<QCheckBox>("cbDateTime")->setChecked(false);
        // The first layer first: its frame differs from the later export's.
        child<QCheckBox>("reverseOrderCb")->setChecked(true);
        child<QCheckBox>("firstLayerAsBackgroundCb")->setChecked(false);
        // Not frames of this name: no question for them.
        folder->writeFile(QStringLiteral("out/image-notes.txt"), "kept");
        folder->writeFile(QStringLiteral("out/other-0001.png"), "kept");
        {
            MTestDialogScript script;
            child<QToolButton>("saveBtn")->click();
            // Only "Export done.": the two decoy files do not count as earlier frames.
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().last().text, QStringLiteral("Export done."));
        }
        auto contents = [&out]() { return folderContents(out); };
        const QMap<QString, QByteArray> before = contents();
        // Three frames and the two decoys.
        QCOMPARE(before.size(), 5);

        // Over the first layer: two frames, where three lie.
        child<QCheckBox>("reverseOrderCb")->setChecked(false);
        child<QCheckBox>("firstLayerAsBackgroundCb")->setChecked(true);
        {
            MTestDialogScript script;
            script.answer(1); // Cancel
            child<QToolButton>("saveBtn")->click();
            QCOMPARE(script.requests().size(), 1);
            const MWidgetUtility::DialogRequest &asked = script.requests().first();
            QCOMPARE(asked.kind, MWidgetUtility::ChoiceDialog);
            QCOMPARE(asked.buttons, (QStringList{"Replace", "Cancel"}));
            // Counts only the files that match the prefix and the four-digit number.
            QCOMPARE(asked.text, QStringLiteral("The folder %1 already holds 3 images named image-####.png.")
                                     .arg(QDir::toNativeSeparators(out)));
            // The new frames 0001 and 0002 replace old ones; 0003 stays.
            QCOMPARE(asked.informativeText,
                     QStringLiteral("This export of 2 frames replaces 2 of them and leaves 1 earlier frames beside the new ones."));
            // Escape counts as Cancel.
            QCOMPARE(asked.escapeButton, 1);
        }
        // Cancel writes nothing.
        QCOMPARE(contents(), before);

        {
            MTestDialogScript script;
            script.answer(0); // Replace
            child<QToolButton>("saveBtn")->click();
            QCOMPARE(script.requests().size(), 2);
            QCOMPARE(script.requests().last().text, QStringLiteral("Export done."));
        }
        const QMap<QString, QByteArray> after = contents();
        // No names are added or lost, and the decoys stay.
        QCOMPARE(after.keys(), before.keys());
        // Before, reverse order put row 0 first (red); now row 2 over row 0 is first.
        QVERIFY(after.value("image-0001.png") != before.value("image-0001.png"));
        // The frame past the new count is left untouched.
        QCOMPARE(after.value("image-0003.png"), before.value("image-0003.png"));
        // The new first frame: the top layer over the first one.
        const QPoint middle = canvas()->paper()->paintedRect().center().toPoint()
                              - canvas()->paper()->paintedRect().topLeft().toPoint() + QPoint(2, 2);
        QCOMPARE(QImage(out + QStringLiteral("/image-0001.png")).pixel(middle), colours[2]);
    }

    // The same wherever the prefix leads the frames: into a folder under
    // the export folder, back into it past "..", or through a link. The
    // question counts the frames in the folder they land in.
    void exportThroughThePrefixAsks_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("landing"); // the folder, under "exp", the question names
        QTest::newRow("a folder") << "sub/img-" << "sub";
        QTest::newRow("there and back") << "sub/../sub/img-" << "sub";
        QTest::newRow("a link to the folder") << "latest/img-" << "latest";
    }

    void exportThroughThePrefixAsks()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, landing);
        layers(3);
        timeLine();
        const QString exp = folder->filePath(QStringLiteral("exp"));
        const QString sub = exp + QStringLiteral("/sub");
        QVERIFY(QDir().mkpath(sub));
        // latest is a link to sub, so the "a link to the folder" row writes into sub through it.
        QVERIFY(QFile::link(sub, exp + QStringLiteral("/latest")));
        child<QLineEdit>("directoryEdit")->setText(exp);
        child<QLineEdit>("prefixEdit")->setText(prefix);
        child<QCheckBox>("cbDateTime")->setChecked(false);
        child<QCheckBox>("reverseOrderCb")->setChecked(true);
        child<QCheckBox>("firstLayerAsBackgroundCb")->setChecked(false);
        {
            MTestDialogScript script;
            // The first export writes three frames into sub through the prefix's folder part.
            child<QToolButton>("saveBtn")->click();
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().last().text, QStringLiteral("Export done."));
        }
        // A pointer to the static helper, so it can be called with a path.
        const auto contents = &TestTimeLine::folderContents;
        const QMap<QString, QByteArray> before = contents(sub);
        // For every row the frames lie in sub, even when written through the link.
        QCOMPARE(before.keys(), (QStringList{"img-0001.png", "img-0002.png", "img-0003.png"}));
        // Nothing is written into exp itself beside the link and the folder.
        QCOMPARE(contents(exp).keys(), (QStringList{"latest", "sub"}));

        // Over the first layer: two frames, where three lie.
        child<QCheckBox>("reverseOrderCb")->setChecked(false);
        child<QCheckBox>("firstLayerAsBackgroundCb")->setChecked(true);
        {
            MTestDialogScript script;
            script.answer(1); // Cancel
            child<QToolButton>("saveBtn")->click();
            QCOMPARE(script.requests().size(), 1);
            const MWidgetUtility::DialogRequest &asked = script.requests().first();
            QCOMPARE(asked.kind, MWidgetUtility::ChoiceDialog);
            // The question names the landing folder by the name the prefix uses (latest stays
            // latest), with ".." collapsed: sub/../sub gives sub.
            QCOMPARE(asked.text, QStringLiteral("The folder %1 already holds 3 images named img-####.png.")
                                     .arg(QDir::toNativeSeparators(exp + QLatin1Char('/') + landing)));
            QCOMPARE(asked.informativeText,
                     QStringLiteral("This export of 2 frames replaces 2 of them and leaves 1 earlier frames beside the new ones."));
        }
        // Cancel leaves sub byte for byte as it was.
        QCOMPARE(contents(sub), before);
        QCOMPARE(contents(exp).keys(), (QStringList{"latest", "sub"}));
        {
            MTestDialogScript script;
            script.answer(0); // Replace
            child<QToolButton>("saveBtn")->click();
            QCOMPARE(script.requests().size(), 2);
            QCOMPARE(script.requests().last().text, QStringLiteral("Export done."));
        }
        const QMap<QString, QByteArray> after = contents(sub);
        QCOMPARE(after.keys(), before.keys());
        QVERIFY(after.value("img-0001.png") != before.value("img-0001.png"));
        QCOMPARE(after.value("img-0003.png"), before.value("img-0003.png"));
    }

    // A prefix that would lead the frames out of the export folder is
    // refused in words, and nothing is written anywhere.
    void prefixLeadingOutIsRefused_data()
    {
        QTest::addColumn<QString>("prefix");
        // Straight up out of exp.
        QTest::newRow("up") << "../x-";
        // Into sub, then up twice, which leaves exp.
        QTest::newRow("down and further up") << "sub/../../x-";
        QTest::newRow("a link out") << "away/x-";
        // Even when the folder under the link does not exist yet, the refusal comes before any
        // folder is made.
        QTest::newRow("a link out, to a folder not made yet") << "away/new/x-";
    }

    void prefixLeadingOutIsRefused()
    {
        QFETCH(QString, prefix);
        layers(2);
        timeLine();
        const QString exp = folder->filePath(QStringLiteral("exp"));
        const QString outside = folder->filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(exp + QStringLiteral("/sub")) && QDir().mkpath(outside));
        // away is a link from inside exp to a folder outside it.
        QVERIFY(QFile::link(outside, exp + QStringLiteral("/away")));
        child<QLineEdit>("directoryEdit")->setText(exp);
        child<QLineEdit>("prefixEdit")->setText(prefix);
        child<QCheckBox>("cbDateTime")->setChecked(false);
        MTestDialogScript script;
        // Answers are queued for the create and replace questions, so a prefix that is not refused
        // would go on and write instead of waiting on a dialog.
        script.answer(0).answer(0); // would create a folder, would replace
        child<QToolButton>("saveBtn")->click();
        // Only the refusal is shown; no question comes before it.
        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest &told = script.requests().first();
        QCOMPARE(told.icon, QMessageBox::Critical);
        QCOMPARE(told.text, QStringLiteral("The file name prefix %1 leads out of the export folder %2.")
                                .arg(prefix, QDir::toNativeSeparators(exp)));
        // Nothing new appears beside exp and outside.
        QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"exp", "outside"}));
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(exp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"away", "sub"}));
        // The folder named by the prefix is not touched either.
        QCOMPARE(QDir(exp + QStringLiteral("/sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void exportRefusals()
    {
        layers(2);
        timeLine();
        child<QCheckBox>("cbDateTime")->setChecked(false);
        {
            // A directory of spaces counts as none.
            child<QLineEdit>("directoryEdit")->setText(QStringLiteral("  "));
            MTestDialogScript script;
            child<QToolButton>("saveBtn")->click();
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().first().text, QStringLiteral("Please enter a directory."));
        }
        {
            child<QLineEdit>("directoryEdit")->setText(folder->filePath(QStringLiteral("later")));
            MTestDialogScript script;
            // Declining to create the folder ends the export without making it.
            script.answer(1); // cancel
            child<QToolButton>("saveBtn")->click();
            QCOMPARE(script.requests().size(), 1);
            QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("later"))));
        }
        {
            // A folder that cannot be made: under a file.
            const QString file = folder->writeFile(QStringLiteral("plain"), "x");
            child<QLineEdit>("directoryEdit")->setText(file + QStringLiteral("/sub"));
            MTestDialogScript script;
            // Agrees to create the folder, but a path under a plain file cannot be made.
            script.answer(0);
            child<QToolButton>("saveBtn")->click();
            // The create question, then the error.
            QCOMPARE(script.requests().size(), 2);
            QVERIFY(script.requests().last().text != QStringLiteral("Export done."));
            QCOMPARE(script.requests().last().icon, QMessageBox::Critical);
            // The painter is told why, in the words that were logged.
            const QString why = script.requests().last().informativeText;
            QVERIFY2(why.startsWith(QStringLiteral("System error: Unable to export layers to"))
                         && why.endsWith(QStringLiteral("no such folder.")),
                     qPrintable(why));
        }
    }

    // Last, as the window does not come back: its close leaves the time line
    // too, with what the painter set in it kept.
    void windowCloseLeavesTheTimeLine()
    {
        layers(2);
        DTimeLine *line = timeLine();
        // Changed through the spin box, as a painter would.
        child<QSpinBox>("frameRateSb")->setValue(24);
        MTestDialogScript script;
        // Answers the save question for the modified document with index 1.
        script.answer(1); // don't save
        // close returns true when the window accepts the close.
        QVERIFY(window->close());
        QVERIFY(!line->isVisible());
        QVERIFY(!window->view()->timeLineMode());
        // The frame rate set in the time line is written to the settings.
        QCOMPARE(QSettings().value(QStringLiteral("timelineFrameRate")).toInt(), 24);
    }
};

// Builds the application, calling initMain first, and runs every slot in the order declared.
QTEST_MAIN(TestTimeLine)
#include "tst_dtimeline.moc"
