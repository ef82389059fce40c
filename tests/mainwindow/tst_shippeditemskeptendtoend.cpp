/*
 * Starts the main window several times in a row through runMainWindowOnce, to check that changes
 * to shipped brushes, palettes and templates either land in the painter's own data folder and are
 * read back on the next start, or are refused with a message. Each slot snapshots that data folder
 * as a map from relative path to SHA-1 hash before and after its steps, and compares the two with
 * changedFiles, so an unexpected write shows up by name. Dialogs are driven by MTestModalDriver
 * callbacks registered before the action that opens them, and message boxes by MTestDialogScript
 * answers queued in the order they will be asked; told reads back what was shown. Failures inside
 * a run are gathered in a Checks object and reported once the run returns. Where something was
 * kept, the later run reads it and then undoes it, so the next row starts from shipped data.
 */
#include "dbrushsettings.h"
#include "dshader.h"
#include "dsortlist.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mcolorlist.h"
#include "mcolorpalettewidget.h"
#include "mdocumenttemplate.h"
#include "mdocumenttemplatelist.h"
#include "mfieldpanel.h"
#include "mfolders.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mpalette.h"
#include "mpalettelist.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "msliderspinbox.h"
#include "mdoublespinbox.h"
#include "mtestchecks.h"
#include "mtestdialogscript.h"
#include "mtestlogwatch.h"
#include "mtestmodaldriver.h"
#include "mtestpng.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// A painter's change to a shipped brush, palette or template is kept where
// the next start reads it (the painter's own copy, said once when it is
// made, and taken back by what undoes it), or refused in words; what changes
// nothing writes nothing.
namespace {
using Checks = MTestChecks;

// Every file of the painter's data folders, by its path there, with a hash
// of its bytes.
QMap<QString, QByteArray> dataFiles()
{
    // The root is the parent of the painter's brushes folder, so sibling data folders fall inside
    // the snapshot too; cleanPath resolves the "..".
    const QString root = QDir::cleanPath(MFolders::brushesDirectory(MFolders::UserPath) + QStringLiteral("/.."));
    QMap<QString, QByteArray> files;
    // Hidden files are included and subfolders are walked, so a dot-file or a nested copy still
    // counts as a change.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened is left out of the map.
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(file.fileName()),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

// The files made, changed or gone between two lists, by their paths.
QStringList changedFiles(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList changed;
    // Made or changed: a path missing from before yields an empty value, which never equals a
    // 20-byte SHA-1.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed << it.key();
    }
    // Gone: only paths missing from after are added here, so no path is listed twice.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changed << it.key();
    }
    // Sorted so the result compares equal to a literal list whatever the map order.
    changed.sort();
    return changed;
}

QString relativeData(const QString &path)
{
    const QString root = QDir::cleanPath(MFolders::brushesDirectory(MFolders::UserPath) + QStringLiteral("/.."));
    // Same root as dataFiles, so the result can be compared with its keys.
    return QDir(root).relativeFilePath(path);
}

// What the painter was told, message by message: its text, and its
// informative text after " | " when it has one.
QStringList told(const MTestDialogScript &script, int from = 0)
{
    QStringList texts;
    // from skips the requests made before a point, so a caller can collect only the messages of
    // one step.
    for (int i = from; i < script.requests().size(); ++i) {
        const MWidgetUtility::DialogRequest &request = script.requests().at(i);
        // The " | " join lets a test compare a message and its informative text as one string.
        texts << (request.informativeText.isEmpty() ? request.text
                                                    : request.text + QStringLiteral(" | ") + request.informativeText);
    }
    return texts;
}

MBrush *brushWithId(MMainWindow *window, const QString &id)
{
    MBrushList *brushes = window->libraries()->brushes();
    const int row = brushes->indexOfBrushId(id);
    if (row < 0)
        return nullptr;
    // Finding the brush also makes it current, which the brush actions act on.
    brushes->setCurrentRow(row);
    return brushes->currentBrush();
}

