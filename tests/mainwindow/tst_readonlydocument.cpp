/*
 * Tests that Ctrl+S in a real main window either replaces a document or refuses it with a message
 * box. It covers files the painter may not write, a folder the painter may not write, a folder
 * removed while the document is open, and a read-only mount. Each test opens a document built from
 * a seed file and adds a stroke on a new layer. It then presses Ctrl+S, with MTestDialogScript
 * recording every box and answering it. Afterwards it checks the box text, the file's bytes and
 * mode, and any save files left behind. Run as the superuser, a test prepares the files, then runs
 * the same function and data tag again as an ordinary user; that second run finds the prepared
 * files through MTestOrdinaryUser::childFolder().
 */
#include "mcanvas.h"
#include "mlayeredits.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlibraries.h"
#include "mtestmainwindow.h"
#include "mtestordinaryuser.h"
#include "mtestscreenshot.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A painter who is no superuser saves a document with Ctrl+S: one the
// painter may not write is refused in words and stays byte for byte, one
// the painter may write is replaced and keeps its mode. Run as root, the
// test runs its part again as an ordinary user.
namespace {
// The one document name used by every test; the read-only box's informative text is checked to end
// with it.
const char kDocument[] = "drawing.kxd";

// Returns an empty array when the seed cannot be opened, so makeDocument then fails because
// writing zero bytes counts as a failure.
QByteArray seedDocument()
{
    QFile seed(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"));
    return seed.open(QIODevice::ReadOnly) ? seed.readAll() : QByteArray();
}

// Keeps the permission, setuid, setgid and sticky bits: a file of st_mode 0100444 gives 0444. A
// failed stat gives 0, which matches no mode in the data rows.
mode_t modeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The mode is set by chmod after the file is closed, so it is exactly the requested one rather
// than what the file was created with. Returns false if the open, the write or the chmod fails.
bool makeDocument(const QString &path, mode_t mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(seedDocument()) <= 0)
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
} // namespace

class TestReadOnlyDocument : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it builds the application object.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    // The document opened in a new window, with a stroke on a layer of its
    // own (the document's may be locked).
    static void openWithAStroke(const QString &path, std::unique_ptr<MMainWindow> &window)
    {
        // A QVERIFY here only leaves this helper, so each caller checks QTest::currentTestFailed()
        // after calling it.
        QVERIFY(MTestMainWindow::prepare(QSize(400, 300)));
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1000, 700)));
        MCanvas *canvas = window->view()->canvas();
        QVERIFY(window->loadFile(path, false));
        // Loading goes on after loadFile returns; the stroke must wait for it, up to a minute.
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->storage()->isLoading(), 60000);
        QVERIFY(MTestMainWindow::zoomSettled(window->view()));
        canvas->layerEdits()->appendLayer();
        // The index is read after appendLayer, so the drag below must add exactly one undo step.
        const int steps = canvas->undoStack()->index();
        QVERIFY(MTestMainWindow::drag(window->view(), QPointF(-100, -50), QPointF(100, 50)));
        QTRY_COMPARE_WITH_TIMEOUT(canvas->undoStack()->index(), steps + 1, 20000);
    }

