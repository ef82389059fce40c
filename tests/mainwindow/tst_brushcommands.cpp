/*
 * Runs each brush command of MMainWindow against a library built by MTestBrushLibrary and judges
 * it three ways: the in-memory list, the ordered texts that MTestDialogScript recorded, and a list
 * read back from the folders. A modal dialog is answered by a callback given to
 * MTestModalDriver::onNextDialog, so that callback must be registered before the action is
 * triggered. guardModals is then armed so that a dialog nobody drives is closed instead of
 * blocking the run. Library specs such as "s:tests/system a" and "u:tests/user b" give the rows;
 * entries marked "s:" are refused rename and delete as system brushes, and entries marked "u:" are
 * not.
 */
#include "dquicksettings.h"
#include "dselectiontobrush.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushlistwidget.h"
#include "mbrushstream.h"
#include "mtestfolder.h"
#include "mfield.h"
#include "mbrushsettinginfolist.h"
#include "mbrushwidget.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "menum.h"
#include "mfolders.h"
#include "mmainwindow.h"
#include "mtestlibraries.h"
#include "msettings.h"
#include "mtestbrushlibrary.h"
#include "mtestdialogscript.h"
#include "mtestfilesizelimit.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtool.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

// The brush library commands of the main window on temporary system and user
// libraries, each checked against a library read afresh from the folders;
// then a painter's duplicate-and-paint in the real window.
namespace {
// Collects the text of every recorded request in the order shown; tests compare the whole list, so
// an extra or missing box fails as surely as a wrong wording.
QStringList texts(const MTestDialogScript &script)
{
    QStringList list;
    for (const MWidgetUtility::DialogRequest &request : script.requests())
        list.append(request.text);
    return list;
}

// Lists "group/description" for each row in row order, the same form brushes.reloaded() returns,
// so memory and disk can be compared with one QCOMPARE.
QStringList names(MBrushList *brushes)
{
    QStringList list;
    for (int row = 0; row < brushes->rowCount(); ++row)
        list.append(brushes->brush(row)->group() + QLatin1Char('/') + brushes->brush(row)->description());
    return list;
}

// Any modal dialog still open after a while is closed, so that a wrong
// branch fails instead of hanging.
// The clock runs per dialog, so a slow machine does not close one that a
// later step is about to drive.
void guardModals(QObject *owner)
{
    // Parented to owner, so the timer dies with the window and stops polling once the test's
    // window is gone.
    auto *poll = new QTimer(owner);
    // Neither the clock nor the pointer is a QObject, so they are freed by hand in the destroyed
    // handler below.
    auto *since = new QElapsedTimer;
    auto *seen = new QPointer<QWidget>;
    // This handler is their only release; the timeout lambda holds copies of the same raw pointers
    // and never frees them.
    QObject::connect(poll, &QTimer::destroyed, [since, seen] {
        delete since;
        delete seen;
    });
    QObject::connect(poll, &QTimer::timeout, [since, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        // Any change of the active modal widget, including to none, restarts the clock; seen is a
        // QPointer, so a deleted dialog reads as null rather than a dangling address.
        if (modal != seen->data()) {
            *seen = modal;
            since->start();
        } else if (modal && since->hasExpired(20000)) {
            modal->close();
        }
    });
    // The first check runs 200 ms after start, and then every 200 ms while the owner lives.
    poll->start(200);
}

// Drives the next brush-name dialog: "-" cancels, "=" takes what it
// proposes, "group/name" types both. What it proposed goes to proposed.
void answerNameDialog(const QString &typed, QString *proposed, bool *done)
{
    // Registers for the next dialog whose class is "DBrushName"; done is handed to the driver, and
    // callers check it after the trigger to learn that the callback really ran.
    MTestModalDriver::onNextDialog(
        "DBrushName",
        [typed, proposed](QDialog *dialog) {
            auto *group = dialog->findChild<QComboBox *>("editGroup");
            auto *description = dialog->findChild<QLineEdit *>("editDescription");
            *proposed = group->currentText() + QLatin1Char('/') + description->text();
            // Cancel returns at once, leaving the fields as proposed.
            if (typed == QLatin1String("-")) {
                dialog->findChild<QPushButton *>("btnCancel")->click();
                return;
            }
            // "=" keeps both fields; otherwise section splits at the first slash: "mine/x" types
            // group "mine" and description "x", and "a/b/c" would type "a" and "b/c".
            if (typed != QLatin1String("=")) {
                MTestModalDriver::typeOver(group->lineEdit(), typed.section(QLatin1Char('/'), 0, 0));
                MTestModalDriver::typeOver(description, typed.section(QLatin1Char('/'), 1));
            }
            // Ok is clicked for both "=" and typed names; the window decides what the result is.
            dialog->findChild<QPushButton *>("btnOk")->click();
        },
        done);
}
} // namespace

