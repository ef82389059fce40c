#include "mcanvas.h"
#include "mmainwindow.h"
#include "mtestfolder.h"
#include "mtestpng.h"
#include "mtestprogram.h"
#include "mtestrunningwindow.h"
#include "mtestwindowrun.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/stat.h>

// Files later starts of the real program hand to the running window, which
// refuses most of them in a box the painter answers with Return. The window
// must live through all of it, open the file it can and save.
namespace {
const int kBound = MTestRunningWindow::Bound;
} // namespace

class TestHandedOverRefusals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QFile::exists(MTestProgram::executable())); }

    // Starts hand over an image whose header claims a million pixels a side,
    // a named pipe, a damaged document and a valid one: every box is answered
    // with Return once the start that caused it has ended, its connection
    // gone. Handed one at a time, each answer comes before the next start;
    // handed in a row, the files that come while the first refusal shows
    // wait, and its answer opens the newest of them. With a stroke not
    // saved, the first question saves it (its default), unless the files came
    // in a row, when it asks about the newest alone.
    void refusalsAnsweredWithReturn_data()
    {
        QTest::addColumn<bool>("painted");
        QTest::addColumn<bool>("inARow");
        QTest::addColumn<QStringList>("answered"); // %1 the folder
        const QStringList refusals{"Cannot open file %1huge.png.", "Cannot open file %1pipe.kxd.",
                                   "Cannot open file %1damaged.kxd."};
        QTest::newRow("new document, one at a time") << false << false << refusals;
        QTest::newRow("new document, in a row") << false << true << QStringList{refusals.at(0)};
        QTest::newRow("unsaved stroke, one at a time") << true << false << QStringList{"Open %1huge.png"} + refusals;
        QTest::newRow("unsaved stroke, in a row") << true << true << QStringList{"Open %1valid.kxd"};
    }

    void refusalsAnsweredWithReturn()
    {
        QFETCH(bool, painted);
        QFETCH(bool, inARow);
        QFETCH(QStringList, answered);
        MTestFolder folder;
        const QString huge = folder.writeFile(QStringLiteral("huge.png"), MTestPng::claiming(1000000, 1000000));
        const QString pipe = folder.filePath(QStringLiteral("pipe.kxd"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString damaged = folder.filePath(QStringLiteral("damaged.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/refused-layer-count-50000000.kxd"), damaged));
        const QString valid = folder.filePath(QStringLiteral("valid.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"), valid));
        const QStringList files{huge, pipe, damaged, valid};
        const QString own = folder.filePath(QStringLiteral("own.kxd"));

        QStringList seen;
        std::vector<std::unique_ptr<QProcess>> starts;
        bool painting = true, opened = false, alive = false, saved = true;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            QImage strokePixels;
            if (painted) {
                // Named, so that its save needs no file dialog, then changed.
                painting = canvas->saveToFile(own) && MTestRunningWindow::stroke(window->view()) && canvas->isModified();
                strokePixels = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
            }
            // A painter at the window: answers a box with Return once the start
            // is over, and hands the next file.
            auto ended = [&starts]() {
                return std::all_of(starts.begin(), starts.end(), [](const std::unique_ptr<QProcess> &start) {
                    return start->state() == QProcess::NotRunning;
                });
            };
            QTimer painter;
            painter.setInterval(50);
            connect(&painter, &QTimer::timeout, [&]() {
                if (!ended())
                    return;
                const QList<QMessageBox *> boxes = MTestRunningWindow::shownBoxes();
                if (starts.size() < size_t(files.size()) && (inARow || boxes.isEmpty())) {
                    starts.push_back(std::make_unique<QProcess>());
                    starts.back()->start(MTestProgram::executable(), {files.at(int(starts.size()) - 1)});
                    starts.back()->waitForStarted(30000);
                    return;
                }
                if (boxes.isEmpty())
                    return;
                seen << boxes.last()->text();
                QTest::keyClick(boxes.last(), Qt::Key_Return);
            });
            painter.start();
            opened = QTest::qWaitFor([&]() {
                return starts.size() == size_t(files.size()) && ended() && MTestRunningWindow::shownBoxes().isEmpty()
                       && canvas->fileName() == valid && !canvas->storage()->isLoading();
            }, kBound);
            painter.stop();
            alive = window->isVisible();
            if (painted)
                saved = MTestRunningWindow::savedAs(window, own, strokePixels);
            canvas->undoStack()->setClean();
        });
        QVERIFY(painting);
        for (const auto &start : starts) {
            QCOMPARE(start->exitStatus(), QProcess::NormalExit);
            QCOMPARE(start->exitCode(), 0);
        }
        for (QString &text : answered)
            text = text.arg(folder.path());
        QCOMPARE(seen, answered);
        QVERIFY(opened);
        QVERIFY(alive);
        QVERIFY(saved);
    }
};

QTEST_APPLESS_MAIN(TestHandedOverRefusals)
#include "tst_handedoverrefusals.moc"
