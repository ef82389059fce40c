/*
 * Drives the preferences dialog and its shortcut recorder inside runs of the real main window,
 * then checks what the settings store, the scripted message boxes and the window's own commands
 * show afterwards. Each test registers a handler with MTestModalDriver::onNextDialog before it
 * triggers the command that opens a modal dialog, because the trigger does not return until that
 * dialog closes; nesting a second registration inside the first reaches the shortcut recorder
 * opened from the preferences. Checks made inside a run go through a check lambda that keeps the
 * first failure, and are asserted only once runMainWindowOnce has returned. Keys reach the
 * recorder as Qt events sent straight to it and reach the window as X key symbols on a German
 * layout. Where a test needs only its own stored values it clears QSettings first, and a second
 * run reads back what the first one stored.
 */
#include "deditshortcut.h"
#include "dsettings.h"
#include "maction.h"
#include "mbrushlist.h"
#include "mlibraries.h"
#include "mactionlist.h"
#include "mapplication.h"
#include "mcanvas.h"
#include "mkeysequenceedit.h"
#include "mmainwindow.h"
#include "msettingitem.h"
#include "msettings.h"
#include "mtestscreenshot.h"
#include "mutility.h"
#include "mwidget.h"
#include "mtestdialogscript.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtesturlcatcher.h"
#include "mtestwindowrun.h"
#include "mtestxinput.h"
#include "mtool.h"
#include "mtools.h"
#include "mwindowcommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// Last: the X headers define names the framework's headers use.
#include <X11/keysym.h>

