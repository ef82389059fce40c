#include "mcanvas.h"
#include "mdocumentstorage.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtestmemory.h"
#include "mtestotherprogram.h"
#include "mtestrunningwindow.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <sched.h>
#include <memory>
#include <vector>

// The program started with a painter's large document under a limit on its
// address space ("ulimit -v"), each start a program of its own, on a ladder
// of limits from where the start cannot make its window to where it opens
// the document: a start ends in words (the log and the standard error), or
// lives, refusing the open in words or opening it, and then takes a stroke
// and a save; no start ends on a signal.
namespace {
const char kRoomVariable[] = "KALMI_TEST_START_ROOM_MB";
// The rungs of the ladder, in MB of address space above what is mapped as the start begins.
const int kRooms[] = {1400, 2000, 2300, 2450, 2600, 3000};
const char kDocument[] = "large.kxd";
const char kOutcome[] = "outcome";
const QSize kPage(5000, 5000);
constexpr qint64 kMegabyte = qint64(1) << 20;
const QString kEndedInWords = QStringLiteral("KalmiDraw cannot start: ");
} // namespace

class TestStartUnderLimitEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void startsOnALadderOfLimitsEndInWordsOrLive()
    {
        if (MTestOtherProgram::isOther()) {
            startUnderLimit(MTestOtherProgram::sharedFolder());
            return;
        }
        MTestFolder folder;
        const QString document = folder.filePath(QString::fromLatin1(kDocument));
        const QString original = folder.filePath(QStringLiteral("original.kxd"));
        QVERIFY(makeDocument(original));
        QStringList outcomes;
        // The room above what the program maps as it begins (its libraries),
        // which differs between machines: from too little for the window to
        // enough for the document.
        for (const int room : kRooms) {
            for (const QString &file : {document, folder.filePath(QStringLiteral("saved.kxd"))})
                QFile::remove(file);
            QVERIFY(QFile::copy(original, document));
            QString outcome, output;
            const bool passed = runUnderRoom("startsOnALadderOfLimitsEndInWordsOrLive", room, folder.path(), outcome, output);
            outcomes << QStringLiteral("%1 MB: %2").arg(room).arg(outcome);
            QVERIFY2(passed, qPrintable(outcomes.last() + QLatin1Char('\n') + output));
            // Ending in words is on the standard error too.
            if (outcome == QLatin1String("ended"))
                QVERIFY2(output.contains(kEndedInWords), qPrintable(output));
        }
        QVERIFY2(outcomes.filter(QStringLiteral(": opened")).size() >= 1, qPrintable(outcomes.join(QLatin1String(" | "))));
        QVERIFY2(outcomes.filter(QStringLiteral(": ended")).size() + outcomes.filter(QStringLiteral(": refused")).size() >= 1,
                 qPrintable(outcomes.join(QLatin1String(" | "))));
    }

    // A start under a limit too small for it ends in words that name that
    // limit and how to lift it, not other programs, which change nothing
    // there. The room it asks for counts the cores it may run on: given one
    // core, it starts under a limit that a thread for every core of the
    // machine would not fit in.
    void startNamesTheLimitAndCountsItsCores_data()
    {
        QTest::addColumn<int>("cores"); // 0: all it was given
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("lives");
        QTest::newRow("every core, too little room") << 0 << 900 << false;
        QTest::newRow("one core") << 1 << kOneCoreRoom << true;
    }
    void startNamesTheLimitAndCountsItsCores()
    {
        QFETCH(int, cores);
        QFETCH(int, room);
        QFETCH(bool, lives);
        if (MTestOtherProgram::isOther()) {
            startOnCores(MTestOtherProgram::sharedFolder(), cores, room);
            return;
        }
        MTestFolder folder;
        MTestOtherProgram other;
        other.setVariable(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.pthread.stack_cache_size=0"));
        QVERIFY(other.start(QStringLiteral("startNamesTheLimitAndCountsItsCores"), QString::fromLatin1(QTest::currentDataTag()),
                            folder.path()));
        QString output;
        const bool passed = other.passes(90000, output);
        const QString outcome = QString::fromUtf8(fileBytes(folder.filePath(QString::fromLatin1(kOutcome))));
        QVERIFY2(passed, qPrintable(outcome + QLatin1Char('\n') + output));
        QCOMPARE(outcome, lives ? QStringLiteral("started") : QStringLiteral("ended"));
        if (lives)
            return;
        const QString said = output.mid(output.indexOf(kEndedInWords)).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(said.contains(QLatin1String("limit on address space (ulimit -v)"))
                     && said.contains(QLatin1String("ulimit -v unlimited"))
                     && !said.contains(QLatin1String("other programs")),
                 qPrintable(output));
    }

    // A large picture handed on the command line, the start on one core
    // under a ladder of limits from where the window is made but the
    // picture finds no room to where it opens: a refused open is one box
    // that names the open of that file and the memory it lacked, never a
    // paste; the window is titled as the blank page it shows, and no file
    // is written.
    void pictureRefusedUnderLimitIsToldAsItsOpen()
    {
        if (MTestOtherProgram::isOther()) {
            pictureUnderLimit(MTestOtherProgram::sharedFolder());
            return;
        }
        MTestFolder folder;
        const QString picture = folder.filePath(QString::fromLatin1(kPicture));
        {
            QImage image(8000, 8000, QImage::Format_Grayscale8);
            image.fill(90);
            QVERIFY(image.save(picture));
        }
        const QByteArray bytes = fileBytes(picture);
        QStringList outcomes;
        for (const int room : kPictureRooms) {
            QString outcome, output;
            const bool passed = runUnderRoom("pictureRefusedUnderLimitIsToldAsItsOpen", room, folder.path(), outcome, output);
            outcomes << QStringLiteral("%1 MB: %2").arg(room).arg(outcome);
            QVERIFY2(passed, qPrintable(outcomes.last() + QLatin1Char('\n') + output));
            QCOMPARE(fileBytes(picture), bytes);
            QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     (QStringList{QString::fromLatin1(kPicture), QString::fromLatin1(kOutcome)}));
        }
        QVERIFY2(!outcomes.filter(QStringLiteral(": refused")).isEmpty(), qPrintable(outcomes.join(QLatin1String(" | "))));
    }

