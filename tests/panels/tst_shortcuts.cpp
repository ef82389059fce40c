/*
 * Tests the shortcuts page of the settings dialog, the per-row edit dialog and the key recorder
 * over a small window of four named commands. Each Window adds its actions first and only then
 * calls MActionShortcuts::load, so any shortcut stored under "Action/<object name>" replaces the
 * built-in one. init clears QSettings before every test function and data row, so stored shortcuts
 * never carry over from one test to the next. Modal dialogs are handled by registering a
 * MTestModalDriver handler before the call that opens them, and message boxes are answered and
 * recorded by an MTestDialogScript. Edits stay in the dialog's rows until Ok copies them to the
 * commands and stores the changed ones.
 */
#include "deditshortcut.h"
#include "dsettings.h"
#include "maction.h"
#include "mactionlist.h"
#include "mactionshortcuts.h"
#include "mkeysequenceedit.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestmodaldriver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeWidget>
#include <QTest>

// The shortcuts page, the shortcut dialog and the key recorder, over a
// small window of four named commands.
namespace {
// Holds the four commands; alpha, beta and delta have built-in shortcuts and gamma has none. Their
// object names are also the keys under which shortcuts are stored.
struct Window
{
    QMainWindow window;
    QAction *alpha;
    QAction *beta;
    QAction *gamma;
    QAction *delta;

    Window()
    {
        alpha = add("actionAlpha", "Alpha", QKeySequence("Ctrl+A"));
        beta = add("actionBeta", "Beta...", QKeySequence("Ctrl+B"));
        gamma = add("actionGamma", "Gamma", QKeySequence());
        delta = add("actionDelta", "Delta", QKeySequence("F7"));
        // Called after all four actions exist, so stored shortcuts override the built-ins set just
        // above, as defaultSurvivesStoredShortcut shows with Ctrl+J.
        MActionShortcuts::load(&window);
    }
    QAction *add(const char *name, const QString &text, const QKeySequence &shortcut)
    {
        auto *action = new QAction(text, &window);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        window.addAction(action);
        return action;
    }
};

// qobject_cast yields null if the item is not an MAction, so callers must pass an index that holds
// a command row.
MAction *row(DSettings &dialog, int index)
{
    return qobject_cast<MAction *>(dialog.actionList()->item(index));
}

// Searches the rows linearly because the tests do not assume that the list keeps the order in
// which the actions were added. Returns -1 when the action is not listed.
int rowOf(DSettings &dialog, QAction *action)
{
    for (int i = 0; i < dialog.actionList()->count(); ++i) {
        if (row(dialog, i)->action() == action)
            return i;
    }
    return -1;
}

// Edits the current row's shortcut in its dialog by typing the keys.
void typeShortcut(DSettings &dialog, const std::function<void(QWidget *)> &keys, bool ok = true)
{
    // The handler must be registered before editShortcut, which opens the edit dialog modally. The
    // handler types the keys into the recorder and then presses Ok or Cancel from inside that
    // dialog. done becomes true only if the handler ran, so the QVERIFY catches an edit that never
    // opened a dialog.
    bool done = false;
    MTestModalDriver::onNextDialog("DEditShortcut", [&](QDialog *edit) {
        keys(static_cast<DEditShortcut *>(edit)->keyEdit());
        QTest::mouseClick(edit->findChild<QPushButton *>(ok ? "btnOk" : "btnCancel"), Qt::LeftButton);
    }, &done);
    dialog.editShortcut();
    QVERIFY(done);
}

QStringList actionKeys()
{
    // With the names set in initTestCase, a default QSettings always opens the same store that the
    // dialog writes to.
    QSettings store;
    store.beginGroup("Action");
    return store.allKeys();
}
} // namespace

class TestShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // These names give default-constructed QSettings objects a fixed store, both in the tests
        // and in the code under test.
        QCoreApplication::setOrganizationName("Vantorel");
        QCoreApplication::setApplicationName("KalmiDraw");
    }
    void init()
    {
        // Qt calls init before each test function and each data row, so every case starts with no
        // stored shortcuts.
        QSettings().clear();
    }

    void rowsOfTheWindow()
    {
        Window w;
        DSettings dialog(&w.window);
        QCOMPARE(dialog.actionList()->count(), 4);
        MAction *beta = row(dialog, rowOf(dialog, w.beta));
        // The row shows "Beta" for the action text "Beta...", so the trailing dots are not part of
        // the description.
        QCOMPARE(beta->description(), QString("Beta"));
        QCOMPARE(beta->shortCut(), QString("Ctrl+B"));
        // Without a window there is nothing to list.
        DSettings alone;
        QCOMPARE(alone.actionList()->count(), 0);
    }

    void conflict_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("replace") << int(QMessageBox::Ok);
        QTest::newRow("keep") << int(QMessageBox::Cancel);
    }
    // Alpha takes Ctrl+B, which beta already has, so exactly one question is asked. With Ok, the
    // shortcut moves to alpha and beta is left empty. With Cancel, both rows keep their shortcuts.
    void conflict()
    {
        QFETCH(int, answer);
        Window w;
        DSettings dialog(&w.window);
        MTestDialogScript script;
        script.answer(answer);
        dialog.actionList()->setCurrentRow(rowOf(dialog, w.alpha));
        typeShortcut(dialog, [](QWidget *keys) { QTest::keyClick(keys, Qt::Key_B, Qt::ControlModifier); });
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().title, QString("Shortcut"));
        QCOMPARE(script.requests().first().text,
                 QString("The shortcut Ctrl+B already exists for action 'Beta'. Do you want to replace it?"));
        const bool replaced = answer == QMessageBox::Ok;
        QCOMPARE(row(dialog, rowOf(dialog, w.alpha))->shortCut(), QString(replaced ? "Ctrl+B" : "Ctrl+A"));
        QCOMPARE(row(dialog, rowOf(dialog, w.beta))->shortCut(), QString(replaced ? "" : "Ctrl+B"));
        // Nothing reaches the commands before Ok.
        QCOMPARE(w.alpha->shortcut(), QKeySequence("Ctrl+A"));
    }

    void noQuestion_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::newRow("its own shortcut") << false;
        QTest::newRow("cleared") << true;
    }
    void noQuestion()
    {
        QFETCH(bool, clear);
        Window w;
        // After the clear, beta's empty shortcut equals gamma's empty one. Typing Ctrl+B on beta
        // gives it back its own shortcut. Neither case counts as a conflict.
        w.gamma->setShortcut(QKeySequence()); // two commands without a shortcut
        DSettings dialog(&w.window);
        MTestDialogScript script;
        dialog.actionList()->setCurrentRow(rowOf(dialog, w.beta));
        typeShortcut(dialog, [clear](QWidget *keys) {
            if (clear)
                QMetaObject::invokeMethod(keys, "slotClearShortcut");
            else
                QTest::keyClick(keys, Qt::Key_B, Qt::ControlModifier);
        });
        QCOMPARE(script.requests().size(), 0);
        QCOMPARE(row(dialog, rowOf(dialog, w.beta))->shortCut(), QString(clear ? "" : "Ctrl+B"));
    }

    // F9 is typed but the edit is cancelled, so alpha keeps Ctrl+A.
    void editCancelledOrWithoutRow()
    {
        Window w;
        DSettings dialog(&w.window);
        dialog.actionList()->setCurrentRow(rowOf(dialog, w.alpha));
        typeShortcut(dialog, [](QWidget *keys) { QTest::keyClick(keys, Qt::Key_F9); }, false);
        QCOMPARE(row(dialog, rowOf(dialog, w.alpha))->shortCut(), QString("Ctrl+A"));
        // With no current row, editShortcut and resetShortcut are still called; the test passes as
        // long as both return without opening a dialog.
        dialog.actionList()->setCurrentRow(-1);
        dialog.editShortcut(); // no dialog, no change
        dialog.resetShortcut();
    }

    // The first and the last row of the list, as any other.
    void reset()
    {
        Window w;
        DSettings dialog(&w.window);
        const int last = dialog.actionList()->count() - 1;
        // The defaults are read before anything is changed, so they hold the built-in shortcuts of
        // whichever commands sit first and last.
        const QStringList defaults{row(dialog, 0)->shortCut(), row(dialog, last)->shortCut()};
        row(dialog, 0)->set_shortCut("F11");
        row(dialog, last)->set_shortCut("F12");
        dialog.actionList()->setCurrentRow(0);
        // Resetting affects only the current row, so the last row keeps F12 until it becomes
        // current itself.
        dialog.resetShortcut();
        QCOMPARE(row(dialog, 0)->shortCut(), defaults.at(0));
        QCOMPARE(row(dialog, last)->shortCut(), QString("F12"));
        dialog.actionList()->setCurrentRow(last);
        dialog.resetShortcut();
        QCOMPARE(row(dialog, last)->shortCut(), defaults.at(1));

        for (int i = 0; i <= last; ++i)
            row(dialog, i)->set_shortCut("Ctrl+Q");
        // resetAllShortcuts restores every row to its built-in shortcut, including gamma's empty
        // one, even though all rows were set to Ctrl+Q.
        dialog.resetAllShortcuts();
        QCOMPARE(row(dialog, rowOf(dialog, w.alpha))->shortCut(), QString("Ctrl+A"));
        QCOMPARE(row(dialog, rowOf(dialog, w.gamma))->shortCut(), QString());
    }

    // The built-in shortcut is the one the window had before the stored
    // ones were applied.
    void defaultSurvivesStoredShortcut()
    {
        QSettings().setValue("Action/actionAlpha", "Ctrl+J");
        Window w;
        // Here load has applied the stored Ctrl+J, yet resetting the row below gives Ctrl+A, the
        // shortcut set before load ran.
        QCOMPARE(w.alpha->shortcut(), QKeySequence("Ctrl+J"));
        DSettings dialog(&w.window);
        dialog.actionList()->setCurrentRow(rowOf(dialog, w.alpha));
        dialog.resetShortcut();
        QCOMPARE(row(dialog, rowOf(dialog, w.alpha))->shortCut(), QString("Ctrl+A"));
        bool done = false;
        MTestModalDriver::onNextDialog("DEditShortcut", [&](QDialog *edit) {
            // Inside the edit dialog, btnDefault also yields the built-in Ctrl+A. After F3 is
            // typed, btnReset goes back to Ctrl+A, which is the row's value here because the row
            // was reset just before. Cancel then closes the dialog without applying anything.
            QTest::mouseClick(edit->findChild<QPushButton *>("btnDefault"), Qt::LeftButton);
            QCOMPARE(static_cast<DEditShortcut *>(edit)->shortcut(), QString("Ctrl+A"));
            QTest::keyClick(static_cast<DEditShortcut *>(edit)->keyEdit(), Qt::Key_F3);
            QTest::mouseClick(edit->findChild<QPushButton *>("btnReset"), Qt::LeftButton);
            QCOMPARE(static_cast<DEditShortcut *>(edit)->shortcut(), QString("Ctrl+A"));
            QTest::mouseClick(edit->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        }, &done);
        dialog.editShortcut();
        QVERIFY(done);
    }

    void okAppliesAndStoresCancelDrops_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void okAppliesAndStoresCancelDrops()
    {
        QFETCH(bool, ok);
        Window w;
        DSettings dialog(&w.window);
        row(dialog, rowOf(dialog, w.gamma))->set_shortCut("Ctrl+G");
        row(dialog, rowOf(dialog, w.delta))->set_shortCut(QString());
        // Only Ok applies the rows to the commands and stores them. Gamma gains Ctrl+G and delta
        // loses F7, while alpha is untouched and therefore not stored.
        QTest::mouseClick(dialog.findChild<QPushButton *>(ok ? "btnOk" : "BtnCancel"), Qt::LeftButton);
        QCOMPARE(w.gamma->shortcut(), ok ? QKeySequence("Ctrl+G") : QKeySequence());
        QCOMPARE(w.delta->shortcut(), ok ? QKeySequence() : QKeySequence("F7"));
        QCOMPARE(w.alpha->shortcut(), QKeySequence("Ctrl+A"));
        QStringList stored = actionKeys();
        stored.sort();
        // Only the two changed commands are written. Delta is stored even though its shortcut is
        // now empty.
        QCOMPARE(stored, ok ? QStringList({"actionDelta", "actionGamma"}) : QStringList());
        if (ok) {
            QCOMPARE(QSettings().value("Action/actionGamma").toString(), QString("Ctrl+G"));
            // The next start: the cleared one stays cleared, an unchanged one
            // keeps its built-in shortcut.
            Window again;
            // A new Window loads what Ok stored: gamma gets Ctrl+G, delta stays cleared rather
            // than falling back to F7, and alpha, which has no stored key, keeps its built-in
            // Ctrl+A.
            QCOMPARE(again.gamma->shortcut(), QKeySequence("Ctrl+G"));
            QCOMPARE(again.delta->shortcut(), QKeySequence());
            QCOMPARE(again.alpha->shortcut(), QKeySequence("Ctrl+A"));
        }
    }

    // Return in the search field filters the list and opens nothing.
    void search()
    {
        Window w;
        DSettings dialog(&w.window);
        auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
        // The page that holds the shortcut search is made current before the dialog is shown.
        tree->setCurrentItem(tree->topLevelItem(5)); // the page the painter searches on
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *field = dialog.findChild<QLineEdit *>("shortcutSearch");
        auto *view = dialog.shortcutView();
        field->setText("  AMM ");
        // The search is trimmed and case-insensitive: "  AMM " matches only "Gamma" among Alpha,
        // Beta, Gamma and Delta.
        QCOMPARE(view->model()->rowCount(), 1);
        dialog.actionList()->setCurrentRow(rowOf(dialog, w.gamma));
        bool opened = false;
        // Any dialog that opens sets opened. The 100 ms wait gives a dialog opened later through
        // the event loop time to appear before the check.
        MTestModalDriver::onNextDialog("QDialog", [&](QDialog *) { opened = true; });
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(100);
        QVERIFY(!opened);
        QVERIFY(dialog.isVisible());
        QCOMPARE(view->model()->rowCount(), 1);
        field->clear();
        // Clearing the field lifts the filter, so all four rows show again.
        QCOMPARE(view->model()->rowCount(), 4);
    }

    void copy()
    {
        Window w;
        DSettings dialog(&w.window);
        dialog.copyShortcuts();
        QString expected;
        for (int i = 0; i < dialog.actionList()->count(); ++i) {
            // The expected text has one "description<TAB>shortcut" line for each row with a
            // shortcut. Gamma has none, which leaves three lines.
            if (!row(dialog, i)->shortCut().isEmpty())
                expected += row(dialog, i)->description() + "\t" + row(dialog, i)->shortCut() + "\n";
        }
        QCOMPARE(expected.count('\n'), 3);
        QCOMPARE(QApplication::clipboard()->text(), expected);
        for (int i = 0; i < dialog.actionList()->count(); ++i)
            row(dialog, i)->set_shortCut(QString());
        dialog.copyShortcuts();
        // With every shortcut cleared, copying puts empty text on the clipboard.
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    void keyRules_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // A modifier key pressed alone, including AltGr with no modifier, translates to 0. Shift
        // is dropped when it only produces a symbol, as with "!". It is kept with a letter, space
        // or function key. The keypad modifier is dropped while Ctrl is kept.
        QTest::newRow("shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << 0;
        QTest::newRow("control alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "" << 0;
        QTest::newRow("altgr alone") << int(Qt::Key_AltGr) << 0 << "" << 0;
        QTest::newRow("shift+1 types !") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << "!" << int(Qt::Key_Exclam);
        QTest::newRow("shift+a keeps shift") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A"
                                             << int(Qt::SHIFT | Qt::Key_A);
        QTest::newRow("shift+space keeps shift") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << " "
                                                 << int(Qt::SHIFT | Qt::Key_Space);
        QTest::newRow("shift+F5 keeps shift") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << ""
                                              << int(Qt::SHIFT | Qt::Key_F5);
        QTest::newRow("ctrl+alt+meta") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)
                                       << "" << int(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_K);
        QTest::newRow("keypad dropped") << int(Qt::Key_5) << int(Qt::KeypadModifier | Qt::ControlModifier) << "5"
                                        << int(Qt::CTRL | Qt::Key_5);
    }
    void keyRules()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(MKeySequenceEdit::translateKey(key, Qt::KeyboardModifiers(modifiers), text), expected);
    }

    void recordsUpToFourKeys()
    {
        MKeySequenceEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QSignalSpy changed(&edit, &MKeySequenceEdit::keySequenceChanged);
        // Shift alone records nothing and emits nothing.
        QTest::keyClick(&edit, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(changed.count(), 0);
        QTest::keyClick(&edit, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_1);
        QTest::keyClick(&edit, Qt::Key_2);
        QTest::keyClick(&edit, Qt::Key_3);
        // Four keys fill one sequence: Ctrl+K, 1, 2, 3. The fifth key, F4, starts a new sequence
        // on its own. Each of the five keys emitted keySequenceChanged once.
        QCOMPARE(edit.keySequence(), QKeySequence(Qt::CTRL | Qt::Key_K, Qt::Key_1, Qt::Key_2, Qt::Key_3));
        QTest::keyClick(&edit, Qt::Key_F4);
        QCOMPARE(edit.keySequence(), QKeySequence(Qt::Key_F4));
        QCOMPARE(changed.count(), 5);
        // The line edit shows the sequence in the platform's native text form.
        QCOMPARE(edit.lineEdit()->text(), QKeySequence(Qt::Key_F4).toString(QKeySequence::NativeText));
        // Setting a sequence says nothing; clearing it does.
        edit.setKeySequence(QKeySequence("Ctrl+X"));
        QCOMPARE(changed.count(), 5);
        QMetaObject::invokeMethod(&edit, "slotClearShortcut");
        QCOMPARE(changed.count(), 6);
        QVERIFY(edit.keySequence().isEmpty());
        // Clearing an already empty sequence emits nothing more.
        QMetaObject::invokeMethod(&edit, "slotClearShortcut");
        QCOMPARE(changed.count(), 6);
    }

    // A key that cannot be a shortcut, or a modifier pressed and let go
    // alone, is refused in words and the recorder keeps the sequence set
    // last, even in the middle of a chord.
    void refusedKeys_data()
    {
        QTest::addColumn<int>("key");
        // The modifier of the release is Qt::NoModifier, so the press and release are sent by hand
        // rather than with keyClick.
        QTest::addColumn<int>("modifier"); // of the press; the release has none
        QTest::addColumn<QString>("words");
        const QString modifier = "A modifier key alone (Shift, Ctrl, Alt, AltGr or Meta) cannot be a shortcut. "
                                 "The shortcut is kept as it was.";
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << modifier;
        QTest::newRow("AltGr alone") << int(Qt::Key_AltGr) << int(Qt::GroupSwitchModifier) << modifier;
        QTest::newRow("dead circumflex") << int(Qt::Key_Dead_Circumflex) << 0
                                         << "A dead key cannot be a shortcut: it only waits for the next key. The "
                                            "shortcut is kept as it was.";
        QTest::newRow("unknown key") << int(Qt::Key_unknown) << 0
                                     << "This key cannot be a shortcut. The shortcut is kept as it was.";
    }
    void refusedKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifier);
        QFETCH(QString, words);
        MKeySequenceEdit edit;
        edit.setKeySequence(QKeySequence("F"));
        QSignalSpy refused(&edit, &MKeySequenceEdit::keyRefused);
        QTest::keyClick(&edit, Qt::Key_K, Qt::ControlModifier); // the first key of a chord
        // After the first key of a chord, the recorder already reports Ctrl+K instead of F.
        QCOMPARE(edit.keySequence(), QKeySequence("Ctrl+K"));
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifier));
        QApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&edit, &release);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(), words);
        // After the refusal, both the sequence and the text go back to F, the value set last with
        // setKeySequence, and the partial chord is dropped.
        QCOMPARE(edit.keySequence(), QKeySequence("F"));
        QCOMPARE(edit.lineEdit()->text(), QKeySequence("F").toString(QKeySequence::NativeText));
        // The next key starts a sequence of its own.
        QTest::keyClick(&edit, Qt::Key_J);
        // J replaces F rather than being appended, and it causes no further refusal.
        QCOMPARE(edit.keySequence(), QKeySequence("J"));
        QCOMPARE(refused.count(), 1);
    }

    // While the recorder has focus the window's shortcuts do not fire.
    void swallowsApplicationShortcuts()
    {
        Window w;
        auto *edit = new MKeySequenceEdit(&w.window);
        w.window.setCentralWidget(edit);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // Shortcuts fire only in the active window, so the window is made active before any keys
        // are sent.
        QApplication::setActiveWindow(&w.window);
        QSignalSpy triggered(w.alpha, &QAction::triggered);
        // Elsewhere in the window the shortcut works.
        w.window.setFocus();
        QTest::keyClick(&w.window, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 1);
        edit->setFocus();
        // With the recorder focused, Ctrl+A sent to its line edit is recorded as the sequence and
        // does not trigger alpha, so the count stays at one.
        QTest::keyClick(edit->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(edit->keySequence(), QKeySequence("Ctrl+A"));
    }
};

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
