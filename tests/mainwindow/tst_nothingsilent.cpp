#include "dshader.h"
#include "mlibraries.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mfilltool.h"
#include "mmainwindow.h"
#include "mquickfill.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtools.h"
#include "mundostack.h"
#include "murlopener.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

// What the real window says when a painter's command cannot do all it
// should, and the commands that must record nothing when they change nothing.
namespace {
using MTestModalDriver::whileOpen;
constexpr int W = 2400;
constexpr int H = 1800;


QString describe(const QList<MWidgetUtility::DialogRequest> &requests)
{
    QStringList texts;
    for (const MWidgetUtility::DialogRequest &request : requests)
        texts << request.text;
    return texts.join(QStringLiteral(" | "));
}
} // namespace

class TestNothingSilent : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    MCanvas *canvas() const { return window->view()->canvas(); }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1200, 800));
        QVERIFY(window);
        QVERIFY(MTestMainWindow::focusView(window->view()));
    }

    void cleanupTestCase()
    {
        canvas()->undoStack()->setClean();
        window.reset();
    }

    // No program to show the help file or a web page: the painter is told
    // in a box naming what was to be shown, not left waiting.
    void helpWithoutAViewerSaysSo_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("named");
        QTest::newRow("help index") << "actionHelp_index" << "KalmiDraw.pdf";
        QTest::newRow("online help") << "actionOnline_help" << "/index.html";
        QTest::newRow("contact us") << "actionContact_us" << "/contact-us/";
    }

    void helpWithoutAViewerSaysSo()
    {
        QFETCH(QString, command);
        QFETCH(QString, named);
        // The help file is there; only a program to show it is missing.
        QVERIFY(QFileInfo::exists(MUtility::helpPath() + QStringLiteral("KalmiDraw.pdf"))
                || QFileInfo::exists(MUtility::helpDirectory(QStringLiteral("en")) + QStringLiteral("KalmiDraw.pdf")));
        MTestFolder emptyPath;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyPath.path().toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        MTestDialogScript script;
        action(qPrintable(command))->trigger();
        qputenv("PATH", path);
        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest &told = script.requests().first();
        QCOMPARE(told.kind, MWidgetUtility::MessageDialog);
        QCOMPARE(told.icon, QMessageBox::Warning);
        QVERIFY2(told.text.contains(named), qPrintable(told.text));
    }

    // The desktop's opener is there but finds no program for the address
    // (no web browser, no PDF viewer): it says so on its standard error and
    // ends in failure. The painter is told in a box naming what was to be
    // shown, with the opener's own words; the same with no opener at all.
    void openerFailureIsTold_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("openerThere");
        QTest::newRow("online help, no browser") << "actionOnline_help" << "/index.html" << true;
        QTest::newRow("contact us, no browser") << "actionContact_us" << "/contact-us/" << true;
        QTest::newRow("help index, no viewer") << "actionHelp_index" << "KalmiDraw.pdf" << true;
        QTest::newRow("contact us, no opener") << "actionContact_us" << "/contact-us/" << false;
    }

    void openerFailureIsTold()
    {
        QFETCH(QString, command);
        QFETCH(QString, named);
        QFETCH(bool, openerThere);
        MTestFolder bin;
        if (openerThere) {
            const QString opener = bin.writeFile(
                QStringLiteral("xdg-open"),
                "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
            QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        qunsetenv("BROWSER");
        MUrlOpener watched;
        MTestDialogScript script;
        action(qPrintable(command))->trigger();
        qputenv("PATH", path);
        QTRY_COMPARE_WITH_TIMEOUT(script.requests().size(), 1, 30000);
        const MWidgetUtility::DialogRequest &told = script.requests().first();
        QCOMPARE(told.kind, MWidgetUtility::MessageDialog);
        QCOMPARE(told.icon, QMessageBox::Warning);
        QVERIFY2(told.text.contains(named), qPrintable(told.text));
        QVERIFY2(told.text.contains(QStringLiteral("could be started")), qPrintable(told.text));
        if (openerThere)
            QVERIFY2(told.informativeText.contains(QStringLiteral("no method available")), qPrintable(told.informativeText));
    }

    // A bucket fill that reaches its time limit keeps what it filled, as one
    // step, and says why it stopped.
    void fillStoppedAtItsLimitKeepsWhatItFilled()
    {
        auto *fillAction = action("actionFillTool");
        QVERIFY(fillAction);
        QWidget *button = window->findChild<QToolBar *>(QStringLiteral("toolsToolBar"))->widgetForAction(fillAction);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(window->tools()->currentToolId(), int(MTool::FillTool));
        auto *tool = window->tools()->tool<MFillTool>(MTool::FillTool);
        // Stopped after two batches of runs, however fast the machine.
        tool->engine()->setStopAtClockReading(3);
        window->colors()->setColor(QColor(220, 120, 20));
        const int steps = canvas()->undoStack()->count();
        MTestDialogScript script;
        QVERIFY(MTestMainWindow::drag(window->view(), QPointF(0, 0), QPointF(0, 0), 1));
        tool->engine()->setStopAtClockReading(0);
        const QImage pixels = MTestMainWindow::layerPixels(canvas());
        const int painted = MTestMainWindow::paintedPixels(pixels);
        QCOMPARE(script.requests().size(), 1);
        QVERIFY2(script.requests().first().text.contains(QStringLiteral("time limit")), qPrintable(describe(script.requests())));
        QVERIFY2(script.requests().first().text.contains(QStringLiteral("kept")), qPrintable(describe(script.requests())));
        QCOMPARE(canvas()->undoStack()->count(), steps + 1);
        QCOMPARE(canvas()->undoStack()->text(steps), QStringLiteral("Fill"));
        const QPoint origin = -canvas()->paper()->paintedRect().topLeft().toPoint();
        QCOMPARE(pixels.pixelColor(origin), QColor(220, 120, 20));
        QVERIFY(painted > 0);
        QVERIFY(painted < W * H);
        MTestScreenshot::keepSettled([&] { return window->grab(); }, QStringLiteral("fill-stopped.png"));
        canvas()->undoStack()->undo();
        QCOMPARE(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())), 0);
    }

    // "Adjust paper to selection" records nothing when it changes nothing,
    // and says so when there is no selection to act on.
    void adjustPaperThatChangesNothingRecordsNothing_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("told");
        QTest::newRow("nothing selected") << "actionResetSelection"
                                          << "Please select an area: the paper is adjusted to the selection.";
        QTest::newRow("the whole paper selected") << "actionSelectAll" << QString();
    }

    void adjustPaperThatChangesNothingRecordsNothing()
    {
        QFETCH(QString, selection);
        QFETCH(QString, told);
        action(selection.toLatin1().constData())->trigger();
        const int steps = canvas()->undoStack()->count();
        const QRectF paper = canvas()->paper()->paintedRect();
        MTestDialogScript script;
        action("actionAdjustPaperToSelection")->trigger();
        QCOMPARE(describe(script.requests()), told);
        QCOMPARE(canvas()->undoStack()->count(), steps);
        QCOMPARE(canvas()->paper()->paintedRect(), paper);
        action("actionResetSelection")->trigger();
    }

    // A dialog shows a button that closes it, and closing it changes nothing.
    void dialogsShowAClosingButton_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("File > Properties") << "actionProperties" << "DProperties";
        QTest::newRow("Brush > Edit brush settings") << "actionEdit_brush_settings" << "DBrushSettings";
    }

    void dialogsShowAClosingButton()
    {
        QFETCH(QString, command);
        QFETCH(QString, dialogClass);
        const int steps = canvas()->undoStack()->count();
        QString className;
        QStringList shownButtons;
        bool closed = false;
        bool ran = false;
        // The dialog of the class: a progress shown while it prepares is none.
        MTestModalDriver::onNextDialog(qPrintable(dialogClass),
                                   [&](QDialog *dialog) {
                                       className = QString::fromLatin1(dialog->metaObject()->className());
                                       QAbstractButton *close = nullptr;
                                       for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
                                           if (!button->isVisibleTo(dialog) || !qobject_cast<QPushButton *>(button))
                                               continue;
                                           shownButtons << button->text();
                                           if (button->text().remove(QLatin1Char('&')) == QLatin1String("Close"))
                                               close = button;
                                       }
                                       MTestScreenshot::keep(dialog->grab(), QStringLiteral("closing-button-%1.png").arg(dialogClass));
                                       if (!close)
                                           return;
                                       QTest::mouseClick(close, Qt::LeftButton);
                                       closed = !dialog->isVisible() && dialog->result() == QDialog::Rejected;
                                   }, &ran);
        action(qPrintable(command))->trigger();
        QVERIFY(ran);
        QCOMPARE(className, dialogClass);
        QVERIFY2(closed, qPrintable(QStringLiteral("buttons shown: ") + shownButtons.join(QStringLiteral(", "))));
        QCOMPARE(canvas()->undoStack()->count(), steps);
    }

    // The brush engine commands share one chooser: its title names the
    // command that Ok goes on with.
    void engineChooserNamesItsCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("edit") << "actionEdit_brush_engine";
        QTest::newRow("duplicate") << "actionDuplicate_brush_engine";
        QTest::newRow("set") << "actionSet_brush_engine";
        QTest::newRow("delete") << "actionDelete_brush_engine";
        QTest::newRow("rename") << "actionRename_brush_engine";
    }

    void engineChooserNamesItsCommand()
    {
        QFETCH(QString, command);
        QAction *commandAction = action(qPrintable(command));
        QVERIFY(commandAction);
        QString title, className;
        MTestDialogScript script;
        const bool ran = whileOpen([&]() { commandAction->trigger(); },
                                   [&](QDialog *dialog) {
                                       className = QString::fromLatin1(dialog->metaObject()->className());
                                       title = dialog->windowTitle();
                                       dialog->reject();
                                   });
        QVERIFY(ran);
        QCOMPARE(className, QStringLiteral("DBrushEngine"));
        QCOMPARE(title, commandAction->text().remove(QLatin1Char('&')));
        QCOMPARE(describe(script.requests()), QString());
    }

    // The preferences list each command once, whatever editor windows the
    // main window opened before.
    void shortcutListShowsEachCommandOnce()
    {
        // The effect editor, once opened, has its own Undo, Redo, Copy...
        MShaderList *effects = window->libraries()->shaders();
        int effect = 0;
        while (effect < effects->count() && effects->shaderAt(effect)->type() != MShader::EffectShader)
            ++effect;
        QVERIFY(effect < effects->count());
        effects->setCurrentRow(effect);
        {
            MTestDialogScript script;
            script.answer(0);
            action("actionEditShader")->trigger();
        }
        QVERIFY(window->shaderEditor());
        window->shaderEditor()->close();

        QMap<QString, int> rows;
        QVERIFY(whileOpen([this] { action("actionEditSettings")->trigger(); }, [&](QDialog *dialog) {
            auto *view = dialog->findChild<QTableView *>(QStringLiteral("shortcutView"));
            QVERIFY(view);
            const QAbstractItemModel *model = view->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QString cell = model->index(row, column).data().toString();
                    if (!cell.isEmpty())
                        cells << cell;
                }
                ++rows[cells.join(QStringLiteral(" / "))];
            }
        }));
        QVERIFY(rows.size() > 50);
        QStringList twice;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            // Rows without a shortcut may share a description (each option
            // bar has its "Select"); a key shown twice is one command twice.
            if (it.value() > 1 && it.key().contains(QStringLiteral(" / ")))
                twice << it.key();
        }
        QCOMPARE(rows.value(QStringLiteral("Redo / Ctrl+Y")), 1);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestNothingSilent)
#include "tst_nothingsilent.moc"