private slots:
    void ctrlSOfADocument_data()
    {
        // othersFile means the superuser owns the file; otherwise the painter does.
        QTest::addColumn<bool>("othersFile");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("saved");
        QTest::newRow("own, read-only") << false << 0444 << false;
        QTest::newRow("the superuser's, read-only") << true << 0444 << false;
        QTest::newRow("own, writable") << false << 0640 << true;
        QTest::newRow("the superuser's, writable by all") << true << 0666 << true;
    }

    void ctrlSOfADocument()
    {
        QFETCH(bool, othersFile);
        QFETCH(int, mode);
        QFETCH(bool, saved);
        // The superuser's run only prepares the file and hands the check to an ordinary user.
        if (!MTestOrdinaryUser::isOrdinary()) {
            MTestOrdinaryUser user;
            if (!user.skipReason().isEmpty())
                QSKIP(qPrintable(user.skipReason()));
            // The superuser's file, in a folder the painter may write; the
            // painter's own is made here too and given to the painter (the
            // seed lies where the painter may not reach it).
            const QString path = user.folder() + QLatin1String(kDocument);
            QVERIFY(makeDocument(path, mode_t(mode)));
            // Without this chown the file made above belongs to the superuser.
            if (!othersFile)
                QVERIFY(::chown(QFile::encodeName(path).constData(), user.uid(), user.gid()) == 0);
            QString output;
            // The child run repeats this function with the same data tag; its output is shown if
            // it fails.
            QVERIFY2(user.run(QString::fromLatin1(QTest::currentTestFunction()),
                              QString::fromLatin1(QTest::currentDataTag()), output),
                     qPrintable(output));
            return;
        }
        // Removed when the test ends; used only when no superuser run prepared a folder.
        MTestFolder own;
        QString folder = MTestOrdinaryUser::childFolder();
        // An empty child folder means this run was not started by the superuser, so no file owned
        // by another user can exist.
        if (folder.isEmpty()) {
            if (othersFile)
                QSKIP("Another user's file needs the superuser to make it.");
            folder = own.path();
        }
        const QString path = folder + QLatin1String(kDocument);
        // A child run finds the file already made by the superuser, with its owner and mode set.
        if (!othersFile && MTestOrdinaryUser::childFolder().isEmpty())
            QVERIFY(makeDocument(path, mode_t(mode)));
        QFile document(path);
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QByteArray before = document.readAll();
        document.close();
        // An empty file here would make the byte comparisons below prove nothing.
        QVERIFY(!before.isEmpty());

        std::unique_ptr<MMainWindow> window;
        openWithAStroke(path, window);
        if (QTest::currentTestFailed())
            return;
        MCanvas *canvas = window->view()->canvas();
        QVERIFY(canvas->isModified());

        // No answer is scripted, so the box is recorded and dismissed without a choice.
        MTestDialogScript script;
        QVERIFY(MTestMainWindow::focusView(window->view()));
        QTest::keyClick(window->view(), Qt::Key_S, Qt::ControlModifier);
        // Read now, because the stack is marked clean and the window destroyed before the checks.
        const bool modified = canvas->isModified();
        // The mode is written in octal, so 0444 gives readonly-document-444.png.
        MTestScreenshot::keep(window->grab(), QStringLiteral("readonly-document-%1.png").arg(mode, 0, 8));
        canvas->undoStack()->setClean();
        window.reset();

        QVERIFY(document.open(QIODevice::ReadOnly));
        const QByteArray after = document.readAll();
        // Whether the save is refused or done, the file's mode must stay as it was made.
        QCOMPARE(modeOf(path), mode_t(mode));
        // Neither the .kalmisave sibling nor any other save temporary may be left in the folder.
        QVERIFY(!QFile::exists(path + QStringLiteral(".kalmisave")));
        QCOMPARE(MTestFolder::saveTemporaries(folder), QStringList());
        // A save that succeeds shows no box, clears the modified flag and changes the file's
        // bytes.
        if (saved) {
            QVERIFY(script.requests().isEmpty());
            QVERIFY(!modified);
            QVERIFY(after != before);
            return;
        }
        // A refused save shows a single critical box, leaves the document modified and leaves the
        // file unchanged.
        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest &told = script.requests().first();
        QCOMPARE(told.icon, QMessageBox::Critical);
        QCOMPARE(told.text, QStringLiteral("Cannot save file %1.").arg(path));
        QVERIFY2(told.informativeText.endsWith(QStringLiteral(": %1 is read-only.").arg(QLatin1String(kDocument))),
                 qPrintable(told.informativeText));
        QVERIFY(modified);
        QVERIFY(after == before);
    }

    // The painter may write the file but not its folder, where a save makes
    // the new file first: the box says the folder is the cause and offers
    // Save As, which saves elsewhere; the file stays byte for byte.
    void ctrlSInAFolderNotWritable_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Save as") << true;
    }

    void ctrlSInAFolderNotWritable()
    {
        QFETCH(bool, saveAs);
        // A subfolder of the child folder, so the painter may still write Save As's target beside
        // it.
        const QString locked = QStringLiteral("locked/");
        if (!MTestOrdinaryUser::isOrdinary()) {
            MTestOrdinaryUser user;
            if (!user.skipReason().isEmpty())
                QSKIP(qPrintable(user.skipReason()));
            // The superuser's folder, the painter's file in it.
            const QString folder = user.folder() + locked;
            QVERIFY(QDir().mkpath(folder));
            // The folder belongs to the superuser with mode 0755, so the painter cannot make the
            // new file in it.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
            const QString path = folder + QLatin1String(kDocument);
            // The file itself is 0640 and given to the painter, so only the folder stands in the
            // way.
            QVERIFY(makeDocument(path, 0640));
            QVERIFY(::chown(QFile::encodeName(path).constData(), user.uid(), user.gid()) == 0);
            QString output;
            QVERIFY2(user.run(QString::fromLatin1(QTest::currentTestFunction()),
                              QString::fromLatin1(QTest::currentDataTag()), output),
                     qPrintable(output));
            return;
        }
        // Only the superuser can make a folder the painter cannot write, so a run not started by
        // it skips.
        if (MTestOrdinaryUser::childFolder().isEmpty())
            QSKIP("A folder the painter may not write needs the superuser to make it.");
        const QString folder = MTestOrdinaryUser::childFolder() + locked;
        const QString path = folder + QLatin1String(kDocument);
        const QString elsewhere = MTestOrdinaryUser::childFolder() + QStringLiteral("elsewhere.kxd");
        QFile document(path);
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QByteArray before = document.readAll();
        document.close();

        std::unique_ptr<MMainWindow> window;
        openWithAStroke(path, window);
        if (QTest::currentTestFailed())
            return;
        MCanvas *canvas = window->view()->canvas();

        MTestDialogScript script;
        // The answer is the button's index in the order checked below: 0 is Save as, 1 is Cancel.
        script.answer(saveAs ? 0 : 1);
        if (saveAs)
            script.answerFile(elsewhere);
        QVERIFY(MTestMainWindow::focusView(window->view()));
        QTest::keyClick(window->view(), Qt::Key_S, Qt::ControlModifier);
        const bool modified = canvas->isModified();
        const QString fileName = canvas->fileName();
        MTestScreenshot::keep(window->grab(), QStringLiteral("folder-not-writable-%1.png").arg(saveAs));
        canvas->undoStack()->setClean();
        window.reset();

        QVERIFY(!script.requests().isEmpty());
        const MWidgetUtility::DialogRequest &told = script.requests().first();
        QCOMPARE(told.text, QStringLiteral("Cannot save file %1: the folder %2 cannot be written.")
                                .arg(path, QFileInfo(path).absolutePath()));
        QCOMPARE(told.buttons, QStringList({QStringLiteral("Save as"), QStringLiteral("Cancel")}));
        // Save as adds a second request, the file dialog answered with elsewhere.
        QCOMPARE(script.requests().size(), saveAs ? 2 : 1);
        QVERIFY(document.open(QIODevice::ReadOnly));
        QVERIFY(document.readAll() == before);
        QCOMPARE(MTestFolder::saveTemporaries(folder), QStringList());
        // After Save as the document is saved under the new name and no longer modified; after
        // Cancel it keeps its name and stays modified.
        QCOMPARE(modified, !saveAs);
        QCOMPARE(fileName, saveAs ? elsewhere : path);
        QCOMPARE(QFile::exists(elsewhere), saveAs);
    }

    // The document's folder removed while it is open: the box says the
    // folder is gone and offers Save as, which saves elsewhere; the folder
    // is not made again.
    void ctrlSInAFolderRemoved()
    {
        MTestFolder temporary;
        // The path returned by temporary.path() already ends in a separator, so docs joins it
        // directly; the document path needs its own '/'.
        const QString folder = temporary.path() + QStringLiteral("docs");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + QLatin1String(kDocument);
        const QString elsewhere = temporary.path() + QStringLiteral("elsewhere.kxd");
        QVERIFY(makeDocument(path, 0644));

        std::unique_ptr<MMainWindow> window;
        openWithAStroke(path, window);
        if (QTest::currentTestFailed())
            return;
        MCanvas *canvas = window->view()->canvas();
        // The folder goes after the document is open and before the save.
        QVERIFY(QDir(folder).removeRecursively());
        MTestDialogScript script;
        script.answer(0);
        script.answerFile(elsewhere);
        QVERIFY(MTestMainWindow::focusView(window->view()));
        QTest::keyClick(window->view(), Qt::Key_S, Qt::ControlModifier);
        const bool modified = canvas->isModified();
        const QString fileName = canvas->fileName();
        canvas->undoStack()->setClean();
        window.reset();

        QVERIFY(!script.requests().isEmpty());
        const MWidgetUtility::DialogRequest &told = script.requests().first();
        // The box names the folder exactly as it was given, without a trailing separator.
        QCOMPARE(told.text, QStringLiteral("Cannot save file %1: the folder %2 is gone.").arg(path, folder));
        QCOMPARE(told.buttons, QStringList({QStringLiteral("Save as"), QStringLiteral("Cancel")}));
        QCOMPARE(script.requests().size(), 2);
        QVERIFY(!modified);
        QCOMPARE(fileName, elsewhere);
        QVERIFY(QFileInfo(elsewhere).size() > 0);
        // Saving elsewhere must not make the removed folder again.
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The document on a file system mounted read-only: no file of its folder
    // can be written, so the box names the folder and offers Save as, as for
    // a folder whose rights refuse the save; the file stays byte for byte.
    void ctrlSOnAReadOnlyMount()
    {
        // Mounting needs the superuser, and this test has no ordinary-user run.
        if (::geteuid() != 0)
            QSKIP("A read-only mount needs the superuser to make it.");
        MTestFolder temporary;
        const QString folder = temporary.path() + QStringLiteral("mounted");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray mountPoint = QFile::encodeName(folder);
        // A 16 MB tmpfs mounted over the new folder; if mounting fails, the test skips with the
        // errno text.
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16m") != 0)
            QSKIP(qPrintable(QStringLiteral("No file system can be mounted here: %1").arg(qt_error_string(errno))));
        // Detaches the mount at every return, including one from a failed QVERIFY.
        const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
        const QString path = folder + QLatin1Char('/') + QLatin1String(kDocument);
        QVERIFY(makeDocument(path, 0644));
        // The document is written while the mount is writable; the remount then makes the file and
        // its folder read-only.
        QVERIFY(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        QFile document(path);
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QByteArray before = document.readAll();
        document.close();

        std::unique_ptr<MMainWindow> window;
        openWithAStroke(path, window);
        if (QTest::currentTestFailed())
            return;
        MCanvas *canvas = window->view()->canvas();
        MTestDialogScript script;
        // Cancel, so only the one box is recorded and the document stays modified.
        script.answer(1);
        QVERIFY(MTestMainWindow::focusView(window->view()));
        QTest::keyClick(window->view(), Qt::Key_S, Qt::ControlModifier);
        const bool modified = canvas->isModified();
        MTestScreenshot::keep(window->grab(), QStringLiteral("read-only-mount.png"));
        canvas->undoStack()->setClean();
        window.reset();

        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest &told = script.requests().first();
        QCOMPARE(told.text, QStringLiteral("Cannot save file %1: the folder %2 cannot be written.").arg(path, folder));
        QCOMPARE(told.buttons, QStringList({QStringLiteral("Save as"), QStringLiteral("Cancel")}));
        QVERIFY(modified);
        QVERIFY(document.open(QIODevice::ReadOnly));
        QVERIFY(document.readAll() == before);
    }
};

// Builds the application and runs each private slot, each data-driven one once per row.
QTEST_MAIN(TestReadOnlyDocument)
#include "tst_readonlydocument.moc"
