#include "mcanvas.h"
#include "mfilelock.h"
#include "mmainwindow.h"
#include "msingleinstance.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestpng.h"
#include "mtestprogram.h"
#include "mtestrunningwindow.h"
#include "mtestwindowrun.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

// Files later starts of the real program hand to the running window, which
// refuses most of them in a box the painter answers with Return, or hands
// while a question of the window's own shows. The window must live through
// all of it, ask one question at a time, open the file it can and save.
// Bursts of connections and messages at its socket are
// tst_handoverbursts's.
namespace {
const int kBound = MTestRunningWindow::Bound;

// Once a box shows, a second start hands the file over; answerable() is
// true once that start ended, the window took its file (its log says so,
// right before it acts on it) and a few turns more would show whatever it
// asks about it.
struct HandOverOnBox
{
    QString file;
    std::unique_ptr<MTestProgram> start;
    std::unique_ptr<MTestLogWatch> log;
    int settled = 0;
    bool handedOver = false;

    bool answerable(const QList<QMessageBox *> &boxes)
    {
        if (boxes.isEmpty())
            return false;
        if (!start) {
            log = std::make_unique<MTestLogWatch>();
            start = std::make_unique<MTestProgram>(QStringList{file});
            return false;
        }
        if (start->isRunning() || log->count(QStringLiteral("File handed over by another start: ") + file) == 0
            || ++settled < 3)
            return false;
        handedOver = start->process().exitStatus() == QProcess::NormalExit && start->process().exitCode() == 0;
        settled = 0;
        return true;
    }
};
} // namespace

