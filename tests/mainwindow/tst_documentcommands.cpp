/*
 * Drives the main window's document commands through a real OpenGL canvas under Qt Test: the save
 * question, save, save as, open, new, export, paper, print, colour history and clipboard. One
 * window is built once and kept across tests. init clears the settings, makes a fresh folder and
 * empties the clipboard, then returns the kept canvas to an unnamed new document. cleanup throws
 * the window away only when a test closed or hid it. Each test queues answers on an
 * MTestDialogScript, which also records every dialog request, and watchFileDialogs adds an
 * observer that notes what each file dialog showed. Results are checked against files on disk, the
 * canvas's new and modified flags, its file name, the window title, the recent files and the layer
 * pixels read back by layerImages.
 */
#include "dexport.h"
#include "dpaper.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mfolders.h"
#include "mlogger.h"
#include "mmainwindow.h"
#include "mtestlibraries.h"
#include "mopengl.h"
#include "mrecentfiles.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtestundostep.h"
#include "mtexturelayer.h"
#include "mundostack.h"
#include "mutility.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace MTestCanvas;

namespace {
// Every test's fresh document is W by H, because init stores these as the default size. Pixel
// positions below are derived from them: for example, the red block painted by paintTwoLayers
// covers W / 3 = 100 columns and all 200 rows.
constexpr int W = 300;
constexpr int H = 200;
// Both colours are fully opaque, so premultiplying leaves their channels unchanged and pixels read
// back from the layers compare exactly with these values.
const QRgb red = qRgba(200, 20, 20, 255);
const QRgb blue = qRgba(20, 30, 210, 255);

// What a file dialog showed when it was asked, read while it still existed.
struct FileDialogView
{
    // The dialog's window title.
    QString title;
    // The canonical folder with a trailing slash, built the same way as the expected values it is
    // compared with.
    QString folder;
    // Only the file-name part of the first selected file; it is empty when nothing is selected.
    QString fileName;
    QString defaultSuffix;
    QStringList filters;
    // True when the dialog was in save mode rather than open mode.
    bool save = false;
    // True unless the dialog had DontConfirmOverwrite set.
    bool confirmOverwrite = false;
    // True when any override cursor was active as the dialog was shown; the save tests require
    // this to be false.
    bool busy = false;
};

// Steps are stored as plain ints in QList<int> data columns, so only stepOf and the data rows need
// to agree on these values.
enum Step { Choice, File, Message };

// Maps one recorded request onto a Step. Any request that is neither a file dialog nor a choice
// dialog counts as a Message.
Step stepOf(const MWidgetUtility::DialogRequest &request)
{
    if (request.kind == MWidgetUtility::FileDialog)
        return File;
    return request.kind == MWidgetUtility::ChoiceDialog ? Choice : Message;
}
} // namespace

// This lets QList<int> serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<int>)

class TestDocumentCommands : public QObject
{
    Q_OBJECT

private:
    // The single window shared by the tests. It is reset when a test needs a freshly built window,
    // or when cleanup finds it closed.
    std::unique_ptr<MMainWindow> window;
    // A fresh folder is made for every test in init and dropped in cleanup, so files never carry
    // over from one test to the next.
    std::unique_ptr<MTestFolder> folder;
    // Filled by the observer that watchFileDialogs installs, and emptied each time that observer
    // is installed.
    QList<FileDialogView> fileDialogs;

    // Goes through window, so it may only be called while a window exists.
    MCanvas *canvas() const { return window->view()->canvas(); }

    // Looks up a window child by object name and type. The result is null when no child of that
    // type has that name.
    template <class T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }

    // Waits until the window is exposed and the canvas reports GL ready, then makes the canvas
    // context current. The tile painting and read-back that follow depend on that context being
    // current.
    void makeWindow()
    {
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(canvas()->isGlReady());
        QVERIFY(canvas()->makeCurrent());
    }

    // Red over the left third of the first layer, blue over a corner of a
    // second one: two layers whose order and content a reload must keep.
    void paintTwoLayers()
    {
        // The GL context is made current here as well, because the helper is also called right
        // after a window has been rebuilt.
        MCanvas *c = canvas();
        QVERIFY(c->makeCurrent());
        // Rectangles are placed from the painted rectangle's corners. The blue one starts at
        // right() - 49 with a width of 50; since QRect::right() is left + width - 1, it ends
        // exactly on the last column. With the paper at x 0, it spans x 250 to 299.
        const QRect area = c->paper()->paintedRect().toRect();
        paintRect(c->layers()->at(0), QRect(area.left(), area.top(), W / 3, H), red);
        // appendLayer is the one edit here that goes through the undo stack; the count check
        // confirms that the second row exists before it is painted.
        c->layerEdits()->appendLayer();
        QCOMPARE(c->layers()->count(), 2);
        paintRect(c->layers()->at(1), QRect(area.right() - 49, area.bottom() - 39, 50, 40), blue);
        // Painted straight into the tiles: only the added layer made a step.
        c->undoStack()->clear();
    }

    // Returns one image per layer row, in row order, each cut to the painted rectangle. Comparing
    // two of these lists therefore checks both the layer order and the content, in paper
    // coordinates.
    QList<QImage> layerImages() const
    {
        QList<QImage> images;
        canvas()->makeCurrent();
        for (int row = 0; row < canvas()->layers()->count(); ++row)
            images.append(layerImage(canvas()->layers()->at(row), canvas()->paper()->paintedRect().toRect()));
        return images;
    }

    // Pushes a dummy undo step. The tests rely on this single push to make the canvas report
    // itself as modified.
    void modify() { canvas()->undoStack()->push(new MTestUndoStep); }

    // A script that also notes what each file dialog showed.
    void watchFileDialogs(MTestDialogScript &script)
    {
        fileDialogs.clear();
        // The observer runs while the dialog still exists, so its state can be read here but not
        // after it returns.
        script.observe([this](const MWidgetUtility::DialogRequest &request) {
            if (request.kind != MWidgetUtility::FileDialog || !request.fileDialog)
                return;
            QFileDialog *dialog = request.fileDialog;
            FileDialogView view;
            view.title = dialog->windowTitle();
            // Both this path and the expected paths are canonicalised, so a folder reached through
            // a symbolic link still compares equal.
            view.folder = QDir(dialog->directory()).canonicalPath() + QLatin1Char('/');
            view.fileName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            view.defaultSuffix = dialog->defaultSuffix();
            view.filters = dialog->nameFilters();
            view.save = dialog->acceptMode() == QFileDialog::AcceptSave;
            // The option is inverted here: a dialog without DontConfirmOverwrite will ask before
            // it overwrites a file.
            view.confirmOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            // Catches a save dialog that was opened while a busy cursor was still set by the
            // command that led to it.
            view.busy = QApplication::overrideCursor() != nullptr;
            fileDialogs.append(view);
        });
    }

    // A saved two-layer document in the folder, and its layers' pixels.
    QString savedDocument(const QString &name, QList<QImage> *images = nullptr)
    {
        paintTwoLayers();
        const QString path = folder->filePath(name);
        if (!canvas()->saveToFile(path))
            return QString();
        if (images)
            *images = layerImages();
        return path;
    }

    QString title() const { return window->windowTitle(); }

