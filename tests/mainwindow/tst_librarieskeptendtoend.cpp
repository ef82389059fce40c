/*
 * Runs the main window several times on one profile and checks that what a painter arranges in the
 * libraries is shown, written to disk and found again at the next start. This covers palettes,
 * swatch files, quick settings, shortcuts, brush names and the brush order. Each slot calls
 * runMainWindowOnce once per start, expects 0 from each, fills captured locals inside the run and
 * compares them after it returns. MTestDialogScript takes queued answers for message boxes and
 * text askings and keeps each request it saw, so the count and text of requests tell which boxes
 * appeared. MTestChecks keeps the message of a failed check in failure, which each slot asserts
 * empty after its runs.
 */
#include "deditshortcut.h"
#include "dsettings.h"
#include "maction.h"
#include "mactionlist.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mcolorlist.h"
#include "mcolorpalettewidget.h"
#include "mfolders.h"
#include "mkeysequenceedit.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mpalette.h"
#include "mpalettelist.h"
#include "mswatchlistpanel.h"
#include "mswatchlistwidget.h"
#include "msettings.h"
#include "mtestchecks.h"
#include "mtestdialogscript.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mparamlist.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// What a painter arranges in the libraries is what the window shows, what is
// kept, and what the next start finds; a change that cannot be kept is told.
namespace {
using Checks = MTestChecks;

// Looks up the palette panel, then its combo box named "comboBox"; null when the panel is absent,
// so rowsNamed then loops over nothing.
QComboBox *paletteChooser(MMainWindow *window)
{
    auto *panel = window->findChild<MColorPaletteWidget *>();
    return panel ? panel->findChild<QComboBox *>(QStringLiteral("comboBox")) : nullptr;
}

// Neither lookup is checked: the palette panel and a tool button of that object name must both
// exist when this is called.
void clickPaletteButton(MMainWindow *window, const char *name)
{
    window->findChild<MColorPaletteWidget *>()->findChild<QToolButton *>(QLatin1String(name))->click();
}

// Scans the settings dialog's action list in order and compares the object name of each row's
// wrapped QAction; rows whose MAction holds no action are passed over, and -1 comes back when no
// row matches.
int rowOf(DSettings *dialog, const QString &objectName)
{
    MActionList *list = dialog->actionList();
    for (int row = 0; row < list->count(); ++row) {
        auto *action = qobject_cast<MAction *>(list->item(row));
        if (action->action() && action->action()->objectName() == objectName)
            return row;
    }
    return -1;
}

// The row index from rowOf goes straight to item(), so the named action must be in the list.
MAction *actionRow(DSettings *dialog, const QString &objectName)
{
    return qobject_cast<MAction *>(dialog->actionList()->item(rowOf(dialog, objectName)));
}

// Chooses the brush of that name as a click in the brush list does.
MBrush *chooseBrush(MMainWindow *window, const QString &name)
{
    // Matches on description only, so the first row with that name wins; setting the current row
    // takes the same path a click does, and the brush returned is what the list then reports as
    // current, or null when no row matched.
    MBrushList *brushes = window->libraries()->brushes();
    for (int row = 0; row < brushes->rowCount(); ++row) {
        if (brushes->brush(row)->description() == name) {
            brushes->setCurrentRow(row);
            return brushes->currentBrush();
        }
    }
    return nullptr;
}

// Reads role 256, which is Qt::UserRole, from each row top to bottom, so the result keeps the
// list's order; the quick-settings test compares these orders exactly.
QVector<int> listedIds(QListWidget *list)
{
    QVector<int> ids;
    for (int row = 0; row < list->count(); ++row)
        ids.append(list->item(row)->data(256).toInt());
    return ids;
}

// A swatch file as the painter's other programs write it: the swatches
// without names, then again with them in a version 2 section; a pure red,
// a grey as ink (half) and a green.
QByteArray swatchFile()
{
    QByteArray data;
    // Appends one 16-bit word, high byte first.
    auto word = [&data](quint16 value) {
        data.append(char(value >> 8)).append(char(value & 0xff));
    };
    // Five words per swatch, written as they stand for both sections.
    const quint16 colors[3][5] = {{0, 65535, 0, 0, 0}, {8, 5000, 0, 0, 0}, {0, 0, 65535, 0, 0}};
    const QStringList names{QStringLiteral("Pure Red"), QStringLiteral("Half ink"), QStringLiteral("Leaf")};
    // The same three swatches go out twice, in a version 1 section and then a version 2 section;
    // each section starts with its version word and the count 3.
    for (quint16 version : {1, 2}) {
        word(version);
        word(3);
        for (int i = 0; i < 3; ++i) {
            for (quint16 part : colors[i])
                word(part);
            // Only version 2 adds a name after the five words: a zero word, the length counting a
            // closing zero, the UTF-16 units, then that zero; "Leaf" gives 0, 5, four units, 0.
            if (version == 2) {
                word(0);
                word(quint16(names.at(i).size() + 1));
                for (const QChar c : names.at(i))
                    word(c.unicode());
                word(0);
            }
        }
    }
    return data;
}

// The rows of the palette chooser that bear the name.
QList<int> rowsNamed(MMainWindow *window, const QString &name)
{
    // The loop condition tests the chooser, so a missing chooser gives an empty list; more than
    // one row means the palette is listed twice.
    QList<int> rows;
    QComboBox *chooser = paletteChooser(window);
    for (int row = 0; chooser && row < chooser->count(); ++row) {
        if (chooser->itemText(row) == name)
            rows << row;
    }
    return rows;
}
// The files of the painter's brush folder and their bytes' hashes.
QMap<QString, QByteArray> brushFiles()
{
    // Only *.kxb files in the painter's brush folder, keyed by file name with the hex SHA-1 of
    // their bytes; files that cannot be opened are left out. Comparing two such maps shows whether
    // any file was added, removed or written over.
    QMap<QString, QByteArray> files;
    const QDir folder(MFolders::dataDirectory(MFolders::UserPath, MFolders::BrushDir));
    for (const QFileInfo &entry : folder.entryInfoList({QStringLiteral("*.kxb")}, QDir::Files)) {
        QFile file(entry.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            files.insert(entry.fileName(), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    return files;
}

// The names "group/description" of the brushes listed, and whether each
// shipped and painter's brush file has its row.
QStringList brushNames(MMainWindow *window)
{
    // One entry per row in list order, so a name listed twice appears twice here.
    QStringList names;
    MBrushList *brushes = window->libraries()->brushes();
    for (int row = 0; row < brushes->rowCount(); ++row)
        names << brushes->brush(row)->group() + QLatin1Char('/') + brushes->brush(row)->description();
    return names;
}

// Walks the shipped files and then the painter's files; each key is a brush id, and rowOfId below
// zero means that file has no row, so an empty result means every file is listed.
QStringList unlistedBrushFiles(MMainWindow *window)
{
    QStringList unlisted;
    MBrushList *brushes = window->libraries()->brushes();
    for (const MParamList::Files *files : {&brushes->systemFiles(), &brushes->userFiles()}) {
        for (const QString &id : files->keys()) {
            if (brushes->rowOfId(id) < 0)
                unlisted << id;
        }
    }
    return unlisted;
}

// Names a brush in the brush name dialog and asks for it.
std::function<void(QDialog *)> nameBrush(const QString &name)
{
    // The name is captured by value, so the returned closure can run after the caller's string is
    // gone.
    return [name](QDialog *dialog) {
        MTestModalDriver::typeOver(dialog->findChild<QLineEdit *>(QStringLiteral("editDescription")), name);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        // A refused name leaves the dialog open.
        if (dialog->isVisible())
            dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    };
}
} // namespace

// Each slot is one scenario over consecutive starts on the same profile, and the slots run in
// declaration order; slots clean up files they make, or empty the brush folder first, so one
// scenario does not see another's leftovers.
class TestLibrariesKeptEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // A swatch file of the painter's other programs, edited here, is one
    // entry: kept in a palette file of its name, listed once after a
    // restart, and still taking + and - there. Its names and its grey are
    // read; palette files that hold no palette are told at the start, each
    // file named, in the notice over the window and in no box.
    void editedSwatchFileListedOnce()
    {
        // Made before the first run, so its requests gather across all four starts.
        MTestDialogScript script;
        Checks check;
        QString folder;
        // The first start only places files in the painter's swatches folder; folder is kept for
        // the later starts and for the cleanup.
        QCOMPARE(runMainWindowOnce([&](MMainWindow *) {
                     folder = MFolders::swatchesDirectory(MFolders::UserPath);
                     QFile aco(folder + QStringLiteral("Swatch import.aco"));
                     check(aco.open(QIODevice::WriteOnly) && aco.write(swatchFile()) > 0, "the swatch file is written");
                     aco.close();
                     // Zero bytes: a palette file that holds nothing.
                     QFile empty(folder + QStringLiteral("Empty.kxp"));
                     check(empty.open(QIODevice::WriteOnly), "the empty palette file is written");
                     empty.close();
                     QFile foreign(folder + QStringLiteral("Foreign.kxp"));
                     // A few bytes that are not a palette document; the next start must name this
                     // file in its refusal.
                     check(foreign.open(QIODevice::WriteOnly) && foreign.write("\x89PNG\r\n\x1a\n") > 0,
                           "the foreign file is written");
                     foreign.close();
                 }),
                 0);
        // The next tests start on the same profile: these files go, whatever
        // this one finds.
        struct Removed
        {
            QString folder;
            // Runs when the slot leaves this scope, including the early return of a failed
            // QCOMPARE or QVERIFY, so the files go whatever this test finds.
            ~Removed()
            {
                // "Swatch import.kxp" is the palette file the edit below writes next to the swatch
                // file.
                for (const char *name : {"Swatch import.aco", "Swatch import.kxp", "Empty.kxp", "Foreign.kxp"})
                    QFile::remove(folder + QLatin1String(name));
            }
        } removed{folder};

        QString refusal;
        QStringList names;
        QString grey;
        int countAfterRemove = -1;
        // Second start: the refusal notice, the single listing, the names and grey read from the
        // swatch file, and a first removal.
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     // Over the window, with the start's other notices.
                     check(QTest::qWaitFor([&] { return window->view()->text().contains(QLatin1String("Foreign.kxp")); },
                                           10000),
                           "the refused palette files are told");
                     refusal = window->view()->text();
                     const QList<int> rows = rowsNamed(window, QStringLiteral("Swatch import"));
                     check(rows.size() == 1, "the swatch file is listed once");
                     // Stops early when not listed exactly once; the empty names and count of -1
                     // then fail the compares after the run.
                     if (rows.size() != 1)
                         return;
                     // Shows the palette dock before choosing, so the chooser and swatch strip
                     // used below are the ones the painter works with.
                     window->showPanel(window->findChild<QDockWidget *>(QStringLiteral("colorPaletteDockWidget")));
                     paletteChooser(window)->setCurrentIndex(rows.first());
                     // current() is read after the chooser's index is set, so it is the palette
                     // just chosen.
                     MPalette *palette = window->libraries()->palettes()->current();
                     for (int i = 0; i < palette->count(); ++i)
                         names << palette->nameAt(i);
                     // Row 1 is the second swatch, "Half ink".
                     grey = palette->colorAt(1).name();
                     // The first swatch chosen, then taken out.
                     MSwatchListPanel *strip = window->colorPaletteWidget()->swatches()->panel();
                     QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
                     clickPaletteButton(window, "tbRemoveColor");
                     // Three swatches less the first gives 2; this removal is the edit that writes
                     // "Swatch import.kxp".
                     countAfterRemove = palette->count();
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        // The refusal goes to the notice over the window, not to a box, so no requests are
        // expected; value(0) yields a default request when the list is empty.
        QVERIFY2(script.requests().isEmpty(), qPrintable(script.requests().value(0).text));
        // Paths are compared in native separators, as the notice shows them.
        QVERIFY2(refusal.contains(QDir::toNativeSeparators(folder + QStringLiteral("Empty.kxp")))
                     && refusal.contains(QDir::toNativeSeparators(folder + QStringLiteral("Foreign.kxp")))
                     && refusal.contains(QStringLiteral("not a palette document")),
                 qPrintable(refusal));
        QCOMPARE(names, (QStringList{"Pure Red", "Half ink", "Leaf"}));
        // Accepts either of two greys one step apart in each channel, so rounding either way
        // passes.
        QVERIFY2(grey == QLatin1String("#808080") || grey == QLatin1String("#7f7f7f"), qPrintable(grey));
        QCOMPARE(countAfterRemove, 2);
        QVERIFY(QFile::exists(folder + QStringLiteral("Swatch import.kxp")));

        // Counted before the third start, so only boxes raised there count against it.
        const int requestsBefore = script.requests().size();
        int listed = -1, afterAdd = -1, afterRemove = -1;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     const QList<int> rows = rowsNamed(window, QStringLiteral("Swatch import"));
                     listed = rows.size();
                     if (rows.size() != 1)
                         return;
                     window->showPanel(window->findChild<QDockWidget *>(QStringLiteral("colorPaletteDockWidget")));
                     paletteChooser(window)->setCurrentIndex(rows.first());
                     MPalette *palette = window->libraries()->palettes()->current();
                     // The current colour is what tbPrependColor adds to the palette.
                     window->colors()->setColor(QColor(10, 120, 200));
                     clickPaletteButton(window, "tbPrependColor");
                     // 2 kept swatches plus the added one gives 3; the removal below brings it
                     // back to 2.
                     afterAdd = palette->count();
                     QTest::mouseClick(window->colorPaletteWidget()->swatches()->panel(), Qt::LeftButton,
                                       Qt::NoModifier, QPoint(4, 4));
                     clickPaletteButton(window, "tbRemoveColor");
                     afterRemove = palette->count();
                     MTestScreenshot::keep(window->grab(), QStringLiteral("swatch-file-listed-once.png"));
                 }),
                 0);
        QCOMPARE(listed, 1);
        QCOMPARE(afterAdd, 3);
        QCOMPARE(afterRemove, 2);
        // No message: the edits were written. (The start tells the two
        // refused files again, over the window.)
        QCOMPARE(script.requests().size(), requestsBefore);

