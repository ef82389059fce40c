#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushstyle.h"
#include "mcanvas.h"
#include "mcoloredit.h"
#include "mcolorlist.h"
#include "mfolders.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "msettings.h"
#include "msettingsformat.h"
#include "mshapetool.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestprogram.h"
#include "mtestrunningwindow.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mtools.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDialog>
#include <QDirIterator>
#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <csignal>

#include <unistd.h>

// What the painter sets, or refuses to set, in the real window is what the
// next start finds, and nothing else the painter keeps changes.
namespace {
// The settings a start and a close write whatever the painter did.
const QStringList kRewrittenEachRun{QStringLiteral("generateMipmaps"), QStringLiteral("undoMemorySize"),
                                    QStringLiteral("clean")};

// Every file of the painter's data folder, hashed, and every stored setting.
QMap<QString, QByteArray> keptState()
{
    QMap<QString, QByteArray> state;
    QDirIterator files(MFolders::userDataPath() + QStringLiteral("datas"), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            state.insert(file.fileName(), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    QFile stored(MTestProgram::settingsPath());
    if (stored.open(QIODevice::ReadOnly)) {
        const QSettings::SettingsMap settings = MSettingsFormat::fromText(stored.readAll());
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            if (kRewrittenEachRun.contains(it.key()) || it.key().startsWith(QLatin1String("Layout")))
                continue;
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << it.value();
            state.insert(QStringLiteral("setting ") + it.key(), bytes.toHex());
        }
    }
    return state;
}

// The entries that differ between the two states, by name.
QStringList changedEntries(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList changed;
    QSet<QString> names;
    for (const QString &name : before.keys() + after.keys())
        names.insert(name);
    for (const QString &name : names) {
        if (before.value(name) != after.value(name))
            changed.append(name);
    }
    changed.sort();
    return changed;
}

// Opens the preferences, plays the script on them and presses Ok.
bool inSettings(MMainWindow *window, const std::function<void(QDialog *)> &script)
{
    bool done = false;
    MTestModalDriver::onNextDialog("DSettings", [&](QDialog *dialog) {
        script(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    }, &done);
    window->findChild<QAction *>(QStringLiteral("actionEditSettings"))->trigger();
    return done;
}

MShapeTool *chooseShapeTool(MMainWindow *window)
{
    auto *action = window->findChild<QAction *>(QStringLiteral("actionShapeTool"));
    QWidget *button = window->findChild<QToolBar *>(QStringLiteral("toolsToolBar"))->widgetForAction(action);
    QTest::mouseClick(button, Qt::LeftButton);
    return window->tools()->tool<MShapeTool>(MTool::ShapeTool);
}

// The colour the place holds, as the painter left it.
QColor colorOf(MMainWindow *window, const QString &place)
{
    if (place == QLatin1String("grid"))
        return MSettings::instance()->gridColor();
    MShapeTool *tool = chooseShapeTool(window);
    return tool ? tool->brushStyle()->brushColor() : QColor();
}
} // namespace

class TestKeptSettingsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // Each case starts from the settings of a fresh home.
    void init() { QFile::remove(MTestProgram::settingsPath()); }

    // A colour typed that the field refuses: the box says so, the field and
    // what Ok stores keep the colour from before the typing, which the next
    // start finds. The "#801234" its first digits named on the way is none
    // the painter chose. Typed and then ended by a click on the dialog's Ok
    // instead of Return, it is refused in the same words, and the click,
    // like the key, goes no further: the dialog stays open.
    void refusedColorKeepsTheOldOne_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button"); // clicked to end the dialog; none for Return
        QTest::newRow("grid color in Settings, alpha digits") << "grid" << "#80123456" << "";
        QTest::newRow("grid color in Settings, too long") << "grid" << "#1234567" << "";
        QTest::newRow("shape tool's brush color, alpha digits") << "shape" << "#80123456" << "";
        QTest::newRow("grid color in Settings, five digits, Ok clicked") << "grid" << "#12345" << "btnOk";
        QTest::newRow("grid color in Settings, four digits, Ok clicked") << "grid" << "#abcd" << "btnOk";
        // Cancel drops the text with the rest of the dialog, unasked.
        QTest::newRow("grid color in Settings, five digits, Cancel clicked") << "grid" << "#12345" << "BtnCancel";
    }

