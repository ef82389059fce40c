#include "mfolders.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestjpeg.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

// The papers folder of a painter holds a named pipe, a link to a device and
// an image of 16,000 x 16,000 pixels beside a good paper: the Papers dialog
// of the real window shows, answers while it reads the folder, lists and
// pictures only what can be a paper, and refuses the rest in words.
namespace {
const QString kPipe = QStringLiteral("It is a named pipe, not a file.");
const QString kDevice = QStringLiteral("It is a device, not a file.");

// Ends the test, saying so, when a window that waits on a pipe would hold
// it for ever.
class Watchdog
{
public:
    explicit Watchdog(int seconds)
        : m_thread([this, seconds]() {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this]() { return m_over; })) {
                std::fprintf(stderr, "FAIL: the window did not answer within %d s\n", seconds);
                std::fflush(stderr);
                std::abort();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_over = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread;
};

bool makePipe(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool picture(const QString &path, const QSize &size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(0);
    return image.save(path, "PNG");
}

// The event loop runs a zero timer.
bool answers()
{
    bool fired = false;
    QTimer::singleShot(0, [&fired]() { fired = true; });
    return QTest::qWaitFor([&fired]() { return fired; }, 10000);
}

QStringList listed(const QListView *view)
{
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

QModelIndex item(const QListView *view, const QString &name)
{
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    return QModelIndex();
}

// The largest picture the icon of the item holds.
QSize iconSize(const QListView *view, const QString &name)
{
    QSize largest;
    const QIcon icon = item(view, name).data(Qt::DecorationRole).value<QIcon>();
    for (const QSize &size : icon.availableSizes())
        largest = largest.expandedTo(size);
    return largest;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int logged(const QString &text)
{
    return MTestLogWatch::fileMessages().filter(text).size();
}
} // namespace

class TestPaperFolderEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;
    MTestFolder outside;
    QString papers;

    // What the painter does in the Papers dialog.
    void inTheList(QDialog *list)
    {
        auto *view = list->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(view);
        QVERIFY(answers());
        QTRY_COMPARE_WITH_TIMEOUT(listed(view), QStringList({"broken.jpg", "empty.jpg", "huge.png", "keep.png"}), 20000);
        QVERIFY(answers());
        // The good paper is pictured within the icon size; the large one
        // is refused from its header and keeps the plain file icon.
        QTRY_COMPARE_WITH_TIMEOUT(iconSize(view, QStringLiteral("keep.png")), QSize(100, 66), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            logged(QStringLiteral("No picture of %1huge.png: The image is 16000 x 16000 pixels: a paper has at most "
                                  "4096 x 4096.")
                       .arg(papers)),
            1, 20000);
        QVERIFY2(iconSize(view, QStringLiteral("huge.png")).width() <= 256,
                 qPrintable(QString::number(iconSize(view, QStringLiteral("huge.png")).width())));
        MTestScreenshot::keepSettled([list]() { return list->grab(); }, QStringLiteral("papers-dialog.png"));
        QCOMPARE(logged(QStringLiteral("Paper %1pipe.png skipped").arg(papers)), 1);
        QCOMPARE(logged(QStringLiteral("Paper %1zero.png skipped").arg(papers)), 1);

        // Choosing the large one, or one whose picture does not decode, is
        // refused in words naming it, and the list stays.
        const QList<QPair<QString, QString>> chosen{
            {QStringLiteral("huge.png"), QStringLiteral("The image is 16000 x 16000 pixels: a paper has at most 4096 x 4096.")},
            {QStringLiteral("broken.jpg"), QString()},
            {QStringLiteral("empty.jpg"), QString()}};
        for (const auto &[name, reason] : chosen) {
            view->setCurrentIndex(item(view, name));
            MTestDialogScript script;
            list->findChild<QPushButton *>(QStringLiteral("btnChoose"))->click();
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().first().text, QStringLiteral("The file \"%1\" cannot be a paper.").arg(name));
            if (!reason.isEmpty())
                QCOMPARE(script.requests().first().informativeText, reason);
            QVERIFY2(!script.requests().first().informativeText.isEmpty(), qPrintable(name));
            QVERIFY(list->isVisible());
        }
        // Adding a pipe, a link to a device or a picture that does not
        // decode is refused in words, at once, and copies nothing.
        const QList<QPair<QString, QString>> added{{QStringLiteral("added-pipe.png"), kPipe},
                                                   {QStringLiteral("added-zero.png"), kDevice},
                                                   {QStringLiteral("added-broken.jpg"), QString()}};
        for (const auto &[name, reason] : added) {
            MTestDialogScript script;
            script.answerFile(outside.filePath(name));
            list->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
            QCOMPARE(script.requests().size(), 2);
            QCOMPARE(script.requests().last().text, QStringLiteral("The file \"%1\" cannot be a paper.").arg(name));
            if (!reason.isEmpty())
                QCOMPARE(script.requests().last().informativeText, reason);
            QVERIFY2(!script.requests().last().informativeText.isEmpty(), qPrintable(name));
            QVERIFY2(!QFileInfo::exists(papers + name), qPrintable(name));
        }
        QVERIFY(answers());
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        papers = MFolders::papersDirectory(MFolders::UserPath);
        QVERIFY(QDir().mkpath(papers));
        QVERIFY(picture(papers + QStringLiteral("keep.png"), QSize(300, 200), QImage::Format_RGB32));
        // One bit a pixel: about 30 KB on disk, 30 MB decoded.
        QVERIFY(picture(papers + QStringLiteral("huge.png"), QSize(16000, 16000), QImage::Format_Mono));
        QVERIFY(makePipe(papers + QStringLiteral("pipe.png")));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), papers + QStringLiteral("zero.png")));
        QVERIFY(makePipe(outside.filePath(QStringLiteral("added-pipe.png"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), outside.filePath(QStringLiteral("added-zero.png"))));
        QVERIFY(!outside.writeFile(QStringLiteral("added-broken.jpg"), MTestJpeg::broken()).isEmpty());
        QVERIFY(writeBytes(papers + QStringLiteral("broken.jpg"), MTestJpeg::broken()));
        QVERIFY(writeBytes(papers + QStringLiteral("empty.jpg"), QByteArray()));
        window = MTestMainWindow::open(QSize(400, 300), QSize(1000, 700));
        QVERIFY(window);
    }

    void cleanupTestCase() { window.reset(); }

    void papersDialogOnAHostileFolder()
    {
        Watchdog watchdog(240);
        bool paperShown = false;
        bool listShown = false;
        MTestModalDriver::onNextDialog(
            "DPaper",
            [&](QDialog *paper) {
                MTestModalDriver::onNextDialog("DPaperList", [&](QDialog *list) { inTheList(list); }, &listShown);
                paper->findChild<QAbstractButton *>(QStringLiteral("btnEditPaper"))->click();
            },
            &paperShown);
        QVERIFY(MTestMainWindow::chooseCommand(window.get(), "menuEdit", "actionChangePaper"));
        QTRY_VERIFY_WITH_TIMEOUT(paperShown, 20000);
        QVERIFY(listShown);
        QVERIFY(answers());
    }
};

QTEST_MAIN(TestPaperFolderEndToEnd)
#include "tst_paperfolderendtoend.moc"