class TestHandedOverFiles : public QObject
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

    // A named document with a stroke not saved: Ctrl+N asks about it, and
    // while its question shows a second start hands a document over. The
    // questions come one at a time, the window's command's first, and the
    // painter answers whatever box is on top, in turn; the New document
    // dialog, when it shows, is accepted or cancelled. The handed file is
    // never written, and ends open; the painter's file holds the stroke
    // when a question was answered Save.
    void questionsTakeTurns_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("newAccepted");
        QTest::addColumn<QStringList>("asked"); // %1 the handed file
        QTest::addColumn<bool>("strokeSaved");
        const QString news = QStringLiteral("Close");
        const QString handed = QStringLiteral("Open %1");
        QTest::newRow("don't save, new cancelled, save")
            << QStringList{"Don't save", "Save"} << false << QStringList{news, handed} << true;
        QTest::newRow("save, new accepted") << QStringList{"Save"} << true << QStringList{news} << true;
        QTest::newRow("cancel, don't save") << QStringList{"Cancel", "Don't save"} << false << QStringList{news, handed}
                                            << false;
    }

    void questionsTakeTurns()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, newAccepted);
        QFETCH(QStringList, asked);
        QFETCH(bool, strokeSaved);
        MTestFolder folder;
        const QString handed = folder.filePath(QStringLiteral("handed.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"), handed));
        QFile::setPermissions(handed, QFile::ReadOwner | QFile::WriteOwner);
        struct stat handedBefore {};
        QCOMPARE(::stat(QFile::encodeName(handed).constData(), &handedBefore), 0);
        QFile handedFile(handed);
        QVERIFY(handedFile.open(QIODevice::ReadOnly));
        const QByteArray handedBytes = handedFile.readAll();
        handedFile.close();
        const QString own = folder.filePath(QStringLiteral("own.kxd"));
        for (QString &text : asked)
            text.replace(QStringLiteral("%1"), QDir::toNativeSeparators(handed));

        QStringList seen;
        int most = 0, newDialogs = 0;
        bool painting = false, opened = false, saved = false;
        HandOverOnBox handOver;
        handOver.file = handed;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            const QImage blank = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
            painting = canvas->saveToFile(own) && MTestRunningWindow::stroke(window->view()) && canvas->isModified();
            const QImage strokePixels = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
            if (!painting)
                return;
            // The painter: once the first question shows, a second start
            // hands the document over; once its file was taken and had time
            // to ask, the box on top is answered.
            QTimer painter;
            painter.setInterval(50);
            connect(&painter, &QTimer::timeout, [&]() {
                const QList<QMessageBox *> boxes = MTestRunningWindow::shownBoxes();
                most = qMax(most, boxes.size());
                auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (modal && boxes.isEmpty() && QLatin1String(modal->metaObject()->className()) == "DNewDocument") {
                    ++newDialogs;
                    if (newAccepted)
                        modal->accept();
                    else
                        modal->reject();
                    return;
                }
                // A box stacked over the answered one would show meanwhile.
                if (!handOver.answerable(boxes))
                    return;
                QMessageBox *top = boxes.last();
                seen << top->text();
                const QString answer = answers.value(seen.size() - 1);
                const QList<QAbstractButton *> buttons = top->buttons();
                const auto button = std::find_if(buttons.begin(), buttons.end(), [&answer](QAbstractButton *b) {
                    return b->text() == answer;
                });
                if (button == buttons.end())
                    QTest::keyClick(top, Qt::Key_Escape);
                else
                    (*button)->click();
            });
            painter.start();
            // Ctrl+N's command, whichever window the shared display made active.
            window->findChild<QAction *>(QStringLiteral("actionFileNew"))->trigger();
            opened = QTest::qWaitFor([&]() {
                return handOver.start && !handOver.start->isRunning() && MTestRunningWindow::shownBoxes().isEmpty()
                       && !QApplication::activeModalWidget()
                       && canvas->fileName() == handed && !canvas->storage()->isLoading();
            }, kBound);
            painter.stop();
            saved = MTestRunningWindow::savedAs(window, own, strokeSaved ? strokePixels : blank);
            canvas->undoStack()->setClean();
        });
        QVERIFY(painting);
        QVERIFY(handOver.handedOver);
        QCOMPARE(seen, asked);
        QCOMPARE(most, 1);
        QCOMPARE(newDialogs, answers.first() == QLatin1String("Cancel") ? 0 : 1);
        QVERIFY(opened);
        QVERIFY(saved);
        struct stat handedAfter {};
        QCOMPARE(::stat(QFile::encodeName(handed).constData(), &handedAfter), 0);
        QCOMPARE(handedAfter.st_ino, handedBefore.st_ino);
        QCOMPARE(handedAfter.st_mtim.tv_sec, handedBefore.st_mtim.tv_sec);
        QCOMPARE(handedAfter.st_mtim.tv_nsec, handedBefore.st_mtim.tv_nsec);
        QVERIFY(handedFile.open(QIODevice::ReadOnly));
        QVERIFY(handedFile.readAll() == handedBytes);
    }

    // A file handed over while the quit question shows waits for the
    // answer; once the painter chose to quit, nothing more is asked or
    // opened in the window that is going.
    void handedWhileQuitting()
    {
        MTestFolder folder;
        const QString handed = folder.filePath(QStringLiteral("handed.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"), handed));
        bool painting = false, closed = false;
        HandOverOnBox handOver;
        handOver.file = handed;
        QString openedName;
        QStringList asked, askedAfter;
        MTestLogWatch log;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            painting = MTestRunningWindow::stroke(window->view()) && canvas->isModified();
            if (!painting)
                return;
            QTimer painter;
            painter.setInterval(50);
            connect(&painter, &QTimer::timeout, [&]() {
                const QList<QMessageBox *> boxes = MTestRunningWindow::shownBoxes();
                if (!handOver.answerable(boxes))
                    return;
                painter.stop();
                QMessageBox *top = boxes.last();
                asked << top->text();
                for (QAbstractButton *button : top->buttons()) {
                    if (button->text() == QLatin1String("Don't save"))
                        button->click();
                }
            });
            painter.start();
            closed = window->close();
            painter.stop();
            // Given up in words, and a while for what a fault would ask or open after.
            (void)QTest::qWaitFor([&]() { return log.count(QStringLiteral("not opened: the window was closed")) > 0; }, 1500);
            QTest::qWait(300);
            openedName = canvas->fileName();
            for (QMessageBox *box : MTestRunningWindow::shownBoxes()) {
                askedAfter << box->text();
                box->reject();
            }
        });
        QVERIFY(painting);
        QVERIFY(handOver.handedOver);
        QCOMPARE(asked, QStringList{QStringLiteral("Close")});
        QVERIFY(closed);
        QCOMPARE(askedAfter, QStringList());
        QVERIFY(openedName != handed);
        QCOMPARE(log.count(QStringLiteral("not opened: the window was closed: %1").arg(handed)), 1);
    }


    // Another copy took the lock a minute ago but never answers: the start
    // does not drop its file without a word, it tells the painter and the log.
    void startNobodyAnswersSaysSo()
    {
        MTestFolder folder;
        const QString picture = folder.filePath(QStringLiteral("picture.png"));
        QVERIFY(QImage(12, 8, QImage::Format_ARGB32).save(picture));
        MFileLock held(MSingleInstance::lockPath(QStringLiteral("com.vantorel.kalmidraw")));
        QVERIFY(held.tryLock());
        const timespec minuteAgo{::time(nullptr) - 60, 0};
        const timespec times[2] = {minuteAgo, minuteAgo};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(held.path()).constData(), times, 0), 0);
        MTestDialogScript script;
        script.answer(QMessageBox::Ok);
        int runs = 0;
        const int result = runApplication({picture}, [](int, MMainWindow *window) { window->close(); }, &runs);
        QCOMPARE(result, 1);
        QCOMPARE(runs, 0);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().icon, QMessageBox::Warning);
        QCOMPARE(script.requests().first().text,
                 QStringLiteral("KalmiDraw is already running but does not answer: %1 was not opened.").arg(picture));
        QCOMPARE(MTestLogWatch::fileMessages().filter(QStringLiteral("did not answer")).filter(picture).size(), 1);
    }
};

QTEST_APPLESS_MAIN(TestHandedOverFiles)
#include "tst_handedoverfiles.moc"