    void refusedColorKeepsTheOldOne()
    {
        QFETCH(QString, place);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        const bool okClicked = !button.isEmpty();
        const bool cancelled = button.contains(QLatin1String("Cancel"));
        QColor before;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) { before = colorOf(window, place); }), 0);
        QVERIFY(before.isValid());
        const QMap<QString, QByteArray> kept = keptState();

        MTestDialogScript script;
        QColor held;
        QColor after;
        QString shown;
        bool stayedOpen = false;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     auto type = [&](MColorEdit *edit) {
                         // As at a desktop, the window typed in is the active one.
                         QWidget *typedIn = edit->window();
                         if (okClicked)
                             QApplication::setActiveWindow(typedIn);
                         auto *line = edit->findChild<QLineEdit *>();
                         line->setFocus();
                         line->selectAll();
                         QTest::keyClicks(line, typed);
                         if (okClicked)
                             QTest::mouseClick(typedIn->findChild<QPushButton *>(button), Qt::LeftButton);
                         else
                             QTest::keyClick(line, Qt::Key_Return);
                         stayedOpen = place != QLatin1String("grid") || typedIn->isVisible();
                         held = edit->color();
                         shown = line->text();
                         MTestScreenshot::keep(edit->parentWidget()->grab(),
                                               QStringLiteral("refused-color-%1.png").arg(place));
                     };
                     if (place == QLatin1String("grid")) {
                         inSettings(window, [&](QDialog *dialog) {
                             type(dialog->findChild<MColorEdit *>(QStringLiteral("editgridColor")));
                         });
                     } else {
                         chooseShapeTool(window);
                         auto *edit = window->findChild<MColorEdit *>(QStringLiteral("editBrushColor"));
                         if (edit)
                             type(edit);
                     }
                     after = colorOf(window, place);
                 }),
                 0);
        QCOMPARE(stayedOpen, !cancelled);
        QCOMPARE(script.requests().size(), cancelled ? 0 : 1);
        if (!cancelled) {
            QVERIFY2(script.requests().first().text.startsWith(typed + QStringLiteral(" is not ")),
                     qPrintable(script.requests().first().text));
            QCOMPARE(script.requests().first().informativeText,
                     QStringLiteral("The field keeps %1.").arg(before.name()));
        }
        QCOMPARE(held, before);
        QCOMPARE(shown, before.name());
        QCOMPARE(after, before);

        QColor restarted;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) { restarted = colorOf(window, place); }), 0);
        QCOMPARE(restarted, before);
        QCOMPARE(changedEntries(kept, keptState()), QStringList());
    }

    // A logout, a shutdown or a closed terminal ends the program by a
    // signal: what the window keeps at Exit (the brush's radius, the colour
    // painted with, a panel closed, the document last saved) is kept then
    // too, and the next start finds it. The Exit row is what each matches.
    void keptThroughAnEnd_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Exit") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void keptThroughAnEnd()
    {
        QFETCH(int, signal);
        MTestFolder folder;
        const QString saved = folder.filePath(QStringLiteral("kept.kxd"));
        const QColor painted(30, 120, 200);
        // The first start's layout is the default one: the second is the
        // painter's own, which the third must find.
        QCOMPARE(runMainWindowOnce([](MMainWindow *) {}), 0);
        // The colour painted with is kept at the end, not when painted.
        QVERIFY(!MTestProgram::storedSetting(QStringLiteral("colorHistory")).isValid());

        MTestDialogScript script;
        script.answerFile(saved);
        QString brushId;
        double radius = 0;
        QString closedDock;
        bool stroked = false;
        int runs = 0;
        const int ended = runApplication({}, [&](int, MMainWindow *window) {
            MBrush *brush = window->libraries()->brushes()->currentBrush();
            brushId = brush->id();
            for (int i = 0; i < 3; ++i)
                MTestMainWindow::trigger(window, "actionIncrease_brush_radius");
            radius = brush->radius();
            window->colors()->setColor(painted);
            stroked = MTestRunningWindow::stroke(window->view());
            MTestMainWindow::trigger(window, "actionFileSaveAs");
            for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
                if (dock->isVisible() && !dock->objectName().isEmpty()) {
                    closedDock = dock->objectName();
                    dock->toggleViewAction()->trigger();
                    break;
                }
            }
            MTestScreenshot::keep(window->grab(), QStringLiteral("kept-before-%1.png").arg(QTest::currentDataTag()));
            if (signal)
                ::kill(::getpid(), signal);
            else
                window->close();
        }, &runs);
        QCOMPARE(runs, 1);
        QCOMPARE(ended, signal ? 1 : 0);
        QVERIFY(stroked);
        QCOMPARE(script.requests().size(), 1);
        QVERIFY(!brushId.isEmpty());
        QVERIFY(!closedDock.isEmpty());

        double radiusFound = 0;
        QList<QColor> history;
        bool dockShown = true;
        QString lastFile;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     lastFile = MSettings::instance()->lastFile();
                     MBrushList *brushes = window->libraries()->brushes();
                     for (int row = 0; row < brushes->count(); ++row) {
                         if (brushes->brush(row)->id() == brushId)
                             radiusFound = brushes->brush(row)->radius();
                     }
                     for (int i = 0; i < window->colors()->count(); ++i)
                         history << window->colors()->colorAt(i);
                     dockShown = window->findChild<QDockWidget *>(closedDock)->isVisible();
                 }),
                 0);
        QCOMPARE(radiusFound, radius);
        QVERIFY2(history.contains(painted), qPrintable(QStringLiteral("%1 colours kept").arg(history.size())));
        QVERIFY2(!dockShown, qPrintable(closedDock));
        QCOMPARE(lastFile, saved);
    }

    // The default size set in Settings is what New document opens on and
    // makes; an untouched Create writes none of a template's values over it,
    // and the next start finds it.
    void newDocumentOpensOnTheDefaultSize()
    {
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     inSettings(window, [](QDialog *dialog) {
                         MTestModalDriver::typeOver(dialog->findChild<QSpinBox *>(QStringLiteral("editdefaultWidth")),
                                                    QStringLiteral("640"));
                         MTestModalDriver::typeOver(dialog->findChild<QSpinBox *>(QStringLiteral("editdefaultHeight")),
                                                    QStringLiteral("480"));
                     });
                 }),
                 0);
        QCOMPARE(MTestProgram::storedSetting(QStringLiteral("defaultWidth")).toInt(), 640);
        const QMap<QString, QByteArray> kept = keptState();

        MTestDialogScript script;
        QSize offered;
        QSizeF page;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MTestModalDriver::onNextDialog("DNewDocument", [&](QDialog *dialog) {
                         offered = QSize(dialog->findChild<QSpinBox *>(QStringLiteral("sbWidth"))->value(),
                                         dialog->findChild<QSpinBox *>(QStringLiteral("sbHeight"))->value());
                         MTestScreenshot::keep(dialog->grab(), QStringLiteral("new-document-default-size.png"));
                         dialog->findChild<QPushButton *>(QStringLiteral("btnCreate"))->click();
                     });
                     window->findChild<QAction *>(QStringLiteral("actionFileNew"))->trigger();
                     page = window->view()->canvas()->paper()->paintedRect().size();
                 }),
                 0);
        QCOMPARE(script.requests().size(), 0);
        QCOMPARE(offered, QSize(640, 480));
        QCOMPARE(page, QSizeF(640, 480));

        QSizeF restarted;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     restarted = window->view()->canvas()->paper()->paintedRect().size();
                 }),
                 0);
        QCOMPARE(restarted, QSizeF(640, 480));
        QCOMPARE(changedEntries(kept, keptState()), QStringList());
    }
};

QTEST_APPLESS_MAIN(TestKeptSettingsEndToEnd)
#include "tst_keptsettingsendtoend.moc"