void trigger(MMainWindow *window, const char *action)
{
    // Looks the action up by object name and fires it as if chosen from a menu.
    window->findChild<QAction *>(QLatin1String(action))->trigger();
}

// An opaque 64 x 64 picture: a dark disc on white.
QString texturePicture()
{
    // White paper with a black disc, so the picture has no transparency of its own.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(32, 32), 20, 20);
    painter.end();
    // A fixed name in the temp folder, overwritten on each call.
    const QString path = QDir::temp().filePath(QStringLiteral("texture-64.png"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(MTestPng::encode(image));
    return path;
}

void chooseFirstEngineWhenAsked()
{
    // Answers the engine chooser by taking its first row and pressing OK.
    MTestModalDriver::onNextDialog("DBrushEngine", [](QDialog *dialog) {
        auto *view = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
        view->setCurrentIndex(view->model()->index(0, 0));
        dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    });
}

QComboBox *paletteChooser(MMainWindow *window)
{
    // The chooser is found inside the palette panel, so a combo box elsewhere with the same name
    // is never picked.
    return window->findChild<MColorPaletteWidget *>()->findChild<QComboBox *>(QStringLiteral("comboBox"));
}

QToolButton *paletteButton(MMainWindow *window, const char *name)
{
    return window->findChild<MColorPaletteWidget *>()->findChild<QToolButton *>(QLatin1String(name));
}
} // namespace

class TestShippedItemsKeptEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // Each change to a shipped brush goes to the painter's copy, said once as
    // it is made, and is there at the next start; the step that brings the
    // brush back as shipped takes the copy back, and says so.
    void shippedBrushChangesKeptOrTold_data()
    {
        // Each row picks a shipped brush by row, runs one kind of change, and gives the expected
        // messages; copyKept says whether the painter's copy file should remain afterwards.
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<int>("row");             // the shipped brush changed
        QTest::addColumn<QStringList>("expected"); // told, %1 the brush's group/name
        QTest::addColumn<bool>("copyKept");
        QTest::newRow("load brush texture")
            << "texture" << 0
            << QStringList{QStringLiteral("The brush texture is saved in your own copy of the system brush %1. | Your "
                                          "copy takes the place of the system brush. Restore brush to system default "
                                          "brings the system brush back.")}
            << true;
        QTest::newRow("brush settings saved")
            << "settings" << 1
            << QStringList{QStringLiteral("File saved. | The brush settings are saved in your own copy of the system "
                                          "brush %1. Your copy takes the place of the system brush. Restore brush to "
                                          "system default brings the system brush back.")}
            << true;
        // Setting an engine makes the copy, and resetting it removes the copy again, so the run
        // ends with no changed file.
        QTest::newRow("engine set, then reset")
            << "engine" << 2
            << QStringList{QStringLiteral("Brush engine %2 assigned to brush. | The brush engine is saved in your own "
                                          "copy of the system brush %1. Your copy takes the place of the system "
                                          "brush. Restore brush to system default brings the system brush back."),
                           QStringLiteral("Brush engine reset. | The brush %1 is as shipped again: your own copy of "
                                          "it is removed.")}
            << false;
    }

    void shippedBrushChangesKeptOrTold()
    {
        QFETCH(QString, sequence);
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        QFETCH(bool, copyKept);
        Checks check;
        MTestDialogScript script;
        QString id, name, engine, copy;
        QMap<QString, QByteArray> before, after;
        double angle = 0.0;
        // The lambda runs inside a started window, and 0 is the run's expected exit status.
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MBrushList *brushes = window->libraries()->brushes();
                     brushes->setCurrentRow(row);
                     MBrush *brush = brushes->currentBrush();
                     // Precondition: a shipped brush with no copy yet; otherwise the files
                     // compared below would not start as shipped.
                     check(brush && brush->systemFileExists() && !QFileInfo::exists(brush->userFilePath()),
                           "the brush is a shipped one, as shipped");
                     if (!brush)
                         return;
                     id = brush->id();
                     name = brush->group() + QLatin1Char('/') + brush->description();
                     // The copy's path is taken before any change, so the expected changed file is
                     // known even when nothing is written.
                     copy = relativeData(brush->userFilePath());
                     // Snapshot taken after choosing the brush, so only the change steps count.
                     before = dataFiles();
                     if (sequence == QLatin1String("texture")) {
                         // The picture is opaque: its white goes transparent.
                         script.answerFile(texturePicture()).answer(QMessageBox::Yes);
                         trigger(window, "actionLoad_brush_texture");
                         check(brush->texture().size() == QSize(64, 64), "the brush shows the texture");
                     } else if (sequence == QLatin1String("settings")) {
                         bool ran = false;
                         MTestModalDriver::onNextDialog(
                             "DBrushSettings",
                             [&](QDialog *dialog) {
                                 auto *pages = dialog->findChild<QComboBox *>(QStringLiteral("categoryComboBox"));
                                 auto *panel = dialog->findChild<MFieldPanel *>(QStringLiteral("fieldPanel"));
                                 // Steps through the pages until the one showing the angle editor
                                 // is current.
                                 for (int page = 0; page < pages->count() && !panel->editor("angle"); ++page)
                                     pages->setCurrentIndex(page);
                                 auto *edit = qobject_cast<MSliderSpinbox *>(panel->editor("angle"));
                                 check(edit != nullptr, "the angle is shown");
                                 if (edit)
                                     edit->set_value(angle = (brush->angle() == 45.0 ? 30.0 : 45.0));
                                 // Save writes the settings; rejecting afterwards cannot take back
                                 // what was already written.
                                 dialog->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
                                 dialog->reject();
                             },
                             &ran);
                         trigger(window, "actionEdit_brush_settings");
                         check(ran, "the brush settings were shown");
                     } else {
                         chooseFirstEngineWhenAsked();
                         trigger(window, "actionSet_brush_engine");
                         // The engine's description fills %2 in the expected message.
                         engine = brush->engine() ? brush->engine()->description() : QString();
                         check(!engine.isEmpty(), "the brush has an engine");
                         check(QFileInfo::exists(brush->userFilePath()), "the engine is kept in the copy");
                         trigger(window, "actionReset_brush_engine");
                         // Reset brings the brush back as shipped, which removes the copy made one
                         // step earlier.
                         check(brush->shaderId().isEmpty(), "the brush has no engine again");
                     }
                     // Snapshot taken before the screenshot, so only the brush steps can have
                     // written files.
                     after = dataFiles();
                     // The panels' new fields are shown by queued calls.
                     QCoreApplication::processEvents();
                     MTestScreenshot::keep(window->grab(), QStringLiteral("shipped-brush-%1.png").arg(sequence));
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        // Fills the placeholders in place, through the reference, after the run has supplied name
        // and engine.
        for (QString &text : expected)
            text.replace(QLatin1String("%1"), name).replace(QLatin1String("%2"), engine);
        QStringList shown = told(script);
        // The file chooser and the question about the opaque background come first.
        if (sequence == QLatin1String("texture"))
            shown = shown.mid(2);
        QCOMPARE(shown, expected);
        // Exactly the copy file changed when it is kept; otherwise nothing at all changed.
        QCOMPARE(changedFiles(before, after), copyKept ? QStringList{copy} : QStringList());

        // The next start finds what was kept, and writes nothing.
        QSize texture;
        // Sentinels that no real result matches, so a second run that returns early fails the
        // comparisons instead of passing them.
        double angleAtStart = -1.0;
        QString engineAtStart = QStringLiteral("unread");
        QMap<QString, QByteArray> atStart;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     // Found by id rather than by row, and made current as a side effect.
                     MBrush *brush = brushWithId(window, id);
                     check(brush != nullptr, "the brush is there");
                     if (!brush)
                         return;
                     texture = brush->texture().size();
                     angleAtStart = brush->angle();
                     engineAtStart = brush->shaderId();
                     // Snapshot taken before restore, so the restore's own file changes are not
                     // counted as the start writing.
                     atStart = dataFiles();
                     // The next rows start from shipped brushes.
                     brush->restore();
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        // Starting the window alone must leave every data file as the first run left it.
        QCOMPARE(changedFiles(after, atStart), QStringList());
        if (sequence == QLatin1String("texture"))
            QCOMPARE(texture, QSize(64, 64));
        else if (sequence == QLatin1String("settings"))
            QCOMPARE(angleAtStart, angle);
        else
            QCOMPARE(engineAtStart, QString());
    }

    // A built-in palette is never written, so nothing changes it: its Add and
    // Remove color are hidden like its Save, Rename and Delete, the
    // converter's Add color to palette is disabled and says why, a colour
    // handed to it anyway is refused in words, and no palette takes its name.
    // A deletion names the palette deleted.
    void shippedPaletteKeptOrRefused()
    {
        Checks check;
        MTestDialogScript script;
        QMap<QString, QByteArray> before, after;
        // -1 marks a value that was never read, so a run ending early fails the comparisons.
        int shippedCount = -1, countAfterAdd = -1, listedNamed = -1;
        QStringList visible;
        QString converterTip;
        bool converterAdds = true;
        // Collects log lines for the whole run, so the palette load can be counted afterwards.
        MTestLogWatch log;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     window->showPanel(window->findChild<QDockWidget *>(QStringLiteral("colorPaletteDockWidget")));
                     QComboBox *chooser = paletteChooser(window);
                     chooser->setCurrentIndex(chooser->findText(QStringLiteral("Default palette")));
                     MPalette *palette = window->libraries()->palettes()->current();
                     check(palette && palette->isSystem(), "the default palette is shown");
                     if (!palette)
                         return;
                     shippedCount = palette->count();
                     before = dataFiles();
                     // Each button the painter could see on the built-in palette is recorded; none
                     // is expected.
                     for (const char *button : {"tbSave", "tbRename", "tbDelete", "tbPrependColor", "tbRemoveColor"}) {
                         if (paletteButton(window, button)->isVisibleTo(window))
                             visible << QLatin1String(button);
                     }
                     MTestScreenshot::keep(window->grab(), QStringLiteral("shipped-palette.png"));
                     // Registered before the action, so the converter dialog is read and closed as
                     // soon as it opens.
                     MTestModalDriver::onNextDialog("DColorUtility", [&](QDialog *dialog) {
                         auto *add = dialog->findChild<QPushButton *>(QStringLiteral("addColorToPaletteBtn"));
                         converterAdds = add->isEnabled();
                         converterTip = add->toolTip();
                         dialog->reject();
                     });
                     trigger(window, "actionColor_converter");
                     // What the converter's button would hand the panel.
                     script.answer(QMessageBox::Ok);
                     window->colorPaletteWidget()->prependColor(QColor(1, 2, 3));
                     // The refused colour must leave the palette's count as shipped.
                     countAfterAdd = palette->count();
                     // A new palette under the built-in name, then one of its own.
                     script.answerText(QStringLiteral("default palette"))
                         .answer(QMessageBox::Ok)
                         .answerText(QStringLiteral("Mine"));
                     paletteButton(window, "tbNew")->click();
                     listedNamed = 0;
                     for (int i = 0; i < chooser->count(); ++i)
                         listedNamed += chooser->itemText(i).compare(QLatin1String("Default palette"), Qt::CaseInsensitive) == 0;
                     // Answer 1 confirms deleting Mine, which the new button left current.
                     script.answer(1);
                     paletteButton(window, "tbDelete")->click();
                     after = dataFiles();
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        QCOMPARE(visible, QStringList());
        QVERIFY(!converterAdds);
        QCOMPARE(converterTip, QStringLiteral("The palette Default palette is built in and cannot be changed: "
                                              "duplicate it to have a palette of your own."));
        QCOMPARE(countAfterAdd, shippedCount);
        QCOMPARE(listedNamed, 1);
        // Requests 0 to 2 are the refusal, the first name question and the name clash; request 3
        // asks the name again, and 4 is the delete question.
        QCOMPARE(told(script).mid(0, 3),
                 (QStringList{QStringLiteral("The palette Default palette is built in and cannot be changed: "
                                             "duplicate it to have a palette of your own."),
                              QStringLiteral("Palette name:"),
                              QStringLiteral("A palette with this name already exists. Please choose another name.")}));
        QCOMPARE(script.requests().at(4).text, QStringLiteral("Delete the palette Mine?"));
        // The two snapshots must match, whatever the new palette did between them.
        QCOMPARE(changedFiles(before, after), QStringList());
        // The palettes are loaded once in this run, and the built-in one is among the three.
        QCOMPARE(log.count(QStringLiteral("Palettes loaded: 3 palettes")), 1);

        int countAtStart = -1;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MPaletteList *palettes = window->libraries()->palettes();
                     for (int i = 0; i < palettes->count(); ++i) {
                         if (palettes->at(i)->name() == QLatin1String("Default palette"))
                             countAtStart = palettes->at(i)->count();
                     }
                 }),
                 0);
        // The next start sees the built-in palette with its shipped colours, with no colour added.
        QCOMPARE(countAtStart, shippedCount);
    }

    // Save template on a shipped template writes nothing while it is as
    // shipped; a change makes the painter's copy, said once, which Delete
    // template takes back. What was saved last is there at the next start.
    void shippedTemplateCopyMadeAndTakenBack()
    {
        Checks check;
        MTestDialogScript script;
        QMap<QString, QByteArray> before, afterUntouched, after;
        QString id, copy;
        int shippedWidth = -1, widthAfterDelete = -1;
        QStringList toldUntouched;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MDocumentTemplateList *templates = window->libraries()->documentTemplates();
                     bool ran = false;
                     // Everything happens inside the new document dialog, so the handler is set
                     // before actionFileNew opens it.
                     MTestModalDriver::onNextDialog(
                         "DNewDocument",
                         [&](QDialog *dialog) {
                             auto *chooser = dialog->findChild<QComboBox *>(QStringLiteral("cbTemplate"));
                             int row = 0;
                             // Picks the first template whose id is a system one.
                             while (row < templates->count() && !templates->isSystemId(templates->templateAt(row)->id()))
                                 ++row;
                             check(row < templates->count(), "a shipped template is listed");
                             chooser->setCurrentIndex(row);
                             MDocumentTemplate *shipped = templates->templateAt(row);
                             id = shipped->id();
                             // The copy's path, to compare against what the final save writes.
                             copy = relativeData(templates->userFilePath(shipped));
                             auto *width = dialog->findChild<QSpinBox *>(QStringLiteral("sbWidth"));
                             auto *save = dialog->findChild<QPushButton *>(QStringLiteral("btnSave"));
                             shippedWidth = width->value();
                             before = dataFiles();
                             // Saving an unchanged shipped template must write nothing and say
                             // nothing.
                             save->click();
                             afterUntouched = dataFiles();
                             toldUntouched = told(script);
                             // A real change: the first save after it makes the copy and says so
                             // once.
                             width->setValue(shippedWidth + 11);
                             save->click();
                             check(QFileInfo::exists(templates->userFilePath(shipped)), "the copy is made");
                             // Answer 1 confirms Delete template, which removes the copy and loads
                             // the shipped values again.
                             script.answer(1);
                             dialog->findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
                             widthAfterDelete = width->value();
                             // Saved again: kept for the next start.
                             width->setValue(shippedWidth + 22);
                             save->click();
                             MTestScreenshot::keep(dialog->grab(), QStringLiteral("shipped-template.png"));
                             after = dataFiles();
                             dialog->reject();
                         },
                         &ran);
                     trigger(window, "actionFileNew");
                     check(ran, "the new document dialog was shown");
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        QCOMPARE(toldUntouched, QStringList());
        QCOMPARE(changedFiles(before, afterUntouched), QStringList());
        const QString made = QStringLiteral("The template is saved in your own copy of the system template %1. | Your "
                                            "copy takes the place of the system template. Delete template removes "
                                            "your copy and brings the system template back.");
        QStringList shown = told(script);
        QCOMPARE(shown.size(), 3);
        // Only the first 60 characters are compared; they end before the template's name.
        QVERIFY2(shown.at(0).startsWith(made.left(60)), qPrintable(shown.at(0)));
        QVERIFY2(shown.at(1).startsWith(QStringLiteral("Delete your own copy of the system template ")),
                 qPrintable(shown.at(1)));
        QVERIFY2(shown.at(2).startsWith(made.left(60)), qPrintable(shown.at(2)));
        QCOMPARE(widthAfterDelete, shippedWidth);
        // Only the final save's copy is left, as the earlier copy was deleted.
        QCOMPARE(changedFiles(before, after), QStringList{copy});

        int widthAtStart = -1;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MDocumentTemplateList *templates = window->libraries()->documentTemplates();
                     // A missing template returns early and leaves widthAtStart at -1, which fails
                     // the comparison below.
                     const int row = templates->rowOfId(id);
                     if (row < 0)
                         return;
                     widthAtStart = templates->templateAt(row)->width();
                     // Removes the copy so any later run finds the template as shipped.
                     QFile::remove(templates->userFilePath(templates->templateAt(row)));
                 }),
                 0);
        QCOMPARE(widthAtStart, shippedWidth + 22);
    }

    // Words: the name dialogs say what they do; Sort brushes with the order
    // as it was asks for no restart; the read-only effect
    // editor's Save says why nothing is saved; the brush settings show their
    // values whole, the unit with them.
    void stepsSayWhatTheyDo()
    {
        Checks check;
        MTestDialogScript script;
        QStringList titles;
        QStringList sortTold, readOnlyTold;
        QStringList cut;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     // Records each name dialog's title and closes it without doing anything.
                     const auto title = [&titles](QDialog *dialog) {
                         titles << dialog->windowTitle();
                         dialog->reject();
                     };
                     for (const char *command : {"actionNew_brush", "actionDuplicate_brush"}) {
                         MTestModalDriver::onNextDialog("DBrushName", title);
                         trigger(window, command);
                     }
                     // A brush of the painter's, to rename.
                     MTestModalDriver::onNextDialog("DBrushName", [](QDialog *dialog) {
                         dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                     });
                     // One Ok is queued for the message that creating the brush shows.
                     script.answer(QMessageBox::Ok);
                     trigger(window, "actionNew_brush");
                     MBrushList *brushes = window->libraries()->brushes();
                     // The last row is taken to be the new brush; the check below confirms it is
                     // not a shipped one.
                     brushes->setCurrentRow(brushes->rowCount() - 1);
                     check(!brushes->currentBrush()->systemFileExists(), "the new brush is chosen");
                     MTestModalDriver::onNextDialog("DBrushName", title);
                     trigger(window, "actionRename_brush");
                     MTestModalDriver::onNextDialog("DShaderName", title);
                     trigger(window, "actionNewShader");
                     // Two Oks, one for each message that deleting the brush asks or tells.
                     script.answer(QMessageBox::Ok); // the brush is removed
                     script.answer(QMessageBox::Ok);
                     trigger(window, "actionDelete_brush");

                     // Requests made so far, so told can collect only what the sort says.
                     int asked = script.requests().size();
                     MTestModalDriver::onNextDialog("DSortList", [](QDialog *dialog) {
                         auto *list = static_cast<DSortList *>(dialog)->orderList();
                         list->setCurrentRow(0);
                         // Down then up puts the first brush back, so OK confirms an order that
                         // has not changed.
                         dialog->findChild<QToolButton *>(QStringLiteral("btnDown"))->click();
                         dialog->findChild<QToolButton *>(QStringLiteral("btnUp"))->click();
                         dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                     });
                     trigger(window, "actionSortBrushes");
                     sortTold = told(script, asked);

                     // A shipped effect, opened to view.
                     MShaderList *effects = window->libraries()->shaders();
                     for (int row = 0; row < effects->rowCount(); ++row) {
                         const MShader *effect = effects->shaderAt(row);
                         if (effect->type() == MShader::EffectShader && effects->isSystemId(effect->id())) {
                             effects->setCurrentRow(row);
                             break;
                         }
                     }
                     // 0 answers the question with its View choice, opening the shipped effect
                     // read only.
                     script.answer(0); // View
                     trigger(window, "actionEditShader");
                     auto *editor = window->findChild<DShader *>();
                     check(editor && editor->isVisible(), "the effect is shown read only");
                     if (editor) {
                         // Counted from here, so only the message that Save gives is collected.
                         asked = script.requests().size();
                         script.answer(QMessageBox::Ok);
                         editor->findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
                         readOnlyTold = told(script, asked);
                         editor->close();
                     }

                     bool shown = false;
                     MTestModalDriver::onNextDialog(
                         "DBrushSettings",
                         [&](QDialog *dialog) {
                             auto *pages = dialog->findChild<QComboBox *>(QStringLiteral("categoryComboBox"));
                             for (int page = 0; page < pages->count(); ++page) {
                                 pages->setCurrentIndex(page);
                                 // The fields of a page are added by queued calls, so events are
                                 // run before measuring them.
                                 QCoreApplication::processEvents();
                                 if (page == 0)
                                     MTestScreenshot::keep(dialog->grab(), QStringLiteral("brush-settings-units.png"));
                                 for (auto *box : dialog->findChildren<QDoubleSpinBox *>()) {
                                     if (!box->isVisible())
                                         continue;
                                     auto *line = box->findChild<QLineEdit *>();
                                     // The widest text a box can show is its maximum value plus
                                     // its suffix; with 4 pixels of margin it must still fit in
                                     // the box's line edit, or it is listed as cut.
                                     const QString widest = box->textFromValue(box->maximum()) + box->suffix();
                                     if (line->fontMetrics().horizontalAdvance(widest) + 4 > line->width())
                                         cut << pages->currentText() + QLatin1Char(':') + widest;
                                 }
                             }
                             dialog->reject();
                         },
                         &shown);
                     // Row 0 is a shipped brush now that the painter's brush has been deleted.
                     brushes->setCurrentRow(0);
                     trigger(window, "actionEdit_brush_settings");
                     check(shown, "the brush settings were shown");
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        QCOMPARE(titles, (QStringList{"New brush", "Duplicate brush", "Rename brush", "New effect"}));
        QCOMPARE(sortTold, QStringList());
        QCOMPARE(readOnlyTold.size(), 1);
        QVERIFY2(readOnlyTold.first().contains(QStringLiteral("is open read only: nothing is saved.")),
                 qPrintable(readOnlyTold.first()));
        // A box visible on several pages would be listed once per page; it is kept only once.
        cut.removeDuplicates();
        QCOMPARE(cut, QStringList());
    }
};

// QTEST_APPLESS_MAIN constructs no QApplication before the slots run.
QTEST_APPLESS_MAIN(TestShippedItemsKeptEndToEnd)
#include "tst_shippeditemskeptendtoend.moc"
