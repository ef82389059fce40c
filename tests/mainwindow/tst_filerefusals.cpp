#include "mcanvas.h"
#include "mdocumentfile.h"
#include "mmainwindow.h"
#include "msavefile.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestpng.h"
#include "mtestwindowrun.h"
#include "mtool.h"
#include "mtools.h"
#include "mundostack.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mwidget.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
int countLines(const QString &text)
{
    return MTestLogWatch::fileMessages().filter(text).size();
}

// The kind of node at the path, links not followed; 0 when there is none.
mode_t nodeKind(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// A character device the test may lose: a node of its own in the folder
// where the system lets it make one, else the system's null device, which
// only the superuser could replace.
QString characterDevice(const MTestFolder &folder)
{
    const QString node = folder.filePath(QStringLiteral("null-device"));
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return node;
    return ::geteuid() == 0 ? QString() : QStringLiteral("/dev/null");
}

QString fileMessage(const MTestDialogScript &script)
{
    for (const MWidgetUtility::DialogRequest &request : script.requests()) {
        if (request.kind == MWidgetUtility::MessageDialog)
            return request.text + QLatin1Char('\n') + request.informativeText;
    }
    return QString();
}
} // namespace

// Files the program cannot read are refused with the reason, in the real
// main window.
class TestFileRefusals : public QObject
{
    Q_OBJECT

private slots:
    // A name whose bytes are not UTF-8 is refused with the reason, and the
    // refusal is logged.
    void nameThatIsNotUtf8()
    {
        MTestFolder folder;
        const QByteArray bytes = QFile::encodeName(folder.path()) + QByteArray("pictur\xe9.png");
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QFile raw;
        const int descriptor = ::open(bytes.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(descriptor >= 0);
        QVERIFY(raw.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        QVERIFY(image.save(&raw, "PNG"));
        raw.close();
        const QString path = QFile::decodeName(bytes);
        MTestDialogScript script;
        script.answerFile(path).answer(QMessageBox::Ok);
        runMainWindowOnce([](MMainWindow *window) { window->findChild<QAction *>("actionFileOpen")->trigger(); });
        const QString reason = QStringLiteral("Its name holds bytes that are not UTF-8 text: rename the file to open it.");
        QCOMPARE(fileMessage(script), QStringLiteral("Cannot open file %1.\n%2").arg(path, reason));
        QCOMPARE(countLines(reason), 1);
        // A name the temporary folder cannot spell either.
        QCOMPARE(::unlink(bytes.constData()), 0);
    }

    // An image whose header claims a million pixels a side, a few bytes on
    // disk or on the clipboard, opened as a document, imported or pasted:
    // refused with its size in words before a pixel is decoded, and the
    // document stays as it was.
    void imageBeyondTheMemory_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("open") << "actionFileOpen" << "Cannot open file %1.";
        QTest::newRow("import") << "actionImport_image_file" << "The image file \"huge.png\" cannot be read.";
        QTest::newRow("paste") << "actionPaste" << "The image on the clipboard cannot be pasted.";
        QTest::newRow("paste in a new layer") << "actionPasteInNewLayer" << "The image on the clipboard cannot be pasted.";
    }

    void imageBeyondTheMemory()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        MTestFolder folder;
        const QByteArray huge = MTestPng::claiming(1000000, 1000000);
        const QString path = folder.writeFile(QStringLiteral("huge.png"), huge);
        const bool pasted = command.startsWith(QLatin1String("actionPaste"));
        MTestDialogScript script;
        if (!pasted)
            script.answerFile(path);
        script.answer(QMessageBox::Ok);
        bool enabled = false, unchanged = false;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            auto state = [canvas]() {
                return QVariantList{canvas->layers()->count(), canvas->undoStack()->count(), canvas->paper()->paintedRect(),
                                    canvas->isModified()};
            };
            const QVariantList before = state();
            const QImage pixels = MTestMainWindow::layerPixels(canvas);
            const QString title = window->windowTitle();
            QAction *action = window->findChild<QAction *>(command);
            if (pasted) {
                // As another program offers an image: encoded, in an image format.
                auto *offered = new QMimeData;
                offered->setData(QStringLiteral("image/png"), huge);
                offered->setData(QStringLiteral("application/x-qt-image"), huge);
                QGuiApplication::clipboard()->setMimeData(offered);
            }
            enabled = action && QTest::qWaitFor([action]() { return action->isEnabled(); }, 10000);
            if (!enabled)
                return;
            action->trigger();
            unchanged = state() == before && MTestMainWindow::layerPixels(canvas) == pixels
                        && window->windowTitle() == title;
        });
        QVERIFY(enabled);
        const QString refusal = QStringLiteral("The image is 1000000 x 1000000 pixels: it needs about 7629395 MB of "
                                               "memory and only ");
        QCOMPARE(script.requests().size(), pasted ? 1 : 2);
        const MWidgetUtility::DialogRequest shown = script.requests().last();
        QCOMPARE(shown.text, message.arg(path));
        QVERIFY2(shown.informativeText.contains(refusal), qPrintable(shown.informativeText));
        QCOMPARE(countLines(refusal), 1);
        QVERIFY(unchanged);
    }

    // A save onto a named pipe or a link to a device, by Save As or by Save
    // of a document whose file became one, is refused in words before
    // anything is written: the node stays, and so does the stroke, unsaved.
    // Through a link to a document, the document it names is saved.
    void saveOntoWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reason");
        QTest::newRow("save as onto a named pipe") << "pipe" << "actionFileSaveAs" << "It is a named pipe, not a file.";
        QTest::newRow("save as onto a link to a device")
            << "device link" << "actionFileSaveAs" << "It is a device, not a file.";
        QTest::newRow("save of a file now a named pipe") << "pipe" << "actionFileSave" << "It is a named pipe, not a file.";
        QTest::newRow("save as onto a link to a document") << "document link" << "actionFileSaveAs" << QString();
    }

    void saveOntoWhatIsNoFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, command);
        QFETCH(QString, reason);
        MTestFolder folder;
        QString path = folder.filePath(QStringLiteral("drawing.kxd"));
        const QString document = folder.writeFile(QStringLiteral("old.kxd"), "an older document");
        MTestDialogScript script;
        if (command == QLatin1String("actionFileSaveAs"))
            script.answerFile(path);
        script.answer(QMessageBox::Ok);
        // The window is closed on the stroke left unsaved.
        if (!reason.isEmpty())
            script.answer(1);
        bool stroked = false, modified = false, titled = false;
        QString made;
        QImage stroke, reopened;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            if (command == QLatin1String("actionFileSave") && !canvas->saveToFile(path))
                return;
            // The node takes the document's path once everything is ready.
            if (target == QLatin1String("pipe")) {
                QFile::remove(path);
                if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
                    return;
            } else {
                const QString to = target == QLatin1String("document link") ? document : characterDevice(folder);
                if (to.isEmpty() || !QFile::link(to, path))
                    return;
            }
            made = path;
            stroked = MTestMainWindow::zoomSettled(window->view())
                      && MTestMainWindow::drag(window->view(), QPointF(-60, -20), QPointF(60, 20))
                      && QTest::qWaitFor([canvas]() {
                             return MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas)) > 0;
                         }, 10000);
            stroke = MTestMainWindow::layerPixels(canvas);
            window->findChild<QAction *>(command)->trigger();
            modified = canvas->isModified();
            titled = window->windowTitle().endsWith(QStringLiteral(" - Modified"));
            if (!modified && window->openFile(path))
                reopened = MTestMainWindow::layerPixels(canvas);
        });
        QCOMPARE(made, path);
        QVERIFY(stroked);
        QCOMPARE(MTestFolder::saveTemporaries(QFileInfo(path).absolutePath()), QStringList());
        if (reason.isEmpty()) {
            // The link still names the document, which now holds the stroke.
            QCOMPARE(nodeKind(path), mode_t(S_IFLNK));
            QVERIFY(!modified && !titled);
            QVERIFY(isDocumentFile(document));
            QCOMPARE(reopened, stroke);
            return;
        }
        QCOMPARE(script.requests().size(), command == QLatin1String("actionFileSaveAs") ? 3 : 2);
        const QString refusal = QStringLiteral("Unable to write %1: %2").arg(path, reason);
        QCOMPARE(fileMessage(script), QStringLiteral("Cannot save file %1.\nSystem error: %2").arg(path, refusal));
        QVERIFY(modified && titled);
        QCOMPARE(nodeKind(target == QLatin1String("pipe") ? path : QFileInfo(path).symLinkTarget()),
                 target == QLatin1String("pipe") ? mode_t(S_IFIFO) : mode_t(S_IFCHR));
        QCOMPARE(countLines(refusal), 1);
    }

    // A picture on the clipboard that does not decode, its bytes cut short
    // after a header of any size or none at all, is refused in words by both
    // pastes as one too large is, and the document stays as it was.
    void clipboardImageThatDoesNotDecode_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("side"); // 0: no bytes at all
        QTest::newRow("paste") << "actionPaste" << 1000;
        QTest::newRow("paste, a header past the decoder's limit") << "actionPaste" << 2000000;
        QTest::newRow("paste in a new layer") << "actionPasteInNewLayer" << 1000;
        QTest::newRow("paste, empty") << "actionPaste" << 0;
        QTest::newRow("paste in a new layer, empty") << "actionPasteInNewLayer" << 0;
    }

    void clipboardImageThatDoesNotDecode()
    {
        QFETCH(QString, command);
        QFETCH(int, side);
        const QByteArray truncated = side > 0 ? MTestPng::claiming(quint32(side), quint32(side)) : QByteArray();
        MTestDialogScript script;
        script.answer(QMessageBox::Ok);
        bool enabled = false, unchanged = false;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            auto state = [canvas]() {
                return QVariantList{canvas->layers()->count(), canvas->undoStack()->count(), canvas->isModified()};
            };
            const QVariantList before = state();
            auto *offered = new QMimeData;
            offered->setData(QStringLiteral("image/png"), truncated);
            offered->setData(QStringLiteral("application/x-qt-image"), truncated);
            QGuiApplication::clipboard()->setMimeData(offered);
            QAction *action = window->findChild<QAction *>(command);
            enabled = action && QTest::qWaitFor([action]() { return action->isEnabled(); }, 10000);
            if (!enabled)
                return;
            action->trigger();
            unchanged = state() == before && window->tools()->currentToolId() != MTool::ImageTool;
        });
        QVERIFY(enabled);
        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest shown = script.requests().first();
        QCOMPARE(shown.kind, MWidgetUtility::MessageDialog);
        QCOMPARE(shown.text, QStringLiteral("The image on the clipboard cannot be pasted."));
        QVERIFY(!shown.informativeText.isEmpty());
        QCOMPARE(countLines(QStringLiteral("Clipboard image refused: %1").arg(shown.informativeText)), 1);
        QVERIFY(unchanged);
    }
};

QTEST_APPLESS_MAIN(TestFileRefusals)
#include "tst_filerefusals.moc"
