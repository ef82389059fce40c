#include "mcanvas.h"
#include "mfilelock.h"
#include "mmainwindow.h"
#include "msingleinstance.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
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

#include <fcntl.h>
#include <sys/stat.h>

// Files later starts of the real program hand to the running window while a
// question of the window's own shows, or to a copy that never answers. The
// window asks one question at a time, opens the file it can and saves; the
// start tells what it could not hand. Files the window refuses are
// tst_handedoverrefusals's, bursts at its socket tst_handoverbursts's.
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
        const QString news = QStringLiteral("\"own\" has changes that are not saved.");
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
        QCOMPARE(asked, QStringList{QStringLiteral("\"new-document\" has changes that are not saved.")});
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