// A painter opens the preferences from the real window, changes a setting
// and a command's shortcut, presses Ok, and the new shortcut works.
namespace {
// Clicks the middle of the item's visual rectangle in the viewport, as a painter would, so the
// item must be visible in the tree for the click to reach it.
void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

// Walks the dialog's action list in order and returns the first row whose QAction has the given
// object name, or nullptr when none has it; callers treat nullptr as "not listed".
MAction *rowOf(DSettings *dialog, const QString &actionName)
{
    for (int i = 0; i < dialog->actionList()->count(); ++i) {
        auto *row = qobject_cast<MAction *>(dialog->actionList()->item(i));
        if (row->action() && row->action()->objectName() == actionName)
            return row;
    }
    return nullptr;
}

// The keys of a row of the table as the recorder gets them from a German
// keyboard (a modal dialog does not get the X server's focus without a
// window manager, so they are handed to it), and as X key symbols typed on
// the X server to the window.
void send(QWidget *edit, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text = QString())
{
    // sendEvent delivers the event synchronously to the given widget, whatever has the focus, so
    // the recorder has handled it by the time the call returns.
    QKeyEvent event(type, key, modifiers, text);
    QApplication::sendEvent(edit, &event);
}

void typeIntoRecorder(QWidget *edit, const QString &keys)
{
    // Each case below copies the event sequence that one key string of the data table produces;
    // any other string sends nothing.
    if (keys == "Ctrl+2") {
        QTest::keyClick(edit, Qt::Key_2, Qt::ControlModifier); // Ctrl pressed first and let go last
    } else if (keys == "F") {
        QTest::keyClick(edit, Qt::Key_F);
    } else if (keys == "dead circumflex") {
        // A dead key sends a press and a release with no text, because on its own it only waits
        // for the next key.
        send(edit, QEvent::KeyPress, Qt::Key_Dead_Circumflex, Qt::NoModifier);
        send(edit, QEvent::KeyRelease, Qt::Key_Dead_Circumflex, Qt::NoModifier);
    } else if (keys == "AltGr+Q") {
        // AltGr+Q on a German layout arrives as the @ key carrying the text "@" while the group
        // switch modifier is held, which is why the list then shows "@"; AltGr's own release comes
        // last and with no modifier, since by then nothing is held.
        send(edit, QEvent::KeyPress, Qt::Key_AltGr, Qt::GroupSwitchModifier);
        send(edit, QEvent::KeyPress, Qt::Key_At, Qt::GroupSwitchModifier, "@");
        send(edit, QEvent::KeyRelease, Qt::Key_At, Qt::GroupSwitchModifier, "@");
        send(edit, QEvent::KeyRelease, Qt::Key_AltGr, Qt::NoModifier);
    }
}

// Maps a data table string to the X key symbols to press in the window; anything that is neither
// "Ctrl+2" nor "F" becomes AltGr+Q.
QList<unsigned long> symbolsOf(const QString &keys)
{
    // Control comes before the digit, the order in which the keys go down for Ctrl+2.
    if (keys == "Ctrl+2")
        return {XK_Control_L, XK_2};
    // The lower-case symbol is what the plain F key sends without Shift, and that plain key is the
    // shortcut "F".
    if (keys == "F")
        return {XK_f};
    return {XK_ISO_Level3_Shift, XK_q};
}

// Switches the X server's keyboard layout with setxkbmap and reports whether the tool exited with
// status 0.
bool keyboardLayout(const char *layout)
{
    return QProcess::execute(QStringLiteral("setxkbmap"), {QString::fromLatin1(layout)}) == 0;
}
} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    // Changes the grid setting and the shortcut of the contact command in one visit to the
    // preferences, then presses the new keys in the window and expects exactly one URL to be
    // opened.
    void changeSettingAndShortcut()
    {
        MTestUrlCatcher catcher;
        MTestDialogScript script;
        QString failure;
        // A QVERIFY inside the lambdas would only return from the lambda, possibly leaving a modal
        // dialog open, so failures are recorded here and asserted after the run.
        auto check = [&failure](bool ok, const QString &what) {
            if (!ok && failure.isEmpty())
                failure = what;
        };
        bool gridBefore = false;
        bool shown = false;
        QList<QUrl> opened;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            // Pins the server address so that the URL the contact command opens is known; the
            // catcher collects opened URLs so that no browser is launched.
            MSettings::instance()->set_serverUrl("http://127.0.0.1:9");
            // Read before the checkbox is clicked; the click toggles the setting, so the store
            // must end up holding the opposite value.
            gridBefore = MSettings::instance()->showGrid();
            auto *preferences = window->findChild<QAction *>("actionEditSettings");
            check(preferences && preferences->isEnabled(), "the preferences command is usable");
            // Registered before the trigger at the end of this run, because the trigger blocks
            // until the dialog closes and only the handler can act in the meantime.
            MTestModalDriver::onNextDialog("DSettings", [&](QDialog *dialog) {
                shown = true;
                auto *tree = dialog->findChild<QTreeWidget *>("treeWidget");
                auto *stack = dialog->findChild<QStackedWidget *>("stackedWidget");
                // Top-level item 2 of the tree is the grid page, and the stacked widget's page
                // index follows the tree's order, hence the check for index 2.
                clickItem(tree, tree->topLevelItem(2)); // Grid
                check(stack->currentIndex() == 2, "the grid page shows");
                MTestModalDriver::click(dialog->findChild<QCheckBox *>("editshowGrid"));

                clickItem(tree, tree->topLevelItem(5)); // Shortcuts
                auto *view = dialog->findChild<QTableView *>("shortcutView");
                // Searched for and clicked, as a painter finds a command.
                MTestModalDriver::typeOver(dialog->findChild<QLineEdit *>("shortcutSearch"), "contact");
                // The search term alone must narrow the table to the single contact row, which the
                // check below requires.
                QTest::keyClick(dialog->findChild<QLineEdit *>("shortcutSearch"), Qt::Key_Return);
                check(view->model()->rowCount() == 1, "the search finds the contact command");
                // Leading columns of the table can be hidden, and a hidden column has no rectangle
                // to click, so the first visible column is found first.
                int firstShown = 0;
                while (view->isColumnHidden(firstShown))
                    ++firstShown;
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  view->visualRect(view->model()->index(0, firstShown)).center());
                // The click on the filtered table must also move the current row of the action
                // list behind it, which is the row the edit button works on.
                auto *current = qobject_cast<MAction *>(static_cast<DSettings *>(dialog)->actionList()->currentItem());
                check(current && current->description() == "Contact us", "the contact command is selected");
                // Registered before the edit button is clicked, because that click opens the
                // recorder modally and returns only after Ok has closed it.
                MTestModalDriver::onNextDialog("DEditShortcut", [&](QDialog *edit) {
                    QTest::keyClick(static_cast<DEditShortcut *>(edit)->keyEdit(), Qt::Key_F9,
                                    Qt::ControlModifier | Qt::ShiftModifier);
                    QTest::mouseClick(edit->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
                });
                QTest::mouseClick(dialog->findChild<QPushButton *>("btnEditShortcut"), Qt::LeftButton);
                // Taken before Ok, which closes the dialog.
                MTestScreenshot::keep(dialog->grab(), QStringLiteral("kalmidraw-preferences-shortcuts.png"));
                QTest::mouseClick(dialog->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            });
            // Returns only once the handler has pressed Ok, so the new shortcut is in force for
            // the key click that follows.
            preferences->trigger();
            // The new shortcut, typed in the window.
            QApplication::setActiveWindow(window);
            QTest::keyClick(window, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
            // Waits up to QTest's default timeout for the catcher to receive the URL the contact
            // command opens.
            QTest::qWaitFor([&] { return !catcher.urls.isEmpty(); });
            opened = catcher.urls;
        });

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(result, 0);
        QVERIFY(shown);
        // Read after the run ends, so the values are what the preferences stored, under "Action/"
        // plus the command's object name.
        QSettings store;
        QCOMPARE(store.value("showGrid").toBool(), !gridBefore);
        QCOMPARE(store.value("Action/actionContact_us").toString(), QString("Ctrl+Shift+F9"));
        // No message box of any kind came up, a restart question included.
        QCOMPARE(script.requests().size(), 0); // no restart asked for
        QCOMPARE(opened.size(), 1);
        // The expected URL is the server address set at the start of the run with the contact
        // page's path appended.
        QCOMPARE(opened.first().toString(), QString("http://127.0.0.1:9/contact-us/"));
    }

    // Every shown command of the window that holds a key is a row of the
    // shortcut list with that key (the brush keys of Tools > Select brush
    // among them), and no key is on two rows.
    void everyKeyListed()
    {
        QStringList unlisted, shared;
        int brushKeys = 0;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            DSettings dialog(window);
            // Maps each key string to the description of the last row holding it; any key met a
            // second time is recorded as shared.
            QHash<QString, QString> holders;
            for (int i = 0; i < dialog.actionList()->count(); ++i) {
                auto *row = qobject_cast<MAction *>(dialog.actionList()->item(i));
                if (row->shortCut().isEmpty())
                    continue;
                if (holders.contains(row->shortCut()))
                    shared << row->shortCut();
                holders.insert(row->shortCut(), row->description());
            }
            // Goes the other way, from the window's commands to the list; hidden commands and
            // commands without a key are skipped.
            for (QAction *action : MWindowCommands::of(window)) {
                if (!action->isVisible() || action->shortcut().isEmpty())
                    continue;
                // PortableText gives the same form the list shows, such as "Ctrl+Shift+F9", so the
                // two strings can be compared directly.
                const QString keys = action->shortcut().toString(QKeySequence::PortableText);
                MAction *row = rowOf(&dialog, action->objectName());
                // A command is reported when it has no object name, has no row, or its row shows a
                // different key.
                if (action->objectName().isEmpty() || !row || row->shortCut() != keys)
                    unlisted << QStringLiteral("%1 (%2)").arg(action->text(), keys);
                // Counts only single-digit Ctrl keys that have a row: "Ctrl+3" counts, while
                // "Ctrl+Shift+3" and "Ctrl+10" do not; at least one such key must be listed.
                if (QRegularExpression("^Ctrl\\+[0-9]$").match(keys).hasMatch() && row)
                    ++brushKeys;
            }
        });
        QCOMPARE(result, 0);
        QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join(", ")));
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join(", ")));
        QVERIFY(brushKeys > 0);
    }

    // A command hidden for now (Add color, while a built-in palette shows)
    // keeps its key for when it shows again: giving that key to another
    // command asks first, naming the hidden one, and only an Ok moves it.
    void hiddenHolderIsAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("hiddenKeeps");
        QTest::addColumn<QString>("commandGets");
        // With Ok the key moves, so the hidden command ends up empty and the other command gets
        // Ctrl+K; with Cancel the hidden command keeps Ctrl+K and the other command gets nothing.
        QTest::newRow("replaced") << int(QMessageBox::Ok) << "" << "Ctrl+K";
        QTest::newRow("kept") << int(QMessageBox::Cancel) << "Ctrl+K" << "";
    }

    void hiddenHolderIsAsked()
    {
        QFETCH(int, answer);
        QFETCH(QString, hiddenKeeps);
        QFETCH(QString, commandGets);
        const QString hidden = QStringLiteral("actionAdd_color");
        const QString command = QStringLiteral("actionEdit_layer_effect_settings");
        {
            QSettings store;
            // Cleared and written before the window starts, so the run loads exactly this one
            // stored shortcut.
            store.clear();
            // As the painter set it while a palette of theirs showed.
            store.setValue(QStringLiteral("Action/") + hidden, QStringLiteral("Ctrl+K"));
        }
        MTestDialogScript script;
        script.answer(answer);
        bool wasHidden = false;
        QString heldBefore, hiddenAfter, commandAfter;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            QAction *holder = window->findChild<QAction *>(hidden);
            // Read at the start of the run: the test proves only what it claims if the holder
            // really is hidden then.
            wasHidden = holder && !holder->isVisible();
            heldBefore = holder ? holder->shortcut().toString(QKeySequence::PortableText) : QString();
            MTestModalDriver::onNextDialog("DSettings", [&](QDialog *dialog) {
                auto *settings = static_cast<DSettings *>(dialog);
                MAction *row = rowOf(settings, command);
                if (!row)
                    return;
                // The row is selected directly rather than by a click on the table, since only the
                // selected row matters to the edit button.
                settings->actionList()->setCurrentRow(settings->actionList()->indexOf(row));
                MTestModalDriver::onNextDialog("DEditShortcut", [](QDialog *edit) {
                    QTest::keyClick(static_cast<DEditShortcut *>(edit)->keyEdit(), Qt::Key_K, Qt::ControlModifier);
                    QTest::mouseClick(edit->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
                });
                QTest::mouseClick(dialog->findChild<QPushButton *>("btnEditShortcut"), Qt::LeftButton);
                QTest::mouseClick(dialog->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            });
            window->findChild<QAction *>("actionEditSettings")->trigger();
            // Read after the trigger returns, which is after Ok has applied or declined the move.
            hiddenAfter = holder ? holder->shortcut().toString(QKeySequence::PortableText) : QString();
            commandAfter = window->findChild<QAction *>(command)->shortcut().toString(QKeySequence::PortableText);
        });
        QCOMPARE(result, 0);
        QVERIFY(wasHidden);
        QCOMPARE(heldBefore, QString("Ctrl+K"));
        // Exactly one question: the one about the hidden holder, answered with the row's answer.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text,
                 QString("The shortcut Ctrl+K already exists for action 'Add color to current palette', which is "
                         "hidden now and gets it back when it shows. Do you want to replace it?"));
        QCOMPARE(hiddenAfter, hiddenKeeps);
        QCOMPARE(commandAfter, commandGets);
        // And so the next start finds them.
        QSettings store;
        // The default value Ctrl+K makes a missing entry read as Ctrl+K, so the "replaced" row
        // passes only if an empty value is actually stored for the hidden command.
        QCOMPARE(store.value(QStringLiteral("Action/") + hidden, QStringLiteral("Ctrl+K")).toString(), hiddenKeeps);
        QCOMPARE(store.value(QStringLiteral("Action/") + command).toString(), commandGets);
    }

    // A key given in the list does what the list shows in the real window,
    // typed on a German keyboard, and again after a restart; a key given to
    // a second command is asked about and moved; a key that cannot be a
    // shortcut is refused in words and the command keeps its own.
    void keysDoWhatTheListShows_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("command"); // given the keys
        QTest::addColumn<QString>("shown");   // the list's keys of the command after Ok
        QTest::addColumn<QString>("holder");  // the command that held the keys, asked about
        QTest::addColumn<QString>("pressed"); // in the window after Ok: the keys the list shows
        QTest::addColumn<int>("tool");        // the tool they choose
        // Ctrl+2 is taken from brush 2's command, which is asked about, and afterwards it chooses
        // the line tool while the brush stays the same.
        QTest::newRow("Ctrl+2") << "Ctrl+2" << "actionLineTool" << "Ctrl+2" << "actionSelectBrush2" << "Ctrl+2"
                                << int(MTool::LineTool);
        // F is taken from the fill tool, which is asked about, and afterwards it chooses the line
        // tool.
        QTest::newRow("a tool's letter") << "F" << "actionLineTool" << "F" << "actionFillTool" << "F"
                                         << int(MTool::LineTool);
        // A dead key is refused, so the fill tool keeps F and no question is asked; F still
        // chooses the fill tool.
        QTest::newRow("dead key") << "dead circumflex" << "actionFillTool" << "F" << "" << "F" << int(MTool::FillTool);
        // On the German layout the list shows AltGr+Q as "@", yet pressing AltGr+Q in the window
        // chooses the fill tool.
        QTest::newRow("AltGr+Q") << "AltGr+Q" << "actionFillTool" << "@" << "" << "AltGr+Q" << int(MTool::FillTool);
    }

    void keysDoWhatTheListShows()
    {
        QFETCH(QString, keys);
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QFETCH(QString, holder);
        QFETCH(QString, pressed);
        QFETCH(int, tool);
        // Starts without stored shortcuts, so the keys in place are the program's own plus the one
        // change this row makes.
        QSettings().clear();
        MTestXInput keyboard;
        // These tests type through the X server, so they need working X input injection and the
        // layout switch below.
        QVERIFY(keyboard.usable());
        QVERIFY(keyboardLayout("de"));
        MTestDialogScript script;
        // The answer to a replacement question; rows whose keys have no holder get no question to
        // answer.
        script.answer(QMessageBox::Ok);
        QString failure, refusal, holderName;
        auto check = [&failure](bool ok, const QString &what) {
            if (!ok && failure.isEmpty())
                failure = what;
        };
        // The keys typed on the canvas; the tool they chose, or -1.
        auto typed = [&](MMainWindow *window) {
            // Starts from the brush tool so that any tool the keys choose shows as a change; none
            // of the rows expects the brush tool.
            window->tools()->activate(MTool::BrushTool, true);
            // Noted so that keys which once chose a brush, such as Ctrl+2, are seen not to change
            // the brush any more.
            const int brush = window->libraries()->brushes()->currentRow();
            check(MTestMainWindow::focusView(window->view()), "the view has the focus");
            keyboard.chord(symbolsOf(pressed));
            keyboard.sync();
            (void)QTest::qWaitFor([&] { return window->tools()->currentToolId() != MTool::BrushTool; }, 5000);
            check(window->libraries()->brushes()->currentRow() == brush, "the brush stays");
            return window->tools()->currentToolId();
        };
        // What the list shows of the command and of the keys' holder before.
        auto listed = [&](MMainWindow *window, const QString &name) {
            // A fresh dialog reads the list as it stands now, after the earlier Ok or after a
            // restart.
            DSettings dialog(window);
            MAction *row = rowOf(&dialog, name);
            return row ? row->shortCut() : QStringLiteral("(not listed)");
        };
        int firstTool = -1, secondTool = -1;
        QString firstShown, secondShown, secondHolder;
        // The first run changes the shortcut and types it; the second run starts again and reads
        // everything from the stored settings.
        const int first = runMainWindowOnce([&](MMainWindow *window) {
            MTestModalDriver::onNextDialog("DSettings", [&](QDialog *dialog) {
                auto *settings = static_cast<DSettings *>(dialog);
                MAction *row = rowOf(settings, command);
                check(row, "the command is listed");
                // The holder's description is read before Ok moves the keys, so that the expected
                // question text can be built from it.
                if (!holder.isEmpty() && rowOf(settings, holder))
                    holderName = rowOf(settings, holder)->description();
                settings->actionList()->setCurrentRow(settings->actionList()->indexOf(row));
                MTestModalDriver::onNextDialog("DEditShortcut", [&](QDialog *edit) {
                    typeIntoRecorder(static_cast<DEditShortcut *>(edit)->keyEdit(), keys);
                    auto *label = edit->findChild<QLabel *>("refusalLabel");
                    // The refusal is read before Ok is pressed and only when the label is visible;
                    // it stays empty otherwise.
                    if (label && label->isVisibleTo(edit))
                        refusal = label->text();
                    MTestScreenshot::keep(edit->grab(), QStringLiteral("kalmidraw-shortcut-%1.png").arg(QTest::currentDataTag()));
                    QTest::mouseClick(edit->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
                });
                QTest::mouseClick(dialog->findChild<QPushButton *>("btnEditShortcut"), Qt::LeftButton);
                QTest::mouseClick(dialog->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            });
            window->findChild<QAction *>("actionEditSettings")->trigger();
            // Read through the list rather than from the QAction, because the list is what the
            // painter sees.
            firstShown = listed(window, command);
            firstTool = typed(window);
        });
        const int second = runMainWindowOnce([&](MMainWindow *window) {
            secondShown = listed(window, command);
            // After the restart the holder must list no key at all, proving that the move was
            // stored.
            if (!holder.isEmpty())
                secondHolder = listed(window, holder);
            secondTool = typed(window);
        });
        // Set back before the checks below, since a failing QVERIFY returns at once and would
        // leave the German layout in place.
        keyboardLayout("us");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(first, 0);
        QCOMPARE(second, 0);
        if (holder.isEmpty()) {
            QCOMPARE(script.requests().size(), 0);
        } else {
            QCOMPARE(script.requests().size(), 1);
            // The question names the keys in the list's form, for example "@", together with the
            // holder's description read before the change.
            QCOMPARE(script.requests().first().text,
                     QString("The shortcut %1 already exists for action '%2'. Do you want to replace it?")
                         .arg(shown, holderName));
            QCOMPARE(secondHolder, QString());
        }
        // Only the dead key row is refused; every other row must show no refusal.
        QCOMPARE(refusal.isEmpty(), keys != "dead circumflex");
        if (!refusal.isEmpty())
            QCOMPARE(refusal, QString("A dead key cannot be a shortcut: it only waits for the next key. The shortcut is "
                                      "kept as it was."));
        QCOMPARE(firstShown, shown);
        QCOMPARE(secondShown, shown);
        QCOMPARE(firstTool, tool);
        QCOMPARE(secondTool, tool);
    }

    // Each number field of the preferences takes the range of its setting,
    // fractional bounds included, and the language list offers English
    // even where no translation file is installed.
    void fieldsTakeTheSettingsRanges()
    {
        QStringList wrong;
        QStringList languages;
        QString failure;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            MTestModalDriver::onNextDialog("DSettings", [&](QDialog *dialog) {
                auto *settings = static_cast<DSettings *>(dialog);
                // Covers every setting item; items whose editor is neither an integer nor a
                // decimal spin box are skipped.
                for (const MSettingItem &item : MSettings::instance()->items()) {
                    double minimum = 0, maximum = 0;
                    if (auto *spin = qobject_cast<QSpinBox *>(settings->editor(item.key))) {
                        minimum = spin->minimum();
                        maximum = spin->maximum();
                    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(settings->editor(item.key))) {
                        minimum = box->minimum();
                        maximum = box->maximum();
                    } else {
                        continue;
                    }
                    // A bound of -1.0 on an item is not compared; any other bound must equal the
                    // editor's bound exactly, fractions included.
                    if ((item.minimum != -1.0 && minimum != item.minimum)
                        || (item.maximum != -1.0 && maximum != item.maximum))
                        wrong << QStringLiteral("%1: %2 to %3 for %4 to %5")
                                     .arg(item.label).arg(minimum).arg(maximum).arg(item.minimum).arg(item.maximum);
                }
                auto *combo = dialog->findChild<QComboBox *>("edituserLangId");
                // With no combo box found, nothing is collected and the comparison with the single
                // English entry fails.
                for (int i = 0; combo && i < combo->count(); ++i)
                    languages << combo->itemData(i).toString() + " " + combo->itemText(i);
                MTestScreenshot::keep(dialog->grab(), QStringLiteral("kalmidraw-preferences-user.png"));
                // Cancel, so this test stores nothing.
                QTest::mouseClick(dialog->findChild<QPushButton *>("BtnCancel"), Qt::LeftButton);
            });
            if (QFile::exists(MUtility::translationFilePath("en")))
                failure = "no English translation file is installed";
            window->findChild<QAction *>("actionEditSettings")->trigger();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(result, 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
        QCOMPARE(languages, QStringList({"en English"}));
    }

    // A new language is offered a restart; declining it keeps the window.
    void languageAsksRestart()
    {
        MTestDialogScript script;
        script.answer(1); // "Don't restart"
        QString failure;
        QStringList made;
        QString chosen;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            // The translations the list needs, for this run only.
            for (const QString &id : {QString("en"), QString("fr")}) {
                const QString path = MUtility::translationFilePath(id);
                QFile file(path);
                if (!QFile::exists(path) && file.open(QIODevice::WriteOnly))
                    made.append(path);
            }
            // English is the current language, so choosing French counts as a change of language.
            MSettings::instance()->set_userLangId("en");
            MTestModalDriver::onNextDialog("DSettings", [&](QDialog *dialog) {
                auto *combo = dialog->findChild<QComboBox *>("edituserLangId");
                // Exactly the two created translations must be offered, English and French.
                if (!combo || combo->count() != 2) {
                    failure = "both languages are offered";
                    return;
                }
                combo->setCurrentIndex(combo->findData("fr"));
                chosen = combo->currentText();
                QTest::mouseClick(dialog->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            });
            window->findChild<QAction *>("actionEditSettings")->trigger();
            // Runs after the trigger has returned, which is after the dialog has used the files.
            for (const QString &path : made)
                QFile::remove(path);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(result, 0);
        QCOMPARE(chosen, QString("French"));
        // The choice is stored even though the restart was declined.
        QCOMPARE(QSettings().value("userLangId").toString(), QString("fr"));
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, QString("You must restart the application to apply these changes."));
        QCOMPARE(script.requests().first().buttons, QStringList({"Restart", "Don't restart"}));
    }
    // The default paper's sides in the preferences take what the New
    // document dialog takes, and an out-of-bounds value stored as the
    // program starts is read as the setting's default, giving a start
    // document a stroke lands on.
    void defaultPaperBounds_data()
    {
        QTest::addColumn<QVariant>("width");  // as stored
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<QSize>("paper"); // of the start document
        // Out-of-bounds or unreadable sides are read as the default of 1000; in the "negative" row
        // only the width falls back, and 300 stays as the height.
        QTest::newRow("0 x 0") << QVariant(0) << QVariant(0) << QSize(1000, 1000);
        QTest::newRow("negative") << QVariant(-40) << QVariant(300) << QSize(1000, 300);
        QTest::newRow("garbage") << QVariant("wide") << QVariant("1e999") << QSize(1000, 1000);
        QTest::newRow("in bounds") << QVariant(640) << QVariant(480) << QSize(640, 480);
    }

    void defaultPaperBounds()
    {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QFETCH(QSize, paper);
        {
            QSettings store;
            store.clear();
            store.setValue(QStringLiteral("defaultWidth"), width);
            store.setValue(QStringLiteral("defaultHeight"), height);
        }
        MTestDialogScript script;
        // One "don't save" answer for each of two questions about the stroke drawn below.
        script.answer(1).answer(1); // don't save
        QString failure;
        auto check = [&failure](bool ok, const QString &what) {
            if (!ok && failure.isEmpty())
                failure = what;
        };
        QSizeF startPaper;
        int painted = -1;
        QSize settingsRange, newDocumentRange;
        int afterZero = -1;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            // The paper's painted size must equal the data's paper size, proving how the stored
            // sides were read.
            startPaper = canvas->paper()->paintedRect().size();
            check(MTestMainWindow::zoomSettled(window->view()), "the view settles");
            const QPointF middle = canvas->paper()->paintedRect().center();
            // A short stroke across the middle of the paper; it must leave painted pixels, so the
            // start document takes strokes.
            check(MTestMainWindow::drag(window->view(), middle - QPointF(0.4, 0), middle + QPointF(0.4, 0), 8),
                  "the stroke is drawn");
            painted = MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas));

            // New is opened only to read the range of its width box, then cancelled.
            MTestModalDriver::onNextDialog("DNewDocument", [&](QDialog *dialog) {
                auto *side = dialog->findChild<QSpinBox *>("sbWidth");
                newDocumentRange = QSize(side->minimum(), side->maximum());
                QTest::mouseClick(dialog->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
            });
            window->findChild<QAction *>("actionFileNew")->trigger();
            MTestModalDriver::onNextDialog("DSettings", [&](QDialog *dialog) {
                auto *side = dialog->findChild<QSpinBox *>("editdefaultWidth");
                settingsRange = QSize(side->minimum(), side->maximum());
                // Zero lies below the box's minimum of 1, so the value in force stays the starting
                // width, which is what afterZero must show.
                MTestModalDriver::typeOver(side, QStringLiteral("0"));
                QTest::mouseClick(dialog->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            });
            window->findChild<QAction *>("actionEditSettings")->trigger();
            afterZero = MSettings::instance()->defaultWidth();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(result, 0);
        QCOMPARE(startPaper, QSizeF(paper));
        QVERIFY2(painted > 0, qPrintable(QString::number(painted)));
        // Both dialogs must give the width the same range, from 1 to 1000000.
        QCOMPARE(newDocumentRange, QSize(1, 1000000));
        QCOMPARE(settingsRange, newDocumentRange);
        // A 0 typed in the preferences is not taken.
        QCOMPARE(afterZero, paper.width());
    }
};

// QTEST_APPLESS_MAIN makes no application object before the tests; every widget here is made
// inside a window run.
QTEST_APPLESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