        int listedAtLastStart = -1, swatches = -1;
        // Fourth start only reads, so the count shows what the third start wrote.
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     const QList<int> rows = rowsNamed(window, QStringLiteral("Swatch import"));
                     listedAtLastStart = rows.size();
                     if (rows.size() == 1)
                         swatches = window->libraries()->palettes()->at(rows.first())->count();
                 }),
                 0);
        QCOMPARE(listedAtLastStart, 1);
        QCOMPARE(swatches, 2);
        // The swatch file itself is never written over.
        QFile aco(folder + QStringLiteral("Swatch import.aco"));
        QVERIFY(aco.open(QIODevice::ReadOnly));
        // Compared with freshly built bytes, byte for byte.
        QCOMPARE(aco.readAll(), swatchFile());
    }

    // A palette name no file can hold is refused as it is typed; a palette
    // whose file cannot be written takes no swatch, and says so.
    void paletteChangeNotWrittenIsTold()
    {
        MTestDialogScript script;
        Checks check;
        // Starting at -1 makes a run that stops early fail the compares below.
        int palettesBefore = -1, palettesAfterLongName = -1, swatchesRefused = -1, swatchesLater = -1;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            MPaletteList *palettes = window->libraries()->palettes();
            palettesBefore = palettes->count();
            // 280 characters, then the asking is cancelled.
            script.answerText(QString(280, QLatin1Char('p'))).answer(QMessageBox::Ok);
            // The long name is refused, so the palette count must not change.
            clickPaletteButton(window, "tbNew");
            palettesAfterLongName = palettes->count();

            // The next asking is answered "Kept", and that palette becomes current.
            script.answerText(QStringLiteral("Kept"));
            clickPaletteButton(window, "tbNew");
            check(palettes->current() && palettes->current()->name() == QLatin1String("Kept"), "the palette is made");

            // A file where the swatches folder was: nothing can be written there.
            const QString folder = QDir::cleanPath(MFolders::swatchesDirectory(MFolders::UserPath));
            // Moves the folder aside and puts a plain file at its path, so the palette file cannot
            // be written.
            check(QDir().rename(folder, folder + QStringLiteral(".away")), "the folder moves away");
            QFile blocker(folder);
            check(blocker.open(QIODevice::WriteOnly), "a file takes the folder's place");
            blocker.close();
            window->colors()->setColor(QColor(10, 120, 200));
            clickPaletteButton(window, "tbPrependColor");
            // The failed save leaves the palette without the swatch: 0.
            swatchesRefused = palettes->current()->count();
            // The folder is put back before the second add, which must then be kept: 1.
            QFile::remove(folder);
            QDir().rename(folder + QStringLiteral(".away"), folder);

            clickPaletteButton(window, "tbPrependColor");
            swatchesLater = palettes->current()->count();
        });
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        QCOMPARE(result, 0);
        // Of the five requests, the one at 1 must be the length refusal and the one at 4 the
        // saving error.
        QCOMPARE(script.requests().size(), 5);
        QCOMPARE(script.requests().at(1).text,
                 QStringLiteral("The name is used as a file name: it cannot be longer than 251 bytes."));
        QCOMPARE(palettesAfterLongName, palettesBefore);
        QCOMPARE(script.requests().at(4).text, QStringLiteral("System error during saving the palette."));
        QCOMPARE(swatchesRefused, 0);
        QCOMPARE(swatchesLater, 1);

        // The next start finds what was told kept, and only that.
        int swatchesAtStart = -1;
        QString shown;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MPalette *palette = window->libraries()->palettes()->current();
                     // With no current palette, the name is empty and the count -1, failing both
                     // compares.
                     shown = palette ? palette->name() : QString();
                     swatchesAtStart = palette ? palette->count() : -1;
                 }),
                 0);
        QCOMPARE(shown, QStringLiteral("Kept"));
        QCOMPARE(swatchesAtStart, 1);
    }

    // The palette shown at the end is shown at the next start, whatever its
    // place among the palettes there; deleting it shows and keeps its
    // neighbour.
    void paletteShownKeptByWhatItIs()
    {
        MTestDialogScript script;
        Checks check;
        // First start makes "Zed" and then "Mid"; Mid is current when the window closes.
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     script.answerText(QStringLiteral("Zed"));
                     clickPaletteButton(window, "tbNew");
                     script.answerText(QStringLiteral("Mid"));
                     clickPaletteButton(window, "tbNew");
                     check(paletteChooser(window)->currentText() == QLatin1String("Mid"), "Mid is shown");
                 }),
                 0);
        QString shownAtStart, shownAfterDelete, shownAtLastStart;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     // Second start: the shown palette is checked by its name, not by its row in
                     // the chooser.
                     shownAtStart = paletteChooser(window)->currentText();
                     script.answer(1); // delete it
                     clickPaletteButton(window, "tbDelete");
                     // Deleting Mid must show Zed, and that choice must be kept.
                     shownAfterDelete = paletteChooser(window)->currentText();
                 }),
                 0);
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     // Third start: Zed is still shown.
                     shownAtLastStart = paletteChooser(window)->currentText();
                     MTestScreenshot::keep(window->grab(), QStringLiteral("palette-kept-by-id.png"));
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        QCOMPARE(shownAtStart, QStringLiteral("Mid"));
        QCOMPARE(shownAfterDelete, QStringLiteral("Zed"));
        QCOMPARE(shownAtLastStart, QStringLiteral("Zed"));
    }

    // The quick settings keep the order the painter gave them, listed and
    // saved, through an Ok that changed nothing and a restart.
    void quickSettingsKeepTheirOrder()
    {
        // Telling that the shipped brush's settings went to the painter's copy.
        MTestDialogScript script;
        Checks check;
        QVector<int> arranged, listedAgain, keptAfterOk, keptAtStart, listedAtStart;
        QString brushName;
        // Arms the driver for the next DQuickSettings dialog, triggers the menu action and returns
        // whether the script ran, so a dialog that never opened fails its check.
        auto openQuickSettings = [](MMainWindow *window, const std::function<void(QDialog *)> &script) {
            bool ran = false;
            MTestModalDriver::onNextDialog("DQuickSettings", script, &ran);
            window->findChild<QAction *>(QStringLiteral("actionEdit_brush_quick_settings"))->trigger();
            return ran;
        };
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MBrush *brush = window->libraries()->brushes()->currentBrush();
                     check(brush != nullptr, "a brush is chosen");
                     if (!brush)
                         return;
                     brushName = brush->description();
                     // The defaults backwards: an order that is not the ids'.
                     const QVector<int> defaults = MBrush::defaultQuickSettings();
                     // Reversed defaults; with more than one entry this differs from the default
                     // order, which the test asserts later.
                     arranged = QVector<int>(defaults.rbegin(), defaults.rend());
                     check(openQuickSettings(window, [&](QDialog *dialog) {
                               // Clears the chosen list, then for each id selects its row in
                               // toAddList and presses Add, so the order of the adds gives the
                               // listed order.
                               dialog->findChild<QPushButton *>(QStringLiteral("btnRemoveAll"))->click();
                               auto *others = dialog->findChild<QListWidget *>(QStringLiteral("toAddList"));
                               for (int id : qAsConst(arranged)) {
                                   for (int row = 0; row < others->count(); ++row) {
                                       if (others->item(row)->data(256).toInt() == id)
                                           others->setCurrentRow(row);
                                   }
                                   dialog->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
                               }
                               dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                           }),
                           "the quick settings are arranged");
                     check(openQuickSettings(window, [&](QDialog *dialog) {
                               // Reopened and closed with Ok and no change: the list must read
                               // back in the arranged order.
                               listedAgain = listedIds(dialog->findChild<QListWidget *>(QStringLiteral("list")));
                               MTestScreenshot::keep(dialog->grab(), QStringLiteral("quick-settings-order.png"));
                               dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                           }),
                           "the quick settings open again");
                     // The brush's own list after that unchanged Ok.
                     keptAfterOk = brush->quickSettings();
                 }),
                 0);
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     // Found again by the description saved in the first start.
                     MBrush *brush = chooseBrush(window, brushName);
                     check(brush != nullptr, "the same brush is there");
                     if (!brush)
                         return;
                     keptAtStart = brush->quickSettings();
                     openQuickSettings(window, [&](QDialog *dialog) {
                         listedAtStart = listedIds(dialog->findChild<QListWidget *>(QStringLiteral("list")));
                         // Cancel, so this look changes nothing.
                         dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
                     });
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        // With a single default, reversing would give the same order and the test would prove
        // nothing.
        QVERIFY(arranged.size() > 1);
        QCOMPARE(listedAgain, arranged);
        QCOMPARE(keptAfterOk, arranged);
        QCOMPARE(keptAtStart, arranged);
        QCOMPARE(listedAtStart, arranged);
    }

    // Reset gives a command its built-in key only as Edit would: the
    // command holding it is asked about; Reset all leaves a key taken
    // to its first holder. Ctrl+N then still makes a new document.
    void shortcutResetChecksTheOwner()
    {
        MTestDialogScript script;
        Checks check;
        QString newKey, importKey, newKeyDeclined, importKeyDeclined;
        QStringList askedAbout;
        // Selects the import row, arms the edit dialog to take Ctrl+N and press Ok, queues Ok for
        // the question about the key's current holder, then opens the edit.
        auto giveImportCtrlN = [&](DSettings *dialog) {
            dialog->actionList()->setCurrentRow(rowOf(dialog, "actionImport_image_file"));
            MTestModalDriver::onNextDialog("DEditShortcut", [](QDialog *edit) {
                QTest::keyClick(static_cast<DEditShortcut *>(edit)->keyEdit(), Qt::Key_N, Qt::ControlModifier);
                edit->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            });
            script.answer(QMessageBox::Ok); // "New file" gives Ctrl+N up
            dialog->editShortcut();
        };
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     // Declined: "New file" stays without a key.
                     MTestModalDriver::onNextDialog("DSettings", [&](QDialog *d) {
                         auto *dialog = static_cast<DSettings *>(d);
                         giveImportCtrlN(dialog);
                         dialog->actionList()->setCurrentRow(rowOf(dialog, "actionFileNew"));
                         // Cancel answers the question reset asks because Import now holds Ctrl+N:
                         // New file stays without a key and Import keeps it.
                         script.answer(QMessageBox::Cancel);
                         dialog->resetShortcut();
                         newKeyDeclined = actionRow(dialog, "actionFileNew")->shortCut();
                         importKeyDeclined = actionRow(dialog, "actionImport_image_file")->shortCut();
                         // Agreed: the key moves back.
                         script.answer(QMessageBox::Ok);
                         dialog->resetShortcut();
                         d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                     });
                     window->findChild<QAction *>(QStringLiteral("actionEditSettings"))->trigger();
                     // Read inside the run, after the settings dialog has closed, so all three
                     // requests are there.
                     for (const MWidgetUtility::DialogRequest &request : script.requests())
                         askedAbout << request.text;
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        QCOMPARE(newKeyDeclined, QString());
        QCOMPARE(importKeyDeclined, QStringLiteral("Ctrl+N"));
        // Three questions: one from giving Import Ctrl+N, then one for each reset of New file; the
        // one at 1 comes from the declined reset and names Import as the holder.
        QCOMPARE(askedAbout.size(), 3);
        QVERIFY2(askedAbout.at(1).startsWith(QStringLiteral("The shortcut Ctrl+N already exists for action 'Import image file")),
                 qPrintable(askedAbout.at(1)));

        // After a restart: one holder, and the key does what it says.
        bool newDocumentAsked = false;
        // Second start: the keys as the agreed reset and Ok left them.
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     newKey = window->findChild<QAction *>(QStringLiteral("actionFileNew"))->shortcut().toString();
                     importKey =
                         window->findChild<QAction *>(QStringLiteral("actionImport_image_file"))->shortcut().toString();
                     // Arms the new-document dialog to be rejected, setting newDocumentAsked once
                     // it appears.
                     MTestModalDriver::onNextDialog("DNewDocument", [](QDialog *dialog) { dialog->reject(); },
                                                    &newDocumentAsked);
                     // The key goes to the window handle, so the window is made active first for
                     // its shortcuts to answer.
                     window->activateWindow();
                     check(QTest::qWaitFor([window] { return window->isActiveWindow(); }), "the window is active");
                     QTest::keyClick(window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
                     check(QTest::qWaitFor([&] { return newDocumentAsked; }, 5000), "Ctrl+N asks for a new document");

                     // Reset all over a key two commands would share.
                     MTestModalDriver::onNextDialog("DSettings", [&](QDialog *d) {
                         auto *dialog = static_cast<DSettings *>(d);
                         giveImportCtrlN(dialog);
                         // New file's key is cleared, so Reset all must bring Ctrl+N back to it
                         // while Import holds it too.
                         actionRow(dialog, "actionFileNew")->set_shortCut(QString());
                         dialog->resetAllShortcuts();
                         int holders = 0;
                         for (int row = 0; row < dialog->actionList()->count(); ++row)
                             holders += qobject_cast<MAction *>(dialog->actionList()->item(row))->shortCut() == "Ctrl+N";
                         check(holders == 1, "one command holds Ctrl+N after Reset all");
                         check(actionRow(dialog, "actionFileNew")->shortCut() == "Ctrl+N", "New file has its key back");
                         d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                     });
                     window->findChild<QAction *>(QStringLiteral("actionEditSettings"))->trigger();
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        // Read before the second settings dialog, so these are the keys loaded at start.
        QCOMPARE(newKey, QStringLiteral("Ctrl+N"));
        QCOMPARE(importKey, QString());
        QVERIFY(newDocumentAsked);
    }

    // A renamed brush is named by its new name in the brush panel's title,
    // at once and at the next start.
    void renamedBrushNamedEverywhere()
    {
        MTestDialogScript script;
        Checks check;
        QString titleAfterRename, titleAtStart;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     auto *dock = window->findChild<QDockWidget *>(QStringLiteral("brushDockWidget"));
                     // Two Ok answers are queued for boxes the duplicate and the rename raise.
                     script.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
                     bool ran = false;
                     MTestModalDriver::onNextDialog("DBrushName", nameBrush(QStringLiteral("dupe one")), &ran);
                     window->findChild<QAction *>(QStringLiteral("actionDuplicate_brush"))->trigger();
                     check(ran, "the brush is duplicated");
                     check(chooseBrush(window, QStringLiteral("dupe one")) != nullptr, "the copy is listed");
                     // The dock title takes the form "Brush - " followed by the chosen brush's
                     // description.
                     check(dock->windowTitle() == QLatin1String("Brush - dupe one"), "the copy is chosen");
                     // Reset so the second check reports the rename's own dialog.
                     ran = false;
                     MTestModalDriver::onNextDialog("DBrushName", nameBrush(QStringLiteral("renamed two")), &ran);
                     window->findChild<QAction *>(QStringLiteral("actionRename_brush"))->trigger();
                     check(ran, "the brush is renamed");
                     titleAfterRename = dock->windowTitle();
                 }),
                 0);
        // Next start: the renamed brush is listed, and its name is the dock title.
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     check(chooseBrush(window, QStringLiteral("renamed two")) != nullptr, "the renamed brush is listed");
                     titleAtStart = window->findChild<QDockWidget *>(QStringLiteral("brushDockWidget"))->windowTitle();
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        QCOMPARE(titleAfterRename, QStringLiteral("Brush - renamed two"));
        QCOMPARE(titleAtStart, QStringLiteral("Brush - renamed two"));
    }

    // A brush added whose place in the order file was lost, by a write that
    // failed (a folder in the file's place, as on a full disk) or by
    // another program sharing the home writing its own order: the failure
    // is told at the step, and the next start lists the brush with every
    // shipped one, its file as written.
    void addedBrushOutlivesItsOrder_data()
    {
        // command is the action triggered; writeFails puts a folder at the order file's path
        // instead of replacing the file later.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("writeFails");
        QTest::newRow("New brush, order not written") << "actionNew_brush" << true;
        QTest::newRow("Duplicate brush, order not written") << "actionDuplicate_brush" << true;
        QTest::newRow("New brush, order written over by another program") << "actionNew_brush" << false;
    }

    void addedBrushOutlivesItsOrder()
    {
        QFETCH(QString, command);
        QFETCH(bool, writeFails);
        const QString folder = MFolders::dataDirectory(MFolders::UserPath, MFolders::BrushDir);
        // Empties the painter's brush folder so the new brush's file is the only one, which the
        // count of 1 below needs.
        QVERIFY(QDir(folder).removeRecursively());
        const QString order = folder + QStringLiteral("index.kxl");
        // The shipped order, copied in below as another program's own order.
        const QString shippedOrder = QStringLiteral(KALMI_BIN_DIR "/datas/brushes/index.kxl");
        MTestDialogScript script;
        Checks check;
        QStringList namesBefore;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     namesBefore = brushNames(window);
                     if (writeFails)
                         check(QDir().mkpath(order), "a folder takes the order file's place");
                     // One Ok for the warning and one for the notice that the brush is added.
                     script.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
                     bool ran = false;
                     MTestModalDriver::onNextDialog("DBrushName", nameBrush(QStringLiteral("kept brush")), &ran);
                     window->findChild<QAction *>(command)->trigger();
                     check(ran, "the brush is named");
                 }),
                 0);
        QStringList texts;
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            texts << request.text;
        if (writeFails) {
            // Two boxes when the write fails: a warning naming the order path, then the added
            // notice.
            QCOMPARE(texts.size(), 2);
            QVERIFY2(texts.first().contains(order) && script.requests().first().icon == QMessageBox::Warning,
                     qPrintable(texts.first()));
            // The directory goes, so the next start finds no order file there.
            QVERIFY(QDir(order).removeRecursively());
        } else {
            QCOMPARE(texts.size(), 1);
            // The write succeeded; the order is replaced by the shipped one, which does not list
            // the new brush.
            QFile::remove(order);
            QVERIFY(QFile::copy(shippedOrder, order));
        }
        // The last box is always the added notice, with the group between its start and "/kept
        // brush".
        QVERIFY2(texts.last().startsWith(QStringLiteral("The brush ")) && texts.last().endsWith(QStringLiteral("/kept brush is added.")),
                 qPrintable(texts.last()));
        const QMap<QString, QByteArray> files = brushFiles();
        QCOMPARE(files.size(), 1);

        // "not run" stays unless the second start reaches its read, failing the empty compare.
        QStringList namesAtStart, unlisted{"not run"};
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     namesAtStart = brushNames(window);
                     unlisted = unlistedBrushFiles(window);
                 }),
                 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        QCOMPARE(unlisted, QStringList());
        QCOMPARE(namesAtStart.size(), namesBefore.size() + 1);
        QVERIFY2(namesAtStart.filter(QStringLiteral("/kept brush")).size() == 1, qPrintable(namesAtStart.join(", ")));
        // The second start must not add, remove or write over any brush file.
        QCOMPARE(brushFiles(), files);
    }

    // A brush name the list shows is refused in words at New, Duplicate
    // and Rename, the dialog left open for another; the list keeps each
    // name once, at the next start too.
    void brushNamesAreTakenOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("New brush") << "actionNew_brush";
        QTest::newRow("Duplicate brush") << "actionDuplicate_brush";
        QTest::newRow("Rename brush") << "actionRename_brush";
    }

    void brushNamesAreTakenOnce()
    {
        QFETCH(QString, command);
        // An empty painter's folder makes row 0 a shipped brush and keeps earlier rows' brushes
        // out.
        QVERIFY(QDir(MFolders::dataDirectory(MFolders::UserPath, MFolders::BrushDir)).removeRecursively());
        MTestDialogScript script;
        Checks check;
        QString group, taken;
        QStringList names{"not run"};
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MBrushList *brushes = window->libraries()->brushes();
                     // A brush of the painter's own to rename, in the group of
                     // the first shipped brush, whose name is asked for.
                     const MBrush *shipped = brushes->brush(0);
                     group = shipped->group();
                     taken = shipped->description();
                     // A brush of the painter's own, in the same group as the shipped one.
                     check(brushes->createBrushNamed(group, QStringLiteral("mine"), nullptr) != nullptr, "a brush of mine");
                     // Rename acts on "mine", so renaming it to the shipped name collides; New and
                     // Duplicate start from the shipped brush.
                     check(chooseBrush(window, command == QLatin1String("actionRename_brush") ? QStringLiteral("mine") : taken),
                           "the brush is chosen");
                     MTestModalDriver::onNextDialog("DBrushName", [&](QDialog *dialog) {
                         // The group is typed before the name, so the asked name is group/taken
                         // exactly.
                         MTestModalDriver::typeOver(dialog->findChild<QComboBox *>(QStringLiteral("editGroup"))->lineEdit(), group);
                         nameBrush(taken)(dialog);
                     });
                     window->findChild<QAction *>(command)->trigger();
                     names = brushNames(window);
                 }),
                 0);
        // One request: the refusal, worded with group and name.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, QStringLiteral("The name %1/%2 is already taken.").arg(group, taken));
        QStringList namesAtStart;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) { namesAtStart = brushNames(window); }), 0);
        QVERIFY2(check.failure.isEmpty(), qPrintable(check.failure));
        for (const QStringList &list : {names, namesAtStart}) {
            // The name is escaped and anchored, so only an exact "group/name" entry counts, and it
            // must count once.
            QCOMPARE(list.filter(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(group + QLatin1Char('/') + taken)))).size(), 1);
            // A set of the same size as the list means no name is listed twice.
            QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), list.size());
        }
    }
};

// QTEST_APPLESS_MAIN builds main without creating a QApplication object before running the slots.
QTEST_APPLESS_MAIN(TestLibrariesKeptEndToEnd)
#include "tst_librarieskeptendtoend.moc"