private:
    static constexpr char kPicture[] = "harbour.png";
    // Above what is mapped as the start begins, on one core: from a start
    // that makes its window but has no room for the picture's 256 MB and
    // their tiles, to one that opens it.
    static constexpr int kPictureRooms[] = {1420, 1440, 1480, 1550, 1700, 1900};

    // The other program's part: the start with the picture, under the
    // limit, on one core. What it shows is checked here; its outcome names
    // what happened for the test's log.
    void pictureUnderLimit(const QString &folder)
    {
        const QString picture = QDir(folder).filePath(QString::fromLatin1(kPicture));
        QVERIFY(keepCores(1));
        QVERIFY(MTestMemory::limitAddressSpace(qEnvironmentVariableIntValue(kRoomVariable) * kMegabyte));
        MTestDialogScript script;
        QString outcome = QStringLiteral("ended");
        QStringList boxes;
        QStringList reasons;
        QString title;
        QString fileName;
        int runs = 0;
        const int result = runApplication({picture}, [&](int, MMainWindow *window) {
            const auto opened = [&] { return window->windowTitle().contains(QLatin1String("harbour")); };
            const bool settled = QTest::qWaitFor([&] { return !script.requests().isEmpty() || opened(); },
                                                 MTestRunningWindow::Bound);
            // A second box would follow the first through the event loop.
            QTest::qWait(1000);
            for (const MWidgetUtility::DialogRequest &request : script.requests()) {
                boxes << request.text;
                reasons << request.informativeText;
            }
            title = window->windowTitle();
            fileName = window->view()->canvas()->fileName();
            outcome = !settled ? QStringLiteral("unsettled") : boxes.isEmpty() ? QStringLiteral("opened") : QStringLiteral("refused");
            MTestScreenshot::keep(window->grab(), QStringLiteral("picture-under-limit-%1-%2.png")
                                                      .arg(outcome, qEnvironmentVariable(kRoomVariable)));
            window->view()->canvas()->undoStack()->setClean();
            window->close();
        }, &runs);
        writeOutcome(folder, QStringLiteral("%1 (%2; %3; %4)")
                                 .arg(outcome, title, boxes.join(QLatin1String(" | ")), reasons.join(QLatin1String(" | "))));
        if (runs == 0) {
            QVERIFY(result != 0);
            return;
        }
        QCOMPARE(result, 0);
        QVERIFY(outcome != QLatin1String("unsettled"));
        QCOMPARE(fileName, QString());
        if (outcome == QLatin1String("opened"))
            return;
        // One box, the open's, with the memory it lacked, what failed in
        // the painter's words and the limit that counts; the window shows a
        // blank page and says so.
        QVERIFY2(boxes.size() == 1, qPrintable(boxes.join(QLatin1String(" | "))));
        QCOMPARE(boxes.first(), QStringLiteral("There is not enough memory to open %1.").arg(picture));
        const QString reason = reasons.first();
        QVERIFY2(!reason.contains(QLatin1String("System error")) && !reason.contains(picture)
                     && reason.contains(QLatin1String("limit on its address space (ulimit -v)")),
                 qPrintable(reason));
        QVERIFY2(!title.contains(QLatin1String("harbour")), qPrintable(title));
    }

    // Above what is mapped as the start begins: enough for a start on one
    // core, too little for one with a thread for each of eight.
    static constexpr int kOneCoreRoom = 2000;

    // The other program's part: the start on that many cores (0: as given)
    // under the limit, its window closed as soon as it shows.
    void startOnCores(const QString &folder, int cores, int room)
    {
        if (cores > 0)
            QVERIFY(keepCores(cores));
        QVERIFY(MTestMemory::limitAddressSpace(room * kMegabyte));
        MTestDialogScript script;
        int runs = 0;
        const int result = runApplication({}, [&](int, MMainWindow *window) { window->close(); }, &runs);
        writeOutcome(folder, runs > 0 ? QStringLiteral("started") : QStringLiteral("ended"));
        if (runs > 0)
            QCOMPARE(result, 0);
        else
            QVERIFY(result != 0);
    }

    // Runs the test function as another program with that room (MB above
    // what it maps as it begins), in the folder; whether it passed, the
    // outcome it wrote, told in the test's output, and its output.
    static bool runUnderRoom(const char *function, int room, const QString &folder, QString &outcome, QString &output)
    {
        const QString written = QDir(folder).filePath(QString::fromLatin1(kOutcome));
        QFile::remove(written);
        MTestOtherProgram other;
        // The C library keeps the stacks of threads that ended for new
        // ones: the limit's room would not be all the room there is.
        other.setVariable(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.pthread.stack_cache_size=0"));
        other.setVariable(QString::fromLatin1(kRoomVariable), QString::number(room));
        if (!other.start(QString::fromLatin1(function), QString(), folder)) {
            output = QStringLiteral("not started");
            return false;
        }
        const bool passed = other.passes(90000, output);
        outcome = QString::fromUtf8(fileBytes(written));
        qInfo().noquote() << QStringLiteral("%1 MB: %2").arg(room).arg(outcome);
        return passed;
    }

    // Runs this process on the first that many cores it was given.
    static bool keepCores(int cores)
    {
        cpu_set_t given;
        CPU_ZERO(&given);
        if (::sched_getaffinity(0, sizeof(given), &given) != 0)
            return false;
        cpu_set_t kept;
        CPU_ZERO(&kept);
        for (int cpu = 0, left = cores; cpu < CPU_SETSIZE && left > 0; ++cpu) {
            if (CPU_ISSET(cpu, &given)) {
                CPU_SET(cpu, &kept);
                --left;
            }
        }
        return ::sched_setaffinity(0, sizeof(kept), &kept) == 0;
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeOutcome(const QString &folder, const QString &outcome)
    {
        QFile file(QDir(folder).filePath(QString::fromLatin1(kOutcome)));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(outcome.toUtf8());
    }

    // A page of 5000 x 5000 pixels whose 100 tiles hold noise: about 100 MB
    // on disk, the original every start is given a copy of.
    bool makeDocument(const QString &path)
    {
        MTestGLContext::prepareSharedContexts();
        static int argc = 1;
        static char name[] = "tst_startunderlimitendtoend";
        static char *argv[] = {name, nullptr};
        QApplication application(argc, argv);
        const std::unique_ptr<MCanvas> made = MTestCanvas::createDocument(kPage);
        if (!made || !made->makeCurrent())
            return false;
        std::vector<uchar> pixels(size_t(512 * 512 * 4));
        quint64 seed = 7;
        QSet<MTextureTile *> tiles;
        made->layers()->at(0)->tilesInRect(made->paper()->paintedRect(), tiles);
        for (MTextureTile *tile : qAsConst(tiles)) {
            const QImage piece = MTestMemory::noise(QSize(512, 512), ++seed);
            std::copy(piece.constBits(), piece.constBits() + pixels.size(), pixels.begin());
            if (!tile->ensureTexture() || !tile->setData(pixels.data()))
                return false;
        }
        const bool saved = made->saveToFile(path);
        made->shutDown();
        return saved && tiles.size() == 100 && QFileInfo(path).size() > 90 * kMegabyte;
    }

    // The other program's part: the start under the limit, with the
    // document to open.
    void startUnderLimit(const QString &folder)
    {
        const QString path = QDir(folder).filePath(QString::fromLatin1(kDocument));
        const QString savedAs = QDir(folder).filePath(QStringLiteral("saved.kxd"));
        QVERIFY(MTestMemory::limitAddressSpace(qEnvironmentVariableIntValue(kRoomVariable) * kMegabyte));

        MTestDialogScript script;
        QString outcome;
        int runs = 0;
        const int result = runApplication({path}, [&](int, MMainWindow *window) {
            MWidget *view = window->view();
            MCanvas *canvas = view->canvas();
            const auto refused = [&] {
                for (const MWidgetUtility::DialogRequest &request : script.requests()) {
                    if (request.text.contains(QLatin1String("not enough memory")))
                        return true;
                }
                return false;
            };
            const bool settled = QTest::qWaitFor(
                [&] { return refused() || (canvas->fileName() == path && !canvas->storage()->isLoading()); },
                MTestRunningWindow::Bound);
            outcome = !settled ? QStringLiteral("unsettled") : refused() ? QStringLiteral("refused") : QStringLiteral("opened");
            const int steps = canvas->undoStack()->count();
            const bool stroked = MTestRunningWindow::stroke(view)
                                 && QTest::qWaitFor([&] { return canvas->undoStack()->count() > steps; }, 60000);
            outcome += stroked ? QStringLiteral(", stroke") : QStringLiteral(", no stroke");
            // A new document is saved as another file; the one opened, in place.
            const int boxes = script.requests().size();
            if (canvas->fileName() != path)
                script.answerFile(savedAs);
            // Ctrl+S's command: the window of a program under test need not be the active one.
            window->findChild<QAction *>(QStringLiteral("actionFileSave"))->trigger();
            const bool saved = QTest::qWaitFor([&] { return !canvas->isModified() || script.requests().size() > boxes + 1; },
                                               30000);
            outcome += saved && !canvas->isModified() ? QStringLiteral(", saved") : QStringLiteral(", not saved");
            canvas->undoStack()->setClean();
            window->close();
        }, &runs);
        if (runs == 0) {
            outcome = QStringLiteral("ended");
            QVERIFY2(result != 0, qPrintable(QString::number(result)));
            QVERIFY2(!MTestLogWatch::fileMessages().filter(kEndedInWords).isEmpty(),
                     qPrintable(MTestLogWatch::fileMessages().join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(result, 0);
        }
        writeOutcome(folder, outcome);
    }
};

QTEST_APPLESS_MAIN(TestStartUnderLimitEndToEnd)
#include "tst_startunderlimitendtoend.moc"