public:
    // QTEST_MAIN calls initMain before it builds the QApplication, so the shared GL contexts are
    // prepared before any window exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        // OpenGL is initialised once for the whole run; every test depends on it.
        QVERIFY(MOpenGL::instance()->initialize());
    }

    void init()
    {
        MSettings *settings = MSettings::instance();
        // Clearing the settings empties the recent files and the last folder, so each test starts
        // with both unset.
        settings->clear();
        settings->set_textDuration(0);
        settings->set_defaultWidth(W);
        settings->set_defaultHeight(H);
        folder.reset(new MTestFolder);
        QVERIFY(folder->isValid());
        // An empty clipboard keeps one test's copied image from enabling paste in the next.
        QGuiApplication::clipboard()->clear();
        // Building a window takes a second; a test starts from a fresh
        // document in the window the last one left open.
        if (!window) {
            makeWindow();
            return;
        }
        // Reusing the window means repeating by hand what a fresh window starts with: an empty
        // canvas with no name, marked new, and a title to match.
        MCanvas *c = canvas();
        QVERIFY(c->makeCurrent());
        c->reset();
        c->setIsNew(true);
        c->setFileName(QString());
        window->updateWindowTitle();
    }

    void cleanup()
    {
        // A test that closed the window leaves it hidden, so it is destroyed and the next init
        // builds a new one. A visible window only loses its undo steps, so the next document does
        // not inherit them.
        if (window && window->isVisible())
            canvas()->undoStack()->clear();
        else
            window.reset();
        // Dropping the folder object here pairs with init, which makes a new one for every test.
        folder.reset();
    }

    void cleanupTestCase() { window.reset(); }

    // ------------------------------------------------------------ the save question

    void saveQuestion_data()
    {
        // Whether a dummy step is pushed before the question.
        QTest::addColumn<bool>("modified");
        // Whether the document was saved under a name before the question.
        QTest::addColumn<bool>("named");
        // The index of the button that answers the question, matching the list checked below: 0
        // Save, 1 Don't save, 2 Cancel; -1 closes the question without a choice.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveTo");          // the file chosen in the save dialog; empty: cancelled
        QTest::addColumn<QList<int>>("steps");        // the dialogs asked, in order
        // The expected result of maybeSave: whether the caller may go on.
        QTest::addColumn<bool>("goOn");
        // Whether the target file exists afterwards.
        QTest::addColumn<bool>("written");

        const QList<int> question{Choice};
        const QList<int> questionAndFile{Choice, File};
        // Without a modification, maybeSave goes on without showing anything, so the step list is
        // empty.
        QTest::newRow("unmodified: no question") << false << false << 0 << "" << QList<int>() << true << false;
        QTest::newRow("save: new document asks for a name") << true << false << 0 << "picture.kxd" << questionAndFile
                                                           << true << true;
        // A named document is saved again to its own path without any file dialog.
        QTest::newRow("save: named document is written at once") << true << true << 0 << "" << question << true << true;
        // An empty saveTo queues no file, so the save dialog is cancelled and the caller is told
        // to stop.
        QTest::newRow("save: name dialog cancelled") << true << false << 0 << "" << questionAndFile << false << false;
        // A folder gone offers another: that question cancelled, nothing is written.
        QTest::newRow("save: the folder is gone") << true << false << 0 << "no/such/folder/picture.kxd"
                                                  << QList<int>{Choice, File, Choice} << false << false;
        // Don't save lets the caller go on, and nothing is written.
        QTest::newRow("don't save") << true << false << 1 << "" << question << true << false;
        QTest::newRow("cancel") << true << false << 2 << "" << question << false << false;
        QTest::newRow("closed without an answer") << true << false << -1 << "" << question << false << false;
        QTest::newRow("closed without an answer, named") << true << true << -1 << "" << question << false << false;
    }

    void saveQuestion()
    {
        QFETCH(bool, modified);
        QFETCH(bool, named);
        QFETCH(int, answer);
        QFETCH(QString, saveTo);
        QFETCH(QList<int>, steps);
        QFETCH(bool, goOn);
        QFETCH(bool, written);

        // The named document is saved and its file then deleted, so whether that file exists
        // afterwards shows whether maybeSave wrote it again.
        paintTwoLayers();
        const QString namedPath = folder->filePath(QStringLiteral("named.kxd"));
        if (named) {
            QVERIFY(canvas()->saveToFile(namedPath));
            QFile::remove(namedPath);
        }
        if (modified)
            modify();
        // The name before the question, to check that it stays the same when nothing is written.
        const QString fileName = canvas()->fileName();
        const QString chosen = saveTo.isEmpty() ? QString() : folder->filePath(saveTo);
        // A named document is written back to its own path; a new one goes wherever the file
        // dialog chose.
        const QString target = named ? namedPath : chosen;

        MTestDialogScript script;
        watchFileDialogs(script);
        // The scripted answer goes to the question; a file, when one is given, is queued for the
        // save dialog that may follow.
        script.answer(answer);
        if (!chosen.isEmpty())
            script.answerFile(chosen);
        QCOMPARE(window->maybeSave(), goOn);

        QList<int> asked;
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            asked.append(stepOf(request));
        // Comparing whole lists checks both which dialogs appeared and in what order.
        QCOMPARE(asked, steps);
        if (!steps.isEmpty()) {
            const MWidgetUtility::DialogRequest &question = script.requests().first();
            // The question names the document it is about.
            QCOMPARE(question.text, QString("\"%1\" has changes that are not saved.").arg(named ? "named" : "new-document"));
            QCOMPARE(question.informativeText, QString("Do you want to save modifications?"));
            QCOMPARE(question.buttons, QStringList({"Save", "Don't save", "Cancel"}));
        }
        for (const FileDialogView &view : qAsConst(fileDialogs))
            QVERIFY2(!view.busy, "the save dialog was shown under the busy cursor");

        // For a new document with no chosen file, target is empty, and QFileInfo::exists on an
        // empty path is false, which matches rows that write nothing.
        QCOMPARE(QFileInfo::exists(target), written);
        // Whatever was not written stays modified, so a later close asks again.
        QCOMPARE(canvas()->isModified(), modified && !written);
        // A successful save renames the document after the written file; otherwise the name
        // captured before the question must be unchanged.
        QCOMPARE(canvas()->fileName(), written ? target : fileName);
        if (steps.contains(Message)) {
            const MWidgetUtility::DialogRequest &message = script.requests().last();
            QCOMPARE(message.icon, QMessageBox::Critical);
            QCOMPARE(message.text, QString("Cannot save file %1.").arg(chosen));
            QVERIFY2(message.informativeText.contains(chosen), qPrintable(message.informativeText));
            QVERIFY(canvas()->isNew());
            QVERIFY(!MSettings::instance()->recentFiles().contains(chosen));
        }
    }

    void saveOfANamedDocumentThatFailsIsShown()
    {
        // The document gets a name first, so save writes straight to that path without asking for
        // a file.
        const QString path = savedDocument(QStringLiteral("kept.kxd"));
        QVERIFY(!path.isEmpty());
        modify();
        // A folder where the file was: the document cannot be written there.
        QVERIFY(QFile::remove(path));
        // A directory now sits at the document's path, so writing the file there fails.
        QVERIFY(QDir().mkpath(path));
        MTestDialogScript script;
        // A failed save reports Cancel and shows only the error message; the document stays
        // modified.
        QCOMPARE(window->save(), int(QMessageBox::Cancel));
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().icon, QMessageBox::Critical);
        QVERIFY(!script.requests().first().informativeText.isEmpty());
        QVERIFY(canvas()->isModified());
    }

    // Save on a new document must fall through to save as, ask for a file through exactly one
    // dialog, and leave no busy cursor behind.
    void saveCommandOnANewDocumentGoesThroughSaveAs()
    {
        paintTwoLayers();
        modify();
        MTestDialogScript script;
        watchFileDialogs(script);
        const QString path = folder->filePath(QStringLiteral("first.kxd"));
        script.answerFile(path);
        child<QAction>("actionFileSave")->trigger();
        QCOMPARE(fileDialogs.size(), 1);
        QVERIFY(!fileDialogs.first().busy);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(!canvas()->isNew());
        QVERIFY(!canvas()->isModified());
        // The title is the product name followed by the document's base name, without its suffix.
        QCOMPARE(title(), QString("KalmiDraw - first"));

        // Saved once, the next save writes without asking, and the title
        // loses its mark.
        modify();
        // The title is refreshed by hand after the dummy push, before it is compared.
        window->updateWindowTitle();
        QCOMPARE(title(), QString("KalmiDraw - first - Modified"));
        child<QAction>("actionFileSave")->trigger();
        // Still only the first file dialog: the second save asked nothing.
        QCOMPARE(script.requests().size(), 1);
        QVERIFY(!canvas()->isModified());
        QCOMPARE(title(), QString("KalmiDraw - first"));
    }

    // ------------------------------------------------------------ save as

    void saveAsProposal_data()
    {
        // Whether the document is saved into its own folder before save as.
        QTest::addColumn<bool>("named");
        // Whether a last-used folder is stored in the settings.
        QTest::addColumn<bool>("lastFolderSet");
        QTest::newRow("new document, last folder") << false << true;
        QTest::newRow("new document, no last folder") << false << false;
        QTest::newRow("named document") << true << true;
    }

    // Checks where save as proposes to save. A named document's own folder and name come first;
    // otherwise the last folder from the settings is used; failing that, the user's documents
    // folder with "new-document.kxd". Two separate folders are used so that the named row shows
    // its own folder beating a set last folder.
    void saveAsProposal()
    {
        QFETCH(bool, named);
        QFETCH(bool, lastFolderSet);
        MTestFolder last, elsewhere;
        paintTwoLayers();
        QString expectedFolder = QDir(MFolders::userDocumentsPath()).canonicalPath() + QLatin1Char('/');
        QString expectedName = QStringLiteral("new-document.kxd");
        if (lastFolderSet) {
            MSettings::instance()->set_lastFilesDir(last.path());
            expectedFolder = QDir(last.path()).canonicalPath() + QLatin1Char('/');
        }
        if (named) {
            QVERIFY(canvas()->saveToFile(elsewhere.filePath(QStringLiteral("sketch.kxd"))));
            expectedFolder = QDir(elsewhere.path()).canonicalPath() + QLatin1Char('/');
            expectedName = QStringLiteral("sketch.kxd");
        }
        MTestDialogScript script;
        watchFileDialogs(script);
        const QString chosen = folder->filePath(QStringLiteral("chosen.kxd"));
        script.answerFile(chosen);
        // saveAs reports Ok once the chosen file has been written.
        QCOMPARE(window->saveAs(), int(QMessageBox::Ok));

        QCOMPARE(fileDialogs.size(), 1);
        const FileDialogView view = fileDialogs.first();
        QCOMPARE(view.folder, expectedFolder);
        QCOMPARE(view.fileName, expectedName);
        QCOMPARE(view.title, QString("KalmiDraw files"));
        QCOMPARE(view.defaultSuffix, QString("kxd"));
        QCOMPARE(view.filters, MUtility::documentFileFilters());
        QVERIFY(view.save);
        QVERIFY(view.confirmOverwrite);

        QVERIFY(QFileInfo::exists(chosen));
        QCOMPARE(canvas()->fileName(), chosen);
        // A successful save as stores the chosen file's folder as the last folder and puts the
        // file at the front of the recent files.
        QCOMPARE(MSettings::instance()->lastFilesDir(), MUtility::fileDirectory(chosen));
        QCOMPARE(MSettings::instance()->recentFiles().value(0), chosen);
        QCOMPARE(title(), QString("KalmiDraw - chosen"));
    }

    // With no file queued, the script's save dialog returns nothing, and saveAs reports Cancel.
    void saveAsCancelledChangesNothing()
    {
        paintTwoLayers();
        modify();
        MSettings::instance()->set_lastFilesDir(folder->path());
        MTestDialogScript script;
        QCOMPARE(window->saveAs(), int(QMessageBox::Cancel));
        QCOMPARE(script.requests().size(), 1);
        QVERIFY(canvas()->isNew());
        QVERIFY(canvas()->isModified());
        // No file was written, and the recent list is still empty from init.
        QVERIFY(QDir(folder->path()).entryList(QDir::Files).isEmpty());
        QVERIFY(MSettings::instance()->recentFiles().isEmpty());
    }

    // ------------------------------------------------------------ open

    void openMissingFile()
    {
        // The document is modified first, to show that a missing file is refused before any save
        // question: the only request is the error message.
        modify();
        const QString missing = folder->filePath(QStringLiteral("gone.kxd"));
        MTestDialogScript script;
        QVERIFY(!window->openFile(missing));
        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest message = script.requests().first();
        QCOMPARE(message.icon, QMessageBox::Critical);
        QCOMPARE(message.title, QString("Open file"));
        QCOMPARE(message.text, QString("Cannot open file %1.").arg(missing));
        // Nothing was asked about the modified document: nothing changes.
        QVERIFY(canvas()->isModified());
        QVERIFY(MSettings::instance()->recentFiles().isEmpty());
    }

    // The document suffix is matched without regard to case.
    void openDocumentBySuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << "drawing.kxd";
        QTest::newRow("upper case") << "drawing.KXD";
        QTest::newRow("mixed case") << "drawing.Kxd";
    }

    void openDocumentBySuffix()
    {
        QFETCH(QString, name);
        QList<QImage> expected;
        const QString path = savedDocument(name, &expected);
        QVERIFY(!path.isEmpty());
        // The document is opened in a freshly built window holding one layer, so the two layers
        // seen afterwards can only have come from the file.
        window.reset();
        makeWindow();
        QCOMPARE(canvas()->layers()->count(), 1);

        MTestDialogScript script;
        QVERIFY(window->openFile(path));
        // The fresh window is unmodified, so opening asks nothing.
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(canvas()->layers()->count(), 2);
        QCOMPARE(layerImages(), expected);
        QCOMPARE(canvas()->fileName(), path);
        QVERIFY(!canvas()->isNew());
        QVERIFY(!canvas()->isModified());
        QCOMPARE(title(), QString("KalmiDraw - drawing"));
        // Exactly one recent entry, because init cleared the settings.
        QCOMPARE(MSettings::instance()->recentFiles(), QStringList{path});
    }

    void openImageAsOneLayer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "photo.png" << QByteArray("PNG");
        QTest::newRow("upper-case PNG") << "photo.PNG" << QByteArray("PNG");
        QTest::newRow("bmp") << "photo.bmp" << QByteArray("BMP");
    }

    void openImageAsOneLayer()
    {
        // The image is 120 by 70 and opaque green, with a 30 by 20 red block in its top-left
        // corner. The painted rectangle must take the image's size, and the single layer must
        // match the image pixel for pixel.
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QImage image(120, 70, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(30, 140, 60, 255));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                image.setPixel(x, y, red);
        const QString path = folder->filePath(name);
        QVERIFY(image.save(path, format.constData()));
        // Two layers exist beforehand, so a count of one afterwards shows that the old layers were
        // replaced.
        paintTwoLayers();

        QVERIFY(window->openFile(path));
        QCOMPARE(canvas()->layers()->count(), 1);
        QCOMPARE(canvas()->paper()->paintedRect().size(), QSizeF(120, 70));
        // The layer is converted to the same format as the source before the comparison. Every
        // pixel is opaque, so premultiplying changes no value.
        const QImage layer = layerImages().first().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(layer, image);
        // An image is a new document: saving it asks for a document name.
        QVERIFY(canvas()->isNew());
        QVERIFY(!canvas()->isModified());
        QCOMPARE(MSettings::instance()->recentFiles(), QStringList{path});
    }

    void samplePictureOpensAsAnImage()
    {
        // The same resource image that the action loads, read here to learn its size.
        const QImage sample(QStringLiteral(":/icons/shader.jpg"));
        QVERIFY(!sample.isNull());
        paintTwoLayers();
        child<QAction>("actionOpen_default_thumbnail")->trigger();
        QCOMPARE(canvas()->layers()->count(), 1);
        QCOMPARE(canvas()->paper()->paintedRect().size(), QSizeF(sample.size()));
        QVERIFY(canvas()->isNew());
    }

    // A file that cannot be read leaves the document, its name, the title
    // and the recent files as they were, whatever was answered before, and
    // the painter is told why.
    void failedLoadChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // empty: a truncated saved document
        // When true, a dummy step is pushed and Don't save answers the question, so two requests
        // come before the failure.
        QTest::addColumn<bool>("modified");
        // Only a prefix of the informative text is checked, so the details after it may vary.
        QTest::addColumn<QString>("reason");
        const QString format = QStringLiteral("System error: Invalid canvas file format.");
        QTest::newRow("not a document") << "junk.kxd" << QByteArray("not a document at all") << false << format;
        // A single space, because an empty content marks the cut-short case.
        QTest::newRow("empty document file") << "empty.kxd" << QByteArray(" ") << false << format;
        const QString cut = QStringLiteral("System error: The file is cut short: it ends before the data it announces "
                                           "(Error during readRawData).");
        QTest::newRow("document cut short") << "cut.kxd" << QByteArray() << false << cut;
        QTest::newRow("document cut short, after don't save") << "cut.kxd" << QByteArray() << true << cut;
        // Image files with unreadable content fail through the image reader, whose message starts
        // with this prefix.
        QTest::newRow("not an image") << "junk.png" << QByteArray("\x89PNG but nothing more") << false
                                      << "System error: Unable to read ";
        QTest::newRow("not an image, after don't save") << "junk.jpg" << QByteArray("JFIF?") << true
                                                        << "System error: Unable to read ";
    }

    void failedLoadChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, modified);
        QFETCH(QString, reason);

        QString path;
        // Cut-short case: a full document is saved and only the first half of its bytes is written
        // under the test's name. For a file of N bytes this keeps N / 2 bytes, with integer
        // division. The window is then rebuilt.
        if (content.isEmpty()) {
            const QString full = savedDocument(QStringLiteral("full.kxd"));
            QVERIFY(!full.isEmpty());
            QFile file(full);
            QVERIFY(file.open(QIODevice::ReadOnly));
            path = folder->writeFile(name, file.readAll().left(int(file.size() / 2)));
            window.reset();
            makeWindow();
        } else {
            path = folder->writeFile(name, content);
        }
        // The current document is saved and registered as the window's current file, so its name,
        // the title and the recent list have known values to compare after the failed open.
        const QString current = savedDocument(QStringLiteral("current.kxd"));
        QVERIFY(!current.isEmpty());
        window->recentFiles()->setCurrentFile(current);
        window->updateWindowTitle();
        if (modified)
            modify();
        const QList<QImage> before = layerImages();
        const QString titleBefore = title();
        const QStringList recentBefore = MSettings::instance()->recentFiles();
        const int undoSteps = canvas()->undoStack()->count();

        MTestDialogScript script;
        // Answer 1 is Don't save. It is used only when the document is modified; otherwise no
        // question is asked and the answer is left over.
        script.answer(1);
        QVERIFY(!window->openFile(path));
        // The error message is always the last request, whether or not a save question came first.
        QCOMPARE(script.requests().size(), modified ? 2 : 1);
        const MWidgetUtility::DialogRequest message = script.requests().last();
        QCOMPARE(message.icon, QMessageBox::Critical);
        QCOMPARE(message.title, QString("Open file"));
        QCOMPARE(message.text, QString("Cannot open file %1.").arg(path));
        QVERIFY2(message.informativeText.startsWith(reason), qPrintable(message.informativeText));
        QCOMPARE(layerImages(), before);
        QCOMPARE(canvas()->fileName(), current);
        QVERIFY(!canvas()->isNew());
        QCOMPARE(canvas()->isModified(), modified);
        // The undo count must not change, so a modified document keeps its dummy step.
        QCOMPARE(canvas()->undoStack()->count(), undoSteps);
        QCOMPARE(title(), titleBefore);
        QCOMPARE(MSettings::instance()->recentFiles(), recentBefore);
    }

    // A document claiming 50,000,000 layers, behind which lie 2 GiB of
    // nothing (a sparse file), opened as a painter opens one: refused with
    // the reason, the open document kept as it was.
    void documentClaimingMillionsOfLayers()
    {
        // The open document is saved and made current, giving the name, title and pixels that the
        // refused open must leave alone.
        const QString current = savedDocument(QStringLiteral("current.kxd"));
        QVERIFY(!current.isEmpty());
        window->recentFiles()->setCurrentFile(current);
        window->updateWindowTitle();
        const QList<QImage> before = layerImages();
        const QString titleBefore = title();
        const QString path = folder->filePath(QStringLiteral("millions.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/refused-layer-count-50000000.kxd"), path));
        {
            QFile sparse(path);
            // The copied file is 122 bytes. Resizing it to 2 << 30 = 2147483648 bytes extends it
            // with zeros, so the body that the header announces seems to be there. The scope
            // closes the QFile before the window opens the path.
            QCOMPARE(sparse.size(), qint64(122));
            QVERIFY(sparse.resize(qint64(2) << 30));
        }
        QVERIFY(MTestMainWindow::focusView(window->view()));

        MTestDialogScript script;
        // Answers are taken in order: first the file for the open dialog, then Ok for the error
        // message. The document is unmodified, so no save question comes before them.
        script.answerFile(path).answer(QMessageBox::Ok);
        // Message requests are rebuilt as a real QMessageBox, which is then drawn centred over a
        // grab of the window. Subtracting the box's centre from the shot's centre gives the
        // top-left corner that lines the two centres up.
        script.observe([this](const MWidgetUtility::DialogRequest &request) {
            if (request.kind != MWidgetUtility::MessageDialog)
                return;
            // The message as the painter sees it, over the kept document.
            QMessageBox box(request.icon, request.title, request.text, QMessageBox::Ok, window.get());
            box.setInformativeText(request.informativeText);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QPixmap shot = window->grab();
            QPainter painter(&shot);
            painter.drawPixmap(shot.rect().center() - box.rect().center(), box.grab());
            painter.end();
            MTestScreenshot::keep(shot, QStringLiteral("open-refused-millions-of-layers.png"));
        });
        child<QAction>("actionFileOpen")->trigger();
        QCOMPARE(script.requests().size(), 2);
        const MWidgetUtility::DialogRequest message = script.requests().last();
        QCOMPARE(message.icon, QMessageBox::Critical);
        QCOMPARE(message.text, QString("Cannot open file %1.").arg(path));
        // The whole informative text is checked: the header is refused for its layer count against
        // the stated limit of 10000.
        QCOMPARE(message.informativeText,
                 QString("System error: Invalid canvas header: 50000000 layers, more than the 10000 a document can "
                         "have."));
        QCOMPARE(layerImages(), before);
        QCOMPARE(canvas()->fileName(), current);
        QCOMPARE(title(), titleBefore);
        QFile::remove(path);
    }

    void openCommand()
    {
        QList<QImage> expected;
        // The document is saved, and the window is then rebuilt and modified, so opening must
        // first ask the save question.
        const QString path = savedDocument(QStringLiteral("other.kxd"), &expected);
        QVERIFY(!path.isEmpty());
        window.reset();
        makeWindow();
        modify();
        MSettings::instance()->set_lastFilesDir(folder->path());

        // "Don't save": the document is still modified, but the question is
        // not asked again when the chosen file is read.
        MTestDialogScript script;
        watchFileDialogs(script);
        // Answer 1 (Don't save) goes to the question and the path to the file dialog that follows.
        script.answer(1).answerFile(path);
        child<QAction>("actionFileOpen")->trigger();
        QList<int> asked;
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            asked.append(stepOf(request));
        QCOMPARE(asked, QList<int>({Choice, File}));
        const FileDialogView view = fileDialogs.first();
        QCOMPARE(view.title, QString("Open file"));
        QVERIFY(!view.save);
        // The open dialog starts in the stored last folder and offers the document filters
        // followed by the image filters.
        QCOMPARE(view.folder, QDir(folder->path()).canonicalPath() + QLatin1Char('/'));
        QCOMPARE(view.defaultSuffix, QString("kxd"));
        QCOMPARE(view.filters, MUtility::documentFileFilters() + MUtility::imageFileFilter(false));

        QCOMPARE(layerImages(), expected);
        QCOMPARE(canvas()->fileName(), path);
        // Opening through the command stores the opened file's folder as the last folder.
        QCOMPARE(MSettings::instance()->lastFilesDir(), MUtility::fileDirectory(path));
    }

    void openCommandCancelled_data()
    {
        // Answers are queued in order. A -2 queues a plain answer of 0 where the file dialog
        // comes, and the test expects that dialog to end without a file.
        QTest::addColumn<QList<int>>("answers");   // -2 stands for cancelling the file dialog
        QTest::addColumn<int>("questions");
        QTest::newRow("cancel at the question") << QList<int>{2} << 1;
        QTest::newRow("file dialog cancelled") << QList<int>{1, -2} << 2;
        // Save on a new document opens a save-as dialog. Cancelling it stops the open, so the open
        // dialog never appears.
        QTest::newRow("save chosen, its file dialog cancelled") << QList<int>{0, -2} << 2;
    }

    void openCommandCancelled()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        // The file to be opened exists, so the rows differ only in where the sequence is
        // cancelled.
        const QString path = savedDocument(QStringLiteral("other.kxd"));
        window.reset();
        makeWindow();
        modify();
        const QString lastFolder = MSettings::instance()->lastFilesDir();
        MTestDialogScript script;
        for (int i = 0; i < answers.size(); ++i) {
            if (answers.at(i) == -2)
                script.answer(0);
            else if (i == 1)
                script.answerFile(path);
            else
                script.answer(answers.at(i));
        }
        child<QAction>("actionFileOpen")->trigger();
        QCOMPARE(script.requests().size(), questions);
        // After any of these cancellations the window still holds the modified new one-layer
        // document, and the last folder has not moved.
        QVERIFY(canvas()->isModified());
        QVERIFY(canvas()->isNew());
        QCOMPARE(canvas()->layers()->count(), 1);
        QCOMPARE(MSettings::instance()->lastFilesDir(), lastFolder);
    }

    // ------------------------------------------------------------ save, close, reopen

    void saveCloseAndReopenFromTheRecentFiles()
    {
        paintTwoLayers();
        // Row 0 is made current before saving, yet after reopening row 1 is current. The reload
        // does not bring back the row that was selected.
        canvas()->layers()->setCurrentRow(0);
        modify();
        const QList<QImage> painted = layerImages();
        const QString path = folder->filePath(QStringLiteral("round trip.kxd"));
        {
            MTestDialogScript script;
            script.answerFile(path);
            child<QAction>("actionFileSave")->trigger();
            QVERIFY(QFileInfo::exists(path));
            // The save kept the history: the step still undoes, and the
            // title's mark follows the saved state.
            QCOMPARE(title(), QString("KalmiDraw - round trip"));
            // Only the dummy step is on the stack, since paintTwoLayers cleared the rest.
            QCOMPARE(canvas()->undoStack()->count(), 1);
            child<QAction>("actionUndo")->trigger();
            QCOMPARE(title(), QString("KalmiDraw - round trip - Modified"));
            child<QAction>("actionRedo")->trigger();
            QCOMPARE(title(), QString("KalmiDraw - round trip"));
            // Redo returned the document to its saved state, so closing asks nothing: the only
            // request is still the save dialog.
            QVERIFY(window->close());
            QCOMPARE(script.requests().size(), 1);
        }
        // Destroying the closed window lets the new one read the recent list from the settings.
        window.reset();

        makeWindow();
        QCOMPARE(canvas()->layers()->count(), 1);
        QMenu *recent = child<QMenu>("menuRecentFiles");
        QVERIFY(recent);
        QAction *entry = recent->actions().value(0);
        QVERIFY(entry && entry->isVisible());
        // Entries are numbered with a mnemonic ampersand and show the file name with its suffix.
        QCOMPARE(entry->text(), QString("&1 round trip.kxd"));
        entry->trigger();
        QCOMPARE(canvas()->fileName(), path);
        QCOMPARE(layerImages(), painted);
        QCOMPARE(canvas()->layers()->currentRow(), 1);
        QCOMPARE(title(), QString("KalmiDraw - round trip"));
    }

    // ------------------------------------------------------------ new

    void newDocument_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("don't save") << 1 << true;
        QTest::newRow("cancel") << 2 << false;
        QTest::newRow("closed without an answer") << -1 << false;
    }

    void newDocument()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        const QString path = savedDocument(QStringLiteral("old.kxd"));
        modify();
        // 640 by 480 differs from W by H, so the paper size tells whether the new document
        // replaced the old one.
        MSettings::instance()->set_defaultWidth(640);
        MSettings::instance()->set_defaultHeight(480);
        MTestDialogScript script;
        script.answer(answer);
        // The new-document dialog opens only once the old document may go.
        auto asked = std::make_shared<bool>(false);
        MTestModalDriver::onNextDialog("DNewDocument", [asked](QDialog *dialog) {
            *asked = true;
            dialog->findChild<QSpinBox *>(QStringLiteral("sbWidth"))->setValue(640);
            dialog->findChild<QSpinBox *>(QStringLiteral("sbHeight"))->setValue(480);
            dialog->findChild<QPushButton *>(QStringLiteral("btnCreate"))->click();
        });
        child<QAction>("actionFileNew")->trigger();
        QCOMPARE(*asked, replaced);
        // Exactly one request, the save question, whatever the answer.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(canvas()->layers()->count(), replaced ? 1 : 2);
        QCOMPARE(canvas()->isNew(), replaced);
        QCOMPARE(canvas()->fileName(), replaced ? QString() : path);
        QCOMPARE(canvas()->isModified(), !replaced);
        QCOMPARE(canvas()->paper()->paintedRect().size(), replaced ? QSizeF(640, 480) : QSizeF(W, H));
        if (replaced) {
            QCOMPARE(title(), QString("KalmiDraw - new-document"));
            // A fresh layer reads back either as null or with only grey pixels, such as
            // transparent black.
            QVERIFY(layerImages().first().isNull() || layerImages().first().allGray());
        }
    }

    // ------------------------------------------------------------ export

    void exportCommandRunsTheDialogOverTheDocument()
    {
        paintTwoLayers();
        int width = 0, height = 0;
        // A zero-delay timer runs once the modal dialog's event loop is turning. It reads the size
        // the dialog proposes and rejects it, so the export writes nothing. If no export dialog is
        // active, the sizes stay 0 and the comparisons fail.
        QTimer::singleShot(0, window.get(), [&]() {
            auto *dialog = qobject_cast<DExport *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            width = dialog->findChild<QSpinBox *>(QStringLiteral("widthSpinBox"))->value();
            height = dialog->findChild<QSpinBox *>(QStringLiteral("heightSpinBox"))->value();
            dialog->reject();
        });
        child<QAction>("actionExportAsImage")->trigger();
        QCOMPARE(width, W);
        QCOMPARE(height, H);
    }

    // ------------------------------------------------------------ paper

    // The paper dialog asks for the size; the window records it as one step
    // that the saved file keeps and undo takes back.
    void paperCommandResizesAsOneStep()
    {
        paintTwoLayers();
        const QPointF centre = canvas()->paper()->paintedRect().center();
        bool shown = false;
        QTimer::singleShot(0, window.get(), [&]() {
            auto *dialog = qobject_cast<DPaper *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            // With the lock off, only the width changes: 2 * W = 600, while the height stays at
            // 200.
            dialog->findChild<QCheckBox *>(QStringLiteral("cbLock"))->setChecked(false);
            dialog->findChild<QSpinBox *>(QStringLiteral("widthSpinBox"))->setValue(2 * W);
            MTestScreenshot::keep(dialog->grab(), QStringLiteral("paper-dialog-wider.png"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        child<QAction>("actionChangePaper")->trigger();
        QVERIFY(shown);
        // One step: paintTwoLayers cleared the stack, so the resize is the only entry.
        QCOMPARE(canvas()->undoStack()->count(), 1);
        QCOMPARE(canvas()->paper()->paintedRect().size(), QSizeF(2 * W, H));
        // The resize keeps the painted rectangle's centre where it was.
        QCOMPARE(canvas()->paper()->paintedRect().center(), centre);

        const QString path = folder->filePath(QStringLiteral("wide.kxd"));
        QVERIFY(canvas()->saveToFile(path));
        // After undoing the resize in memory, loading the saved file must bring back the 600-pixel
        // width.
        canvas()->undoStack()->undo();
        QCOMPARE(canvas()->paper()->paintedRect().size(), QSizeF(W, H));
        QVERIFY(canvas()->loadFromFile(path));
        QCOMPARE(canvas()->paper()->paintedRect().size(), QSizeF(2 * W, H));
    }

    // ------------------------------------------------------------ print

    void printPreviewShowsTheDocument()
    {
        paintTwoLayers();
        bool shown = false;
        const QString during = folder->filePath(QStringLiteral("during.pdf"));
        const QString after = folder->filePath(QStringLiteral("after.pdf"));
        // Renders the window's print preview into a PDF file at the given path.
        auto printTo = [this](const QString &path) {
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            window->printPreview(&printer);
        };
        // The render before the preview hands the window its events: the
        // preview is waited for by its class, not the first pass of events.
        MTestModalDriver::onNextDialog("QPrintPreviewDialog", [&](QDialog *preview) {
            // The preview must be a separate window whose parent is the main window.
            shown = preview->parent() == window.get() && preview->isWindow();
            // While the preview is open the document's picture is there to print.
            printTo(during);
            preview->reject();
        });
        child<QAction>("actionPrint")->trigger();
        QVERIFY(shown);
        // A non-empty PDF while the preview is open shows that pages were drawn.
        QVERIFY(QFileInfo(during).size() > 0);
        // Once it is closed, a stray request for pages paints nothing.
        printTo(after);
        QVERIFY(!QFileInfo::exists(after));
    }

    // ------------------------------------------------------------ colour history

    void clearColorHistory()
    {
        MColorList *colors = window->colors();
        // Two colours enter the history, so the count check proves there was something to clear.
        colors->setColor(QColor(Qt::red));
        colors->updateColorList(QColor(Qt::red));
        colors->updateColorList(QColor(Qt::blue));
        QVERIFY(colors->count() >= 2);
        child<QAction>("actionClearColorHisto")->trigger();
        QCOMPARE(colors->count(), 0);
        // Clearing also resets the current colour to black.
        QCOMPARE(colors->currentColor(), QColor(Qt::black));
    }

    // ------------------------------------------------------------ clipboard

    void copy_data()
    {
        // The selection rectangle is given from the painted rectangle's corner; a null rectangle
        // means no selection.
        QTest::addColumn<QRect>("selection");   // from the painted rectangle's corner; null: none
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("redPixel");
        QTest::addColumn<QPoint>("emptyPixel");
        // Without a selection the copy is the whole layer. Pixel (5, 5) lies inside the red block,
        // while (295, 5) is past it; blue is on the other layer, so that pixel is transparent.
        QTest::newRow("no selection: the whole layer") << QRect() << QSize(W, H) << QPoint(5, 5) << QPoint(W - 5, 5);
        // Selecting (80, 20, 60, 50) copies a 60 by 50 image. Its pixel (5, 5) is layer pixel (85,
        // 25), inside the red block that ends at x 99. Its pixel (55, 45) is (135, 65), which is
        // transparent.
        QTest::newRow("selection: its bounding box") << QRect(80, 20, 60, 50) << QSize(60, 50) << QPoint(5, 5)
                                                      << QPoint(55, 45);
    }

    void copy()
    {
        QFETCH(QRect, selection);
        QFETCH(QSize, size);
        QFETCH(QPoint, redPixel);
        QFETCH(QPoint, emptyPixel);
        paintTwoLayers();
        // Row 0 holds the red block, so the copy reads from that layer.
        canvas()->layers()->setCurrentRow(0);
        const QPoint corner = canvas()->paper()->paintedRect().topLeft().toPoint();
        if (!selection.isNull()) {
            QPainterPath path;
            path.addRect(selection.translated(corner));
            canvas()->setClipPath(path);
        }
        const int steps = canvas()->undoStack()->count();
        child<QAction>("actionCopy")->trigger();
        const QImage copied = QGuiApplication::clipboard()->image();
        MTestScreenshot::keep(copied, QStringLiteral("copied-%1.png").arg(QTest::currentDataTag()));
        QCOMPARE(copied.size(), size);
        QCOMPARE(copied.pixel(redPixel), red);
        QCOMPARE(qAlpha(copied.pixel(emptyPixel)), 0);
        // Copying leaves the undo stack untouched.
        QCOMPARE(canvas()->undoStack()->count(), steps);
    }

    // A selection wider than the driver renders gives no image: the clipboard
    // keeps what it held rather than an empty picture.
    void copyTooWideKeepsClipboardAndLayer()
    {
        paintTwoLayers();
        canvas()->layers()->setCurrentRow(0);
        const int limit = canvas()->maximumRenderSize();
        QVERIFY(limit > 0);
        QPainterPath path;
        // One pixel wider than the reported render limit, and only 2 pixels tall, so width alone
        // is what fails.
        path.addRect(QRectF(canvas()->paper()->paintedRect().topLeft(), QSizeF(limit + 1, 2)));
        canvas()->setClipPath(path);
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        const QList<QImage> before = layerImages();
        const int steps = canvas()->undoStack()->count();
        // Copy and cut share the same failure: an error message, with the clipboard text left in
        // place.
        for (const char *action : {"actionCopy", "actionCut"}) {
            MTestDialogScript script;
            script.answer(QMessageBox::Ok);
            child<QAction>(action)->trigger();
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().first().text, QString("Cannot copy the image."));
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
        }
        // A cut whose copy failed erases nothing.
        QCOMPARE(canvas()->undoStack()->count(), steps);
        QCOMPARE(layerImages(), before);
    }

    void cutWithoutSelectionDoesNothing()
    {
        paintTwoLayers();
        canvas()->layers()->setCurrentRow(0);
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        const QList<QImage> before = layerImages();
        const int steps = canvas()->undoStack()->count();
        // The command keeps its own guard should the action be enabled out of step.
        QAction *cut = child<QAction>("actionCut");
        // The action is enabled by force so that the command itself, not the action's state, is
        // what refuses to cut without a selection.
        cut->setEnabled(true);
        cut->trigger();
        QCOMPARE(canvas()->undoStack()->count(), steps);
        QCOMPARE(layerImages(), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
    }

    void cutIsOneStepThatUndoes()
    {
        paintTwoLayers();
        canvas()->layers()->setCurrentRow(0);
        const QPoint corner = canvas()->paper()->paintedRect().topLeft().toPoint();
        // The cut spans x 40 to 139 and y 50 to 109. Its copy's pixel (5, 5) is layer pixel (45,
        // 55), which is red. Pixel (95, 5) is (135, 55), which is past the red block that ends at
        // x 99.
        const QRect cut(40, 50, 100, 60);   // half over the red, half over nothing
        QPainterPath path;
        path.addRect(cut.translated(corner));
        canvas()->setClipPath(path);
        const QList<QImage> before = layerImages();
        const int steps = canvas()->undoStack()->count();

        child<QAction>("actionCut")->trigger();
        QCOMPARE(canvas()->undoStack()->count(), steps + 1);
        QCOMPARE(canvas()->undoStack()->text(steps), QString("Cut"));
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), cut.size());
        QCOMPARE(copied.pixel(5, 5), red);
        QCOMPARE(qAlpha(copied.pixel(cut.width() - 5, 5)), 0);

        const QImage after = layerImages().first();
        // Inside the cut the layer is now clear. Just left of it, at (35, 55), and just below it,
        // at bottomLeft (40, 109) + (5, 5) = (45, 114), the red is still there.
        QCOMPARE(qAlpha(after.pixel(cut.topLeft() + QPoint(5, 5))), 0);
        QCOMPARE(after.pixel(cut.topLeft() + QPoint(-5, 5)), red);
        QCOMPARE(after.pixel(cut.bottomLeft() + QPoint(5, 5)), red);
        // Only the current layer is cut; the blue layer is unchanged.
        QCOMPARE(layerImages().at(1), before.at(1));

        canvas()->undoStack()->undo();
        QCOMPARE(layerImages(), before);
    }

    void pasteInNewLayer_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("image") << true;
        QTest::newRow("text") << false;
    }

    void pasteInNewLayer()
    {
        QFETCH(bool, image);
        // A 40 by 30 blue picture on an empty one-layer document. A text clipboard must neither
        // add a layer nor push a step.
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(blue);
        if (image)
            QGuiApplication::clipboard()->setImage(picture);
        else
            QGuiApplication::clipboard()->setText(QStringLiteral("words"));
        const int steps = canvas()->undoStack()->count();
        child<QAction>("actionPasteInNewLayer")->trigger();
        QCOMPARE(canvas()->layers()->count(), image ? 2 : 1);
        QCOMPARE(canvas()->undoStack()->count(), steps + (image ? 1 : 0));
        if (!image)
            return;
        QCOMPARE(canvas()->undoStack()->text(steps), QString("Append an image"));
        QCOMPARE(canvas()->layers()->currentRow(), 1);
        const QImage layer = layerImages().at(1);
        // The picture lands centred on the paper. Its 40 columns around x 150 leave x 175 outside
        // it, and the original layer stays clear at the centre.
        const QPoint centre(W / 2, H / 2);
        QCOMPARE(layer.pixel(centre), blue);
        QCOMPARE(qAlpha(layer.pixel(centre + QPoint(25, 0))), 0);
        QCOMPARE(qAlpha(layerImages().at(0).pixel(centre)), 0);
    }

    void clipboardActions_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("image");
        QTest::newRow("nothing selected, text") << false << false;
        QTest::newRow("nothing selected, image") << false << true;
        QTest::newRow("selection, text") << true << false;
        QTest::newRow("selection, image") << true << true;
    }

    void clipboardActions()
    {
        QFETCH(bool, selection);
        QFETCH(bool, image);
        QAction *copy = child<QAction>("actionCopy");
        QAction *cut = child<QAction>("actionCut");
        QAction *paste = child<QAction>("actionPaste");
        // The selection changing updates the actions by itself.
        QPainterPath path;
        if (selection)
            path.addRect(QRectF(canvas()->paper()->paintedRect().topLeft() + QPointF(10, 10), QSizeF(20, 20)));
        // The selection is cleared first, so the enabled states that follow come from setting the
        // new path.
        canvas()->setClipPath(QPainterPath());
        QVERIFY(!copy->isEnabled());
        canvas()->setClipPath(path);
        QCOMPARE(copy->isEnabled(), selection);
        QCOMPARE(cut->isEnabled(), selection);
        // So does the clipboard; paste needs an image there, and the image
        // tool to place it.
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(red);
        if (image)
            QGuiApplication::clipboard()->setImage(picture);
        else
            QGuiApplication::clipboard()->setText(QStringLiteral("words"));
        // QTRY_COMPARE waits until the clipboard's change has arrived before paste's state is
        // read.
        QTRY_COMPARE(QGuiApplication::clipboard()->mimeData()->hasImage(), image);
        QCOMPARE(paste->isEnabled(), image);
        QCOMPARE(copy->isEnabled(), selection);
    }
};

// QTEST_MAIN also calls initMain. The moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestDocumentCommands)
#include "tst_documentcommands.moc"