class TestBrushCommands : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it creates the application object, which is when shared
    // contexts have to be set up.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    // Prepared once for all slots at 400 by 300; each row still builds its own MMainWindow.
    void initTestCase() { QVERIFY(MTestMainWindow::prepare(QSize(400, 300))); }

    // One row per command: the library and current row to start from, what to type into the name
    // dialog, what it should propose, the message-box answers to queue, the texts expected, the
    // names and current row left, and whether writes are made to fail.
    void libraryCommands_data()
    {
        QTest::addColumn<QStringList>("library");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<bool>("diskFull");

        // Row 0 is the system brush and row 1 the user brush in most rows below.
        const QStringList two{"s:tests/system a", "u:tests/user b"};
        // Answers are button values that the script hands out, one per box in order;
        // libraryCommands checks that none is left over.
        const int ok = QMessageBox::Ok;
        const int cancel = QMessageBox::Cancel;
        // Typed "Inks/ Wet Ink " is stored as "inks/wet ink", so the window trims and lowercases
        // both parts; the new brush is appended, so current becomes row 2.
        QTest::newRow("new") << two << 0 << "actionNew_brush" << "Inks/ Wet Ink " << "new group/new brush"
                             << QList<int>() << QStringList{"The brush inks/wet ink is added."}
                             << QStringList{"tests/system a", "tests/user b", "inks/wet ink"} << 2 << false;
        // Cancelling the name dialog shows no box, adds nothing and leaves current at 0.
        QTest::newRow("new, cancelled") << two << 0 << "actionNew_brush" << "-" << "new group/new brush"
                                        << QList<int>() << QStringList() << QStringList{"tests/system a", "tests/user b"}
                                        << 0 << false;
        // The proposal is the source name with " - copy"; taking it as is appends the copy and
        // makes it current.
        QTest::newRow("duplicate a user brush")
            << two << 1 << "actionDuplicate_brush" << "=" << "tests/user b - copy" << QList<int>()
            << QStringList{"The brush tests/user b - copy is added."}
            << QStringList{"tests/system a", "tests/user b", "tests/user b - copy"} << 2 << false;
        // A copy of the system brush is added as a third brush under a group typed in the dialog,
        // which did not exist before.
        QTest::newRow("duplicate a system brush into a new group")
            << two << 0 << "actionDuplicate_brush" << "mine/x" << "tests/system a - copy" << QList<int>()
            << QStringList{"The brush mine/x is added."} << QStringList{"tests/system a", "tests/user b", "mine/x"}
            << 2 << false;
        // Renaming keeps the brush on row 1 and current on it; only its name changes, again
        // lowercased.
        QTest::newRow("rename") << two << 1 << "actionRename_brush" << "Inks/Renamed" << "tests/user b"
                                << QList<int>() << QStringList{"The brush is renamed."}
                                << QStringList{"tests/system a", "inks/renamed"} << 1 << false;
        // Giving the same name back is reported, and the library and its files stay as they were.
        QTest::newRow("rename, same name") << two << 1 << "actionRename_brush" << "=" << "tests/user b"
                                           << QList<int>()
                                           << QStringList{"The brush keeps its name tests/user b: nothing was changed."}
                                           << QStringList{"tests/system a", "tests/user b"} << 1 << false;
        QTest::newRow("rename, cancelled") << two << 1 << "actionRename_brush" << "-" << "tests/user b"
                                           << QList<int>() << QStringList() << QStringList{"tests/system a", "tests/user b"}
                                           << 1 << false;
        // 101 characters is one over the 100-character limit, so the rename is refused with a box
        // and the old name is kept.
        QTest::newRow("rename, too long") << two << 1 << "actionRename_brush"
                                          << QStringLiteral("inks/") + QString(101, QLatin1Char('r')) << "tests/user b"
                                          << QList<int>()
                                          << QStringList{"The group and the description cannot be longer than 100 "
                                                         "characters."}
                                          << QStringList{"tests/system a", "tests/user b"} << 1 << false;
        // Empty typed means no name dialog is expected at all: the refusal comes before one would
        // open, so proposed stays empty.
        QTest::newRow("rename a system brush") << two << 0 << "actionRename_brush" << "" << "" << QList<int>()
                                               << QStringList{"You can't rename a system brush."}
                                               << QStringList{"tests/system a", "tests/user b"} << 0 << false;
        // One Ok answers the confirmation; a second box reports the removal and current falls back
        // to row 0.
        QTest::newRow("delete")
            << two << 1 << "actionDelete_brush" << "" << "" << QList<int>{ok}
            << QStringList{"Are you sure you want to delete the brush tests/user b?", "The brush tests/user b is removed."}
            << QStringList{"tests/system a"} << 0 << false;
        // Cancel at the confirmation removes nothing and shows no second box.
        QTest::newRow("delete, cancelled") << two << 1 << "actionDelete_brush" << "" << "" << QList<int>{cancel}
                                           << QStringList{"Are you sure you want to delete the brush tests/user b?"}
                                           << QStringList{"tests/system a", "tests/user b"} << 1 << false;
        // The queued Ok is used by the refusal box, since libraryCommands requires that no answer
        // is left pending.
        QTest::newRow("delete a system brush")
            << two << 0 << "actionDelete_brush" << "" << "" << QList<int>{ok}
            << QStringList{"You can't remove a system brush! Use the sort brushes function to show or hide system "
                           "brushes."}
            << QStringList{"tests/system a", "tests/user b"} << 0 << false;
        // A library of one user brush: being the last is refused even though it is a user brush.
        QTest::newRow("delete the last brush")
            << QStringList{"u:tests/only"} << 0 << "actionDelete_brush" << "" << "" << QList<int>{ok}
            << QStringList{"You can't remove the last brush!"} << QStringList{"tests/only"} << 0 << false;

        // A brush whose file cannot be written is not added, and keeps its names.
        QTest::newRow("new, disk full") << two << 0 << "actionNew_brush" << "inks/wet ink" << "new group/new brush"
                                        << QList<int>() << QStringList{"Unable to save the brush inks/wet ink."}
                                        << QStringList{"tests/system a", "tests/user b"} << 0 << true;
        // Nothing is added, so current stays on the source row 1.
        QTest::newRow("duplicate, disk full")
            << two << 1 << "actionDuplicate_brush" << "=" << "tests/user b - copy" << QList<int>()
            << QStringList{"Unable to save the brush tests/user b - copy."}
            << QStringList{"tests/system a", "tests/user b"} << 1 << true;
        // The failed rename leaves both the list and the files under the old name.
        QTest::newRow("rename, disk full") << two << 1 << "actionRename_brush" << "inks/renamed" << "tests/user b"
                                           << QList<int>() << QStringList{"Unable to save the brush inks/renamed."}
                                           << QStringList{"tests/system a", "tests/user b"} << 1 << true;
    }

    // Each row builds a fresh library and window, so no row sees another's brushes, files or
    // answers.
    void libraryCommands()
    {
        QFETCH(QStringList, library);
        QFETCH(int, current);
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QString, proposed);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, after);
        QFETCH(int, currentAfter);
        QFETCH(bool, diskFull);

        MTestBrushLibrary brushes(library);
        MBrushList *list = brushes.library();
        // A distinctive radius on the source brush, set before the window exists, is checked
        // further down to show that a duplicate carries it.
        list->brush(current)->setRadius(7.5);
        list->setCurrentRow(current);
        // The window is built after the current row is set, so it starts on that brush.
        MMainWindow window(MTestLibraries::forWindow(brushes.library()));
        MTestDialogScript script;
        for (int answer : answers)
            script.answer(answer);
        QString shown;
        bool dialogRan = false;
        // Only rows that type something register a handler; the check below then also proves that
        // no name dialog opened for the others.
        if (!typed.isEmpty())
            answerNameDialog(typed, &shown, &dialogRan);
        // Armed after the handler, so a wrong branch that leaves a box or dialog open fails
        // instead of hanging.
        guardModals(&window);
        QAction *command = window.findChild<QAction *>(action);
        // Hidden commands are covered by actionStates; this test needs the action to exist and be
        // visible.
        QVERIFY(command && command->isVisible());
        {
            // The file-size limit lives only in this block, around the trigger, so the reload and
            // checks below read the disk without it.
            std::unique_ptr<MTestFileSizeLimit> full(diskFull ? new MTestFileSizeLimit(64) : nullptr);
            QVERIFY(!full || full->isActive());
            command->trigger();
        }

        QCOMPARE(dialogRan, !typed.isEmpty());
        QCOMPARE(shown, proposed);
        QCOMPARE(texts(script), messages);
        QCOMPARE(script.pending(), 0);
        QCOMPARE(names(list), after);
        // The folders, read afresh, must hold the same names in the same order as the list in
        // memory.
        QCOMPARE(brushes.reloaded(), after);
        QCOMPARE(list->currentRow(), currentAfter);
        // The painter is shown why the file was not written, the system's reason too.
        if (diskFull) {
            // In disk-full rows the failure box is the first request, since no name dialog or
            // earlier box is recorded before it.
            const QString why = script.requests().first().informativeText;
            QVERIFY2(why.startsWith(QStringLiteral("System error: Unable to save brush "))
                         && why.endsWith(QStringLiteral(": File too large.")),
                     qPrintable(why));
        }
        // Only a duplicate that really moved current to a new row is checked, so the disk-full
        // duplicate, which stays on row 1, is skipped.
        if (action == QLatin1String("actionDuplicate_brush") && currentAfter != current)
            QCOMPARE(list->currentBrush()->radius(), 7.5);
        // Only the system-brush rename refusal carries this hint in its informative text.
        if (action == QLatin1String("actionRename_brush") && !messages.isEmpty()
            && messages.first() == QLatin1String("You can't rename a system brush."))
            QCOMPARE(script.requests().first().informativeText,
                     QStringLiteral("Only the user brushes can be renamed. Duplicate the current brush to get a user "
                                    "version and rename it."));
    }

    void actionStates_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("system brush") << 0 << false;
        QTest::newRow("user brush") << 1 << true;
    }

    void actionStates()
    {
        QFETCH(int, current);
        QFETCH(bool, deletable);
        MTestBrushLibrary brushes({"s:tests/system a", "u:tests/user b"});
        MMainWindow window(MTestLibraries::forWindow(brushes.library()));
        brushes.library()->setCurrentRow(current);
        // Emitting aboutToShow makes the menu update its actions' states as opening it would,
        // without popping it up.
        emit window.findChild<QMenu *>("menuBrush")->aboutToShow();
        QCOMPARE(window.findChild<QAction *>("actionDelete_brush")->isEnabled(), deletable);
        // Both system-folder commands must be hidden, and triggering them anyway must not change
        // the library, as the reload below shows.
        for (const char *name : {"actionCopy_brush_to_system_directory", "actionRemove_brush_from_system_directory"}) {
            QAction *hidden = window.findChild<QAction *>(name);
            QVERIFY(!hidden->isVisible());
            hidden->trigger();
        }
        QCOMPARE(brushes.reloaded(), QStringList({"tests/system a", "tests/user b"}));
    }

    // Content "brush" stands for a real brush file written with id fileId; any other content is
    // written as is; empty content answers no file, so the import is cancelled.
    void importBrush_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("fileId");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sameId");

        const QString added = "The brush imported/brush is added.";
        const QString invalid = "Error during file loading. Check if this file is a valid brush file and retry.";
        // Id 7 belongs to no brush in the library, so the imported brush keeps it; ids 0 and 1 are
        // taken, so it gets a fresh one.
        QTest::newRow("brush file") << QByteArray("brush") << 7 << added << true;
        QTest::newRow("id of a user brush") << QByteArray("brush") << 1 << added << false;
        QTest::newRow("id of a system brush") << QByteArray("brush") << 0 << added << false;
        QTest::newRow("text") << QByteArray("not a brush") << -1 << invalid << false;
        QTest::newRow("other JSON") << QByteArray("{\"name\": \"swatches\", \"colors\": []}") << -1 << invalid << false;
        QTest::newRow("JSON array") << QByteArray("[1, 2]") << -1 << invalid << false;
        QTest::newRow("cancelled") << QByteArray() << -1 << QString() << false;
    }

    // The imported file always lies outside the library's folders, in its own temporary folder.
    void importBrush()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, fileId);
        QFETCH(QString, message);
        QFETCH(bool, sameId);

        MTestBrushLibrary brushes({"s:tests/system a", "u:tests/user b"});
        MTestFolder outside;
        QString path;
        if (content == "brush") {
            path = outside.filePath(QStringLiteral("imported.kxb"));
            // Radius 33 marks the file's own values, so they can be checked on the added brush.
            QVERIFY(MTestBrushLibrary::writeBrushFile(path, MTestBrushLibrary::id(fileId), "Imported", "Brush", 33));
        } else if (!content.isEmpty()) {
            path = outside.writeFile(QStringLiteral("imported.kxb"), content);
        }
        // The import dialog should open in the last files folder, set here to home so the request
        // can be checked.
        MSettings::instance()->set_lastFilesDir(QDir::homePath());
        MMainWindow window(MTestLibraries::forWindow(brushes.library()));
        MTestDialogScript script;
        // With no file answered, the file dialog returns nothing, which the cancelled row expects
        // to show no further box.
        if (!path.isEmpty())
            script.answerFile(path);
        window.findChild<QAction *>("actionImport_brush_file")->trigger();

        // The file dialog is always the first request, even in the cancelled row.
        const MWidgetUtility::DialogRequest &request = script.requests().first();
        QCOMPARE(request.title, QStringLiteral("Import brush"));
        QCOMPARE(request.filter, QStringLiteral("Brush files (*.kxb);;All files (*.*)"));
        QCOMPARE(QDir(request.folder), QDir(QDir::homePath()));
        // mid(1) skips the file dialog; at most one box should follow it.
        QCOMPARE(texts(script).mid(1), message.isEmpty() ? QStringList() : QStringList{message});
        // The last files folder moves to the imported file's folder only when a file was chosen.
        QCOMPARE(QDir(MSettings::instance()->lastFilesDir()), QDir(path.isEmpty() ? QDir::homePath() : outside.path()));

        QStringList expected{"tests/system a", "tests/user b"};
        if (message.startsWith(QLatin1String("The brush")))
            expected << "imported/brush";
        QCOMPARE(brushes.reloaded(), expected);
        QCOMPARE(names(brushes.library()), expected);
        // Rows that add nothing end here, after both list and disk are shown unchanged.
        if (expected.size() == 2)
            return;
        // The imported brush is a user brush of its own; the one whose id
        // the file held is untouched.
        const MBrush *imported = brushes.library()->brush(2);
        QCOMPARE(imported->radius(), 33.0);
        // The id from the file is kept only when no brush already holds it.
        QCOMPARE(imported->id() == MTestBrushLibrary::id(fileId), sameId);
        QVERIFY(MParamList::isItemId(imported->id()));
        // Its file is named by the lowercased id plus ".kxb" in the user folder.
        QVERIFY(QFileInfo::exists(brushes.userFolder() + imported->id().toLower() + ".kxb"));
        // Two user files: the one for "tests/user b" and the imported brush's.
        QCOMPARE(brushes.userFiles().size(), 2);
        QVERIFY(!brushes.library()->isSystemId(imported->id()));
    }

    // A brush file whose values lie beyond their ranges, or whose names are
    // longer than the library holds: the brush is added within the limits,
    // the box says what changed, and Tools > Select brush stays within the
    // screen.
    void importedBrushIsHeldToTheLimits_data()
    {
        // members override or add top-level keys of a valid brush; setting and stored name one
        // value to check after import, and said lists phrases the result box must contain.
        QTest::addColumn<QJsonObject>("members");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QStringList>("said");

        // Wraps a number as a setting object with a "value" key.
        const auto value = [](double v) { return QJsonObject{{"value", v}}; };
        QTest::newRow("within the limits") << QJsonObject{{"radius", value(33)}} << "radius" << 33.0 << QStringList();
        // Below the range the radius is raised to its minimum, 0.1.
        QTest::newRow("radius -50") << QJsonObject{{"radius", value(-50)}} << "radius" << 0.1
                                    << QStringList{"Radius -50 becomes 0.1"};
        // Told with the value as the file wrote it.
        QTest::newRow("radius 1e308") << QJsonObject{{"radius", value(1e308)}} << "radius" << 1000.0
                                      << QStringList{"Radius 1e308 becomes 1000"};
        QTest::newRow("radius 1e30") << QJsonObject{{"radius", value(1e30)}} << "radius" << 1000.0
                                     << QStringList{"Radius 1e30 becomes 1000"};
        QTest::newRow("spacing -1e308") << QJsonObject{{"spacing", value(-1e308)}} << "spacing" << 0.01
                                        << QStringList{"Spacing -1e308 becomes 0.01"};
        // Several settings out of range are each reported in one box; flow is the value checked in
        // the library and file.
        QTest::newRow("hardness and flow 1e308, opacity -5")
            << QJsonObject{{"hardness", value(1e308)}, {"flow", value(1e308)}, {"opacity", value(-5)}} << "flow" << 1.0
            << QStringList{"Hardness 1e308 becomes 1", "Flow 1e308 becomes 1", "Opacity -5 becomes 0"};
        // Wraps a string where a number is expected, so non-numeric text is tested as well as
        // numbers out of range.
        const auto text = [](const char *v) { return QJsonObject{{"value", QString::fromLatin1(v)}}; };
        // Text "NaN" leaves hardness at 0.8 and text "inf" gives opacity 1; hardness is the value
        // checked.
        QTest::newRow("hardness \"NaN\", opacity \"inf\"")
            << QJsonObject{{"hardness", text("NaN")}, {"opacity", text("inf")}} << "hardness" << 0.8
            << QStringList{"Hardness \"NaN\" becomes 0.8", "Opacity \"inf\" becomes 1"};
        // A pressure curve with a point and a y range far out of bounds: the point becomes (0, 1),
        // and yMin and yMax become the int limits, while radius keeps 33.
        QTest::newRow("curve of points and range beyond any")
            << QJsonObject{{"radius", QJsonObject{{"value", 33},
                                                  {"pressure", QJsonObject{{"points", QJsonArray{QJsonArray{-1e30, 1e30},
                                                                                                 QJsonArray{0.5, 0.25}}},
                                                                           {"yMin", -1e30},
                                                                           {"yMax", 1e30}}}}}}
            << "radius" << 33.0
            << QStringList{"Radius Pressure curve point [-1e30, 1e30] becomes (0, 1)",
                           "Radius Pressure curve yMin -1e30 becomes -2147483648",
                           "Radius Pressure curve yMax 1e30 becomes 2147483647"};
        // 7 is not one of the angle type's choices, so it becomes 0.
        QTest::newRow("angle type not one of its choices") << QJsonObject{{"angleType", value(7)}} << "angleType"
                                                           << 0.0 << QStringList{"Angle type 7 becomes 0"};
        // Names over 100 characters are cut, not refused; an empty setting skips the value check.
        QTest::newRow("description of 100,000 characters")
            << QJsonObject{{"description", QString(100000, QLatin1Char('w'))}} << QString() << 0.0
            << QStringList{"the description is cut to its first 100 characters"};
        QTest::newRow("group of 1,000 characters")
            << QJsonObject{{"group", QString(1000, QLatin1Char('g'))}} << QString() << 0.0
            << QStringList{"the group is cut to its first 100 characters"};
    }
    // Each row imports a single brush into a library of one user brush, so the imported brush is
    // always row 1.
    void importedBrushIsHeldToTheLimits()
    {
        QFETCH(QJsonObject, members);
        QFETCH(QString, setting);
        QFETCH(double, stored);
        QFETCH(QStringList, said);

        MTestBrushLibrary brushes({"u:tests/user b"});
        MTestFolder outside;
        // The base file is a valid brush; the insert loop below replaces its keys with the row's
        // members or adds new ones.
        QJsonObject json{{"version", 100}, {"group", "imported"}, {"description", "brush"},
                         {"radius", QJsonObject{{"value", 33}}}};
        for (auto it = members.constBegin(); it != members.constEnd(); ++it)
            json.insert(it.key(), it.value());
        const QString path = outside.writeFile(QStringLiteral("imported.kxb"), QJsonDocument(json).toJson());
        MMainWindow window(MTestLibraries::forWindow(brushes.library()));
        // Shown on screen so the menu below gets real screen geometry to be checked against.
        QVERIFY(MTestMainWindow::show(&window, QSize(900, 600)));
        MTestDialogScript script;
        script.answerFile(path);
        window.findChild<QAction *>("actionImport_brush_file")->trigger();

        // Tools > Select brush, opened, within the screen with its keys.
        QMenu *menu = window.findChild<QMenu *>("menuSelectBrush");
        // Popped up at the screen origin; the test only needs it visible, not placed.
        menu->popup(QPoint(0, 0));
        QTRY_VERIFY(menu->isVisible());
        const int screen = window.screen()->availableGeometry().width();
        // A screenshot is kept only for the 100,000-character row, the one most likely to be too
        // wide.
        if (QTest::currentDataTag() == QLatin1String("description of 100,000 characters"))
            MTestScreenshot::keepSettled([menu]() { return menu->grab(); }, QStringLiteral("select-brush-long-name.png"));
        QVERIFY2(menu->width() <= screen, qPrintable(QStringLiteral("%1 > %2").arg(menu->width()).arg(screen)));
        // Each entry's name and key fit in the menu: the key is not pushed out.
        for (const QAction *entry : menu->actions()) {
            const int needed = menu->fontMetrics().horizontalAdvance(entry->text())
                + menu->fontMetrics().horizontalAdvance(entry->shortcut().toString(QKeySequence::NativeText));
            QVERIFY2(needed < menu->width(), qPrintable(QStringLiteral("%1 needs %2 of %3")
                                                            .arg(entry->shortcut().toString())
                                                            .arg(needed)
                                                            .arg(menu->width())));
        }
        menu->hide();

        // Exactly two requests: the file dialog and the one result box.
        QCOMPARE(script.requests().size(), 2);
        const QString text = script.requests().at(1).text;
        QVERIFY2(text.startsWith(QLatin1String("The brush ")), qPrintable(text.left(200)));
        for (const QString &change : said)
            QVERIFY2(text.contains(change), qPrintable(text.left(400)));
        // With nothing to report, the box is just the plain added message.
        if (said.isEmpty())
            QCOMPARE(text, QStringLiteral("The brush imported/brush is added."));
        // Even a 100,000-character description gives a box under 1000 characters, so the long name
        // is not echoed whole.
        QVERIFY2(text.size() < 1000, qPrintable(QString::number(text.size())));

        // Within the limits in the library and in its file.
        QCOMPARE(brushes.library()->rowCount(), 2);
        const MBrush *imported = brushes.library()->brush(1);
        MBrush reread;
        // The brush is read back from its user file, so the limits are checked on what was written
        // as well as on what is held.
        QVERIFY(MBrushStream(&reread).loadFromJsonFile(brushes.userFolder() + imported->id().toLower() + ".kxb"));
        for (const MBrush *brush : {imported, static_cast<const MBrush *>(&reread)}) {
            // The library's limit.
            QVERIFY(brush->group().size() <= 100);
            QVERIFY(brush->description().size() <= 100);
            if (!setting.isEmpty())
                QCOMPARE(brush->value(MBrushSettingInfoList::info(setting.toLatin1())->index()), stored);
        }
    }

    void quickSettings_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    void quickSettings()
    {
        QFETCH(bool, accept);
        MTestBrushLibrary brushes({"u:tests/user b"});
        MBrush *brush = brushes.library()->currentBrush();
        // Opacity then radius, saved so the file holds them before the dialog runs.
        brush->setQuickSettings({MEnum::bsOpacity, MEnum::bsRadius});
        QVERIFY(brush->save());
        MMainWindow window(MTestLibraries::forWindow(brushes.library()));
        bool done = false;
        MTestModalDriver::onNextDialog(
            "DQuickSettings",
            [accept](QDialog *dialog) {
                auto *quick = static_cast<DQuickSettings *>(dialog);
                for (int row = 0; row < quick->otherList()->count(); ++row) {
                    // Role 256 is Qt::UserRole; each entry of the other list holds its setting id
                    // there, and the noise entry is selected.
                    if (quick->otherList()->item(row)->data(256).toInt() == MEnum::bsNoise)
                        quick->otherList()->setCurrentRow(row);
                }
                // Add puts noise at the end of the chosen list; the last row is selected next and
                // moved to the top, so noise comes first.
                dialog->findChild<QPushButton *>("btnAdd")->click();
                quick->chosenList()->setCurrentRow(quick->chosenList()->count() - 1);
                dialog->findChild<QPushButton *>("btnMoveAtTop")->click();
                dialog->findChild<QPushButton *>(accept ? "btnOk" : "btnCancel")->click();
            },
            &done);
        guardModals(&window);
        // Tuning the brush leaves the painter's tool alone.
        window.tools()->activate(MTool::LineTool, true);
        QCOMPARE(window.tools()->currentToolId(), int(MTool::LineTool));
        window.findChild<QAction *>("actionEdit_brush_quick_settings")->trigger();
        QVERIFY(done);
        QCOMPARE(window.tools()->currentToolId(), int(MTool::LineTool));

        // Ok gives noise first, then the saved two; Cancel leaves the saved order.
        const QVector<int> expected = accept ? QVector<int>{MEnum::bsNoise, MEnum::bsOpacity, MEnum::bsRadius}
                                             : QVector<int>{MEnum::bsOpacity, MEnum::bsRadius};
        QCOMPARE(brush->quickSettings(), expected);
        MBrush read;
        // The file must agree, so Ok saves and Cancel writes nothing new.
        QVERIFY(MBrushStream(&read).loadFromJsonFile(brush->userFilePath()));
        QCOMPARE(read.quickSettings(), expected);
    }

    // On a shipped brush, a command that changes nothing writes nothing:
    // Restore and an untouched quick settings' Ok leave the painter's
    // brushes folder as it was; quick settings that change make the
    // painter's own copy, and say so.
    void shippedBrushKeptAsShipped_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("change"); // the quick settings gain one
        QTest::addColumn<bool>("copied");
        QTest::newRow("restore") << "actionRestore_brush" << false << false;
        QTest::newRow("quick settings, Ok untouched") << "actionEdit_brush_quick_settings" << false << false;
        QTest::newRow("quick settings changed") << "actionEdit_brush_quick_settings" << true << true;
    }

    void shippedBrushKeptAsShipped()
    {
        QFETCH(QString, command);
        QFETCH(bool, change);
        QFETCH(bool, copied);
        // A default list, not a test library; the checks below require its current brush to have a
        // shipped file and no user file yet.
        MBrushList library;
        auto window = std::make_unique<MMainWindow>(MTestLibraries::forWindow(&library));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1000, 700)));
        MBrush *brush = library.currentBrush();
        QVERIFY(brush && brush->systemFileExists());
        const QString name = brush->group() + QLatin1Char('/') + brush->description();
        QDir user(library.folder(MFolders::UserPath));
        // The user folder's brush files before the command, compared after it.
        const QStringList before = user.entryList({QStringLiteral("*.kxb")}, QDir::Files);
        QVERIFY(!QFileInfo::exists(brush->userFilePath()));
        // The next row starts from the shipped brush whatever this one left.
        const QString copy = brush->userFilePath();
        // The scope guard removes any user copy on leaving, even when a check fails, so the next
        // row starts from the shipped brush.
        const auto removeCopy = qScopeGuard([copy]() { QFile::remove(copy); });
        MBrush shipped;
        QVERIFY(shipped.loadFromFile(brush->systemFilePath()));
        // Unsaved tuning, as in the settings panel.
        brush->setRadius(shipped.radius() + 7);

        MTestDialogScript script;
        bool shown = false;
        if (command == QLatin1String("actionEdit_brush_quick_settings"))
            MTestModalDriver::onNextDialog(
                "DQuickSettings",
                [change](QDialog *dialog) {
                    if (change) {
                        auto *quick = static_cast<DQuickSettings *>(dialog);
                        // Adding the first setting of the other list is enough to count as a
                        // change.
                        quick->otherList()->setCurrentRow(0);
                        dialog->findChild<QPushButton *>("btnAdd")->click();
                    }
                    dialog->findChild<QPushButton *>("btnOk")->click();
                },
                &shown);
        guardModals(window.get());
        window->findChild<QAction *>(qPrintable(command))->trigger();
        if (command == QLatin1String("actionEdit_brush_quick_settings"))
            QVERIFY(shown);
        else
            QCOMPARE(brush->radius(), shipped.radius());

        const QStringList after = user.entryList({QStringLiteral("*.kxb")}, QDir::Files);
        // A user copy exists only when quick settings really changed.
        QCOMPARE(QFileInfo::exists(brush->userFilePath()), copied);
        // Exactly one new file in the changed row and none otherwise, so Restore and an untouched
        // Ok write nothing.
        QCOMPARE(after.size(), before.size() + (copied ? 1 : 0));
        QCOMPARE(texts(script), copied ? QStringList{QStringLiteral("The quick settings are saved in your own copy of "
                                                                    "the system brush %1.").arg(name)}
                                       : QStringList());
        if (copied) {
            // Restore takes the copy away: the shipped brush is back.
            script.answer(QMessageBox::Ok);
            window->findChild<QAction *>("actionRestore_brush")->trigger();
            QVERIFY(!QFileInfo::exists(brush->userFilePath()));
            QCOMPARE(brush->quickSettings(), shipped.quickSettings());
            QCOMPARE(user.entryList({QStringLiteral("*.kxb")}, QDir::Files), before);
        }
        // The window is destroyed here, before the scope guard removes the copy file and before
        // the library goes.
        window.reset();
    }

    // A painter duplicates the current brush from the menu, names the copy,
    // finds it current in the brush list and saved among the user brushes,
    // paints with it, and makes a textured brush of what was painted.
    void duplicatePaintAndMakeTexturedBrush()
    {
        // The default library, so the duplicate sits among the shipped brushes; at least two are
        // needed for the checks below.
        MBrushList library;
        MBrushList *brushes = &library;
        const int shipped = brushes->rowCount();
        QVERIFY(shipped > 1);
        auto window = std::make_unique<MMainWindow>(MTestLibraries::forWindow(brushes));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1200, 800)));
        window->showPanel(window->findChild<QDockWidget *>(QStringLiteral("brushDockWidget")));
        const QString source = brushes->currentBrush()->description();
        MTestDialogScript script;
        QString proposed;
        bool named = false;
        answerNameDialog(QStringLiteral("my brushes/wide ink"), &proposed, &named);
        guardModals(window.get());
        QMenu *menu = window->findChild<QMenu *>("menuBrush");
        // Emitting aboutToShow updates the menu's actions, so the enabled check reflects a menu as
        // the painter opens it.
        emit menu->aboutToShow();
        QAction *duplicate = window->findChild<QAction *>("actionDuplicate_brush");
        QVERIFY(duplicate->isEnabled());
        duplicate->trigger();
        QVERIFY(named);
        // Only the description part is compared; the group is whatever the shipped brush has.
        QCOMPARE(proposed.section('/', 1), source + " - copy");
        QCOMPARE(texts(script), QStringList{"The brush my brushes/wide ink is added."});

        // Current in the list, and a user brush on disk that a restart finds.
        QCOMPARE(brushes->rowCount(), shipped + 1);
        // The copy is appended after the shipped brushes, at row shipped, and is made current.
        QCOMPARE(brushes->currentRow(), shipped);
        MBrush *copy = brushes->currentBrush();
        QCOMPARE(copy->description(), QStringLiteral("wide ink"));
        QCOMPARE(window->brushWidget()->brushListWidget()->rowCount(), shipped + 1);
        QVERIFY(QFileInfo::exists(copy->userFilePath()));
        QVERIFY(copy->userFilePath().startsWith(MFolders::brushesDirectory(MFolders::UserPath)));
        QVERIFY(!copy->systemFileExists());
        QVERIFY(brushes->order().contains(copy->id()));
        QVERIFY(window->findChild<QAction *>("actionDelete_brush")->isEnabled());

        // Painting with it.
        copy->setRadius(12);
        window->colors()->setColor(QColor(30, 60, 200));
        MCanvas *canvas = window->view()->canvas();
        QVERIFY(MTestMainWindow::drag(window->view(), QPointF(-100, 0), QPointF(100, 0)));
        QCOMPARE(canvas->undoStack()->count(), 1);
        QVERIFY(canvas->undoStack()->text(0).startsWith(QStringLiteral("Brush stroke: wide ink, ")));
        // More than 1000 painted pixels shows the stroke reached the layer, not just the undo
        // stack.
        QVERIFY(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas, canvas->layers()->currentRow())) > 1000);
        MTestScreenshot::keep(window->grab(), QStringLiteral("brushcommands-window.png"));

        // Its stroke becomes the texture of a new brush: without a selection
        // the layer's bounds are selected first.
        script.answer(QMessageBox::Ok);
        bool made = false;
        QSize offered;
        MTestModalDriver::onNextDialog(
            "DSelectionToBrush",
            [&offered](QDialog *dialog) {
                // The size the dialog offers is read from its width and height fields before
                // anything is changed.
                offered = QSize(dialog->findChild<QSpinBox *>("widthEdit")->value(),
                                dialog->findChild<QSpinBox *>("heightEdit")->value());
                dialog->findChild<QRadioButton *>("createNewBrushEdit")->click();
                MTestModalDriver::typeOver(dialog->findChild<QLineEdit *>("brushNameEdit"), "stroke tip");
                dialog->findChild<QPushButton *>("okButton")->click();
            },
            &made);
        window->findChild<QAction *>("actionSave_selection_as_textured_brush")->trigger();
        QVERIFY(made);
        // mid(1) skips the earlier duplicate message: the question, then the added texture brush.
        QCOMPARE(texts(script).mid(1), QStringList({"The selection area is empty. Do you want to select the current "
                                                    "layer bounding rect?",
                                                    "The brush my brushes/stroke tip is added."}));
        // A 200-unit drag with radius 12 gives roughly 224 by 24; the bounds leave room for
        // antialiasing and the view's scale.
        QVERIFY(offered.width() > 190 && offered.width() < 260);
        QVERIFY(offered.height() > 10 && offered.height() < 60);
        MBrush *textured = brushes->currentBrush();
        QCOMPARE(textured->description(), QStringLiteral("stroke tip"));
        MBrush read;
        QVERIFY(MBrushStream(&read).loadFromJsonFile(textured->userFilePath()));
        // The saved texture has exactly the size the dialog offered.
        QCOMPARE(read.texture().size(), offered);
        window.reset();
    }
};

// QTEST_MAIN creates the application after initMain and runs each private slot, with its data
// rows, in order.
QTEST_MAIN(TestBrushCommands)
#include "tst_brushcommands.moc"
