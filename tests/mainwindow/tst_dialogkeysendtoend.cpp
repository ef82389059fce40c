#include "dshader.h"
#include "deditshortcut.h"
#include "dsettings.h"
#include "maction.h"
#include "mactionlist.h"
#include "mcanvas.h"
#include "meditor.h"
#include "mfieldpanel.h"
#include "mfocusindicator.h"
#include "mkeysequenceedit.h"
#include "mlayerstack.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "msettings.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderwidget.h"
#include "mbrushsettingswidget.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtesteffectlist.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <memory>

// Every dialog of the real window finished from the keyboard alone: Tab
// reaches each of its buttons, Return takes what was typed, Escape leaves
// everything as it was, told by the settings file or the document.
namespace {
constexpr int W = 300;
constexpr int H = 200;
// Set in the run on a small screen, to the height of a line of code on the
// large one.
constexpr char kSmallScreen[] = "KALMI_TEST_SMALL_SCREEN";

// The settings file's text, as the next start reads it.
QString settingsText()
{
    MSettings::instance()->sync();
    QFile file(MSettings::instance()->fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool fileHolds(const QString &line)
{
    return settingsText().contains(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(line) + QLatin1Char('$'),
                                                      QRegularExpression::MultilineOption));
}

// Where the keyboard is: in the modal window in front while there is one,
// whether or not the display has made it active yet.
QWidget *keyboard()
{
    QWidget *front = QApplication::activeModalWidget();
    if (front && front->focusWidget())
        return front->focusWidget();
    if (front)
        return front;
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget *focus = keyboard())
        QTest::keyClick(focus, Qt::Key(key), modifiers);
}

// The push and tool buttons a painter can reach: shown and enabled.
QSet<QAbstractButton *> reachableButtons(QWidget *dialog)
{
    QSet<QAbstractButton *> buttons;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if ((qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button)) && button->isVisibleTo(dialog)
            && button->isEnabled())
            buttons.insert(button);
    return buttons;
}

// The buttons Tab never brought the focus to, one round of the chain from
// where it is.
QStringList buttonsTabMisses(QWidget *dialog)
{
    QSet<QAbstractButton *> missed = reachableButtons(dialog);
    QWidget *start = keyboard();
    missed.remove(qobject_cast<QAbstractButton *>(start));
    for (int i = 0; i < 300 && !missed.isEmpty(); ++i) {
        press(Qt::Key_Tab);
        missed.remove(qobject_cast<QAbstractButton *>(keyboard()));
        if (keyboard() == start)
            break;
    }
    QStringList names;
    for (QAbstractButton *button : missed)
        names << button->objectName() + QLatin1Char(' ') + button->text();
    return names;
}
} // namespace

class TestDialogKeysEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;
    MTestFolder m_folder;
    // The height of a line of code in the editors on the large screen.
    int m_sourceLine = 0;

    MCanvas *canvas() const { return window->view()->canvas(); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

    // A dialog's part played by keys: Tab round its buttons, the field the
    // row names typed over, then the finishing key on it.
    struct Row
    {
        const char *command;
        const char *dialog;
        std::function<QWidget *(QDialog *)> field;
        QString typed;
        std::function<bool()> applied;
        // The file the file dialog it asks for is answered with, if any.
        QString file;
        // Shown beside the window rather than in front of it.
        bool modeless = false;
    };

    Row row(const QString &name)
    {
        auto child = [](const char *objectName) {
            return [objectName](QDialog *dialog) { return dialog->findChild<QWidget *>(QLatin1String(objectName)); };
        };
        if (name == QLatin1String("Settings"))
            return {"actionEditSettings", "DSettings",
                    [](QDialog *dialog) {
                        auto *field = dialog->findChild<QSpinBox *>(QStringLiteral("editpointSize"));
                        dialog->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->setCurrentWidget(field->parentWidget());
                        return field;
                    },
                    QStringLiteral("21"), []() { return fileHolds(QStringLiteral("pointSize=21")); }, QString()};
        if (name == QLatin1String("Paper"))
            return {"actionChangePaper", "DPaper", child("widthSpinBox"), QStringLiteral("345"),
                    [this]() { return qRound(canvas()->paper()->paintedRect().width()) == 345; }, QString()};
        if (name == QLatin1String("New document"))
            return {"actionFileNew", "DNewDocument", child("sbWidth"), QStringLiteral("234"),
                    [this]() { return qRound(canvas()->paper()->paintedRect().width()) == 234; }, QString()};
        if (name == QLatin1String("Layer properties"))
            return {"actionEditLayer", "DLayerEdit", child("nameEdit"), QStringLiteral("Sky"),
                    [this]() { return canvas()->layers()->current()->name() == QLatin1String("Sky"); }, QString()};
        if (name == QLatin1String("Effect settings"))
            return {"actionPreviewShader", "DShaderParams",
                    [](QDialog *dialog) {
                        QWidget *amount = dialog->findChild<MFieldPanel *>()->editor("amount");
                        return amount ? amount->findChild<QDoubleSpinBox *>() : nullptr;
                    },
                    QStringLiteral("0.5"), [this]() { return canvas()->layers()->current()->hasShader(); }, QString()};
        if (name == QLatin1String("Export"))
            return {"actionExportAsImage", "DExport", child("widthSpinBox"), QStringLiteral("150"),
                    [this]() { return QImage(m_folder.filePath(QStringLiteral("exported.png"))).width() == 150; },
                    m_folder.filePath(QStringLiteral("exported.png"))};
        if (name == QLatin1String("Time line"))
            return {"actionTimeLine", "DTimeLine", child("prefixEdit"), QStringLiteral("frame-"),
                    []() { return fileHolds(QStringLiteral("timeLinePrefix=frame-")); }, QString(), true};
        return {};
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1000, 700));
        QVERIFY(window);
        // The effect the effect settings open on.
        QVERIFY(MTestEffectList::click(window->shaderWidget()->tableView(), QStringLiteral("grayscale")).isValid());
    }

    void cleanupTestCase() { window.reset(); }

    // Tab walks the window's panels and its canvas: wherever the focus
    // lands, a ring of the highlight colour is drawn inside the widget;
    // a click on the canvas takes it away.
    void keyboardFocusIsDrawn()
    {
        QVERIFY(MTestMainWindow::focusView(window->view()));
        auto *ring = window->findChild<MFocusIndicator *>();
        QVERIFY(ring);
        const QColor highlight = window->palette().color(QPalette::Active, QPalette::Highlight);
        QSet<QWidget *> ringed;
        QStringList unringed;
        // Tab onto the canvas, and onto a panel's list and field.
        QWidget *panel = window->brushSettingsWidget();
        const QList<QWidget *> targets{window->view(), panel->findChild<QComboBox *>(),
                                       panel->findChild<QDoubleSpinBox *>()};
        for (QWidget *target : targets) {
            QVERIFY(target);
            target->previousInFocusChain()->setFocus(Qt::OtherFocusReason);
            press(Qt::Key_Tab);
            QWidget *focus = keyboard();
            if (focus != target) {
                unringed << QStringLiteral("Tab did not reach ") + target->objectName();
                continue;
            }
            // The window as drawn, the canvas's OpenGL frame composed in.
            QImage shot;
            const QPoint corner = focus->mapTo(window.get(), QPoint(0, 0));
            const QPoint edge(corner.x() + 1, corner.y() + focus->height() / 2);
            const bool drawn = QTest::qWaitFor([&]() {
                shot = window->grab().toImage();
                const QPoint at = edge * shot.devicePixelRatio();
                return ring->target() == focus && shot.pixelColor(at) == highlight;
            }, 3000);
            if (drawn)
                ringed.insert(focus);
            else
                unringed << focus->objectName() + QStringLiteral(" shows %1").arg(shot.pixelColor(edge).name());
            MTestScreenshot::keep(shot, QStringLiteral("dialogkeys-focus-%1.png").arg(QString::fromLatin1(target->metaObject()->className())));
        }
        QVERIFY2(unringed.isEmpty(), qPrintable(unringed.join(QStringLiteral(", "))));
        QVERIFY2(ringed.contains(window->view()), "Tab never came to the canvas");
        QCOMPARE(ringed.size(), targets.size());
        MTestMainWindow::click(window->view(), QPointF(0, 0));
        QTRY_VERIFY(!ring->target());
    }

    void finishedByKeys_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("key");
        for (const char *dialog : {"Settings", "Paper", "New document", "Export", "Layer properties", "Time line",
                                   "Effect settings"}) {
            QTest::addRow("%s, Escape", dialog) << QString::fromLatin1(dialog) << int(Qt::Key_Escape);
            QTest::addRow("%s, Return", dialog) << QString::fromLatin1(dialog) << int(Qt::Key_Return);
        }
    }
    void finishedByKeys()
    {
        QFETCH(QString, dialog);
        QFETCH(int, key);
        const Row keys = row(dialog);
        // The effect the effect settings open on: a walk of the keyboard
        // through the effect list may have chosen another.
        if (dialog == QLatin1String("Effect settings"))
            QVERIFY(MTestEffectList::click(window->shaderWidget()->tableView(), QStringLiteral("grayscale")).isValid());
        QVERIFY(keys.command);
        QVERIFY(!keys.applied());
        MTestDialogScript script;
        if (!keys.file.isEmpty())
            script.answerFile(keys.file);
        QStringList missed;
        QString typedInto;
        bool open = true;
        bool played = false;
        const auto play = [&](QDialog *shown) {
            missed = buttonsTabMisses(shown);
            QWidget *field = keys.field(shown);
            if (!field)
                return;
            typedInto = QString::fromLatin1(field->metaObject()->className());
            field->setFocus(Qt::TabFocusReason);
            MTestModalDriver::typeOver(field, keys.typed);
            MTestScreenshot::keep(shown->grab(), QStringLiteral("dialogkeys-%1.png").arg(shown->metaObject()->className()));
            press(key);
            QApplication::processEvents();
            open = shown->isVisible();
            // Left open, the driver cancels it: the row fails below.
        };
        if (keys.modeless) {
            action(keys.command)->trigger();
            QDialog *shown = nullptr;
            for (QDialog *dialog : window->findChildren<QDialog *>())
                if (dialog->isVisible() && dialog->inherits(keys.dialog))
                    shown = dialog;
            QVERIFY(shown);
            // Without a window manager, the display gives the focus back to
            // no one when a window is closed, and Qt may still count the
            // reopened one as focused: it is made active by hand.
            QVERIFY(QTest::qWaitFor([shown]() {
                if (QApplication::activeWindow() != shown) {
                    shown->activateWindow();
                    if (QGuiApplication::focusWindow() == shown->windowHandle())
                        QApplication::setActiveWindow(shown);
                }
                return QApplication::activeWindow() == shown;
            }, 5000));
            play(shown);
            played = true;
            if (shown->isVisible())
                shown->reject();
        } else {
            MTestModalDriver::onNextDialog(keys.dialog, play, &played);
            action(keys.command)->trigger();
        }
        QVERIFY(played);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral(", "))));
        QVERIFY2(!typedInto.isEmpty(), "no field to type into");
        QVERIFY2(!open, "the key left the dialog open");
        QTRY_COMPARE(keys.applied(), key == Qt::Key_Return);
        canvas()->undoStack()->setClean();
    }

    // The key editor, reached from the shortcut list by Return: Tab and
    // Return leave its field and Escape keeps the key it had; none of them
    // becomes the key. The preferences then taken with Return on Ok.
    void shortcutEditorByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Escape keeps the old key") << int(Qt::Key_Escape);
        QTest::newRow("Return takes the key typed") << int(Qt::Key_Return);
    }
    void shortcutEditorByKeys()
    {
        QFETCH(int, key);
        const QKeySequence before = action("actionZoomTool")->shortcut();
        const QKeySequence typed(Qt::CTRL | Qt::SHIFT | Qt::Key_F9);
        QString command, named, afterTab;
        QStringList missed, missedInEditor;
        bool editorOpen = true, settingsOpen = true, editorPlayed = false;
        MTestModalDriver::onNextDialog("DSettings", [&](QDialog *settings) {
            auto *dialog = static_cast<DSettings *>(settings);
            auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("shortcutSearch"));
            dialog->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->setCurrentWidget(search->parentWidget());
            missed = buttonsTabMisses(dialog);
            for (int row = 0; row < dialog->actionList()->count(); ++row) {
                auto *item = qobject_cast<MAction *>(dialog->actionList()->item(row));
                if (item->action() == action("actionZoomTool"))
                    command = item->description();
            }
            search->setFocus(Qt::TabFocusReason);
            MTestModalDriver::typeOver(search, command);
            press(Qt::Key_Return);
            MTestModalDriver::onNextDialog("DEditShortcut", [&](QDialog *shown) {
                auto *editor = static_cast<DEditShortcut *>(shown);
                named = editor->findChild<QLabel *>(QStringLiteral("commandLabel"))->text();
                missedInEditor = buttonsTabMisses(editor);
                editor->keyEdit()->setFocus(Qt::TabFocusReason);
                press(Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
                press(Qt::Key_Tab);
                afterTab = editor->keyEdit()->keySequence().toString(QKeySequence::PortableText);
                if (editor->keyEdit()->lineEdit()->hasFocus())
                    afterTab += QStringLiteral(" (Tab stayed in the field)");
                press(Qt::Key_Backtab);
                MTestScreenshot::keep(editor->grab(), QStringLiteral("dialogkeys-shortcut-editor.png"));
                press(key);
                QApplication::processEvents();
                editorOpen = editor->isVisible();
            }, &editorPlayed);
            // Return on the command found edits its key.
            press(Qt::Key_Return);
            for (int i = 0; i < 100 && keyboard() && keyboard()->objectName() != QLatin1String("btnOk"); ++i)
                press(Qt::Key_Tab);
            press(Qt::Key_Return);
            QApplication::processEvents();
            settingsOpen = dialog->isVisible();
        });
        action("actionEditSettings")->trigger();
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral(", "))));
        QVERIFY(!command.isEmpty());
        QVERIFY(editorPlayed);
        QVERIFY2(missedInEditor.isEmpty(), qPrintable(missedInEditor.join(QStringLiteral(", "))));
        QVERIFY2(named.contains(command), qPrintable(named));
        QCOMPARE(afterTab, typed.toString(QKeySequence::PortableText));
        QVERIFY(!editorOpen);
        QVERIFY(!settingsOpen);
        const QKeySequence kept = key == Qt::Key_Return ? typed : before;
        QCOMPARE(action("actionZoomTool")->shortcut(), kept);
        QCOMPARE(fileHolds(QStringLiteral("actionZoomTool=") + typed.toString(QKeySequence::PortableText)),
                 key == Qt::Key_Return);
        QVERIFY(!settingsText().contains(QStringLiteral("actionZoomTool=Esc")));
    }

    // The code editors, of an effect and of a brush engine, viewed read
    // only or new: each opens within the free room of its screen and Escape
    // closes it; with unsaved edits it asks first, and Cancel keeps it open.
    void codeEditorFitsAndClosesWithEscape_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("title");
        QTest::newRow("effect, read only") << "actionEditShader" << false << "grayscale - read only";
        QTest::newRow("new effect") << "actionNewShader" << true << "new effect";
        QTest::newRow("brush engine, read only") << "actionEdit_brush_engine" << false << "grain - read only";
        QTest::newRow("new brush engine") << "actionNew_brush_engine" << true << "new brush engine";
    }
    void codeEditorFitsAndClosesWithEscape()
    {
        QFETCH(QString, command);
        QFETCH(bool, editable);
        QFETCH(QString, title);
        // An effect in use is not edited: the layer's is taken off.
        canvas()->layers()->current()->set_shaderId(QString(), nullptr);
        QVERIFY(MTestEffectList::click(window->shaderWidget()->tableView(), QStringLiteral("grayscale")).isValid());
        MTestDialogScript script;
        // The engine chosen, or the new one named, by keys; a built-in one
        // is viewed read only.
        if (editable) {
            MTestModalDriver::onNextDialog("DShaderName", [](QDialog *) { press(Qt::Key_Return); });
        } else {
            script.answer(0);
            if (command.contains(QLatin1String("engine")))
                MTestModalDriver::onNextDialog("DBrushEngine", [](QDialog *chooser) {
                    MTestModalDriver::typeOver(chooser->findChild<QLineEdit *>(QStringLiteral("searchLineEdit")),
                                               QStringLiteral("grain"));
                    press(Qt::Key_Return);
                });
        }
        action(command.toLatin1().constData())->trigger();
        DShader *editor = window->shaderEditor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->windowTitle(), title);
        QCOMPARE(editor->mode(), int(editable ? DShader::Editable : DShader::ReadOnly));
        const QRect room = editor->screen()->availableGeometry();
        // On the small screen, smaller than the editor's own size.
        if (qEnvironmentVariableIsSet(kSmallScreen))
            QVERIFY2(room.height() < 800, qPrintable(QStringLiteral("%1 high").arg(room.height())));
        QTRY_VERIFY2(room.contains(editor->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(editor->frameGeometry().x())
                                    .arg(editor->frameGeometry().y()).arg(editor->frameGeometry().width())
                                    .arg(editor->frameGeometry().height()).arg(room.width()).arg(room.height())));
        auto *source = editor->findChild<MEditor *>(QStringLiteral("sourceEdit"));
        // The source as high in the screen's units as on the large screen:
        // a scaled screen scales the font already.
        const int line = QFontMetrics(source->font()).height();
        if (qEnvironmentVariableIsSet(kSmallScreen))
            QCOMPARE(line, qEnvironmentVariableIntValue(kSmallScreen));
        else
            m_sourceLine = line;
        // Made smaller, the editor keeps the most of its room for the code.
        auto *output = editor->findChild<QWidget *>(QStringLiteral("consoleEdit"));
        QTRY_VERIFY2(source->height() > output->height(),
                     qPrintable(QStringLiteral("code %1, output %2 high").arg(source->height()).arg(output->height())));
        MTestScreenshot::keep(editor->grab(), QStringLiteral("dialogkeys-code-editor-%1x%2-%3.png")
                                                  .arg(room.width()).arg(room.height()).arg(command));
        editor->activateWindow();
        source->setFocus(Qt::TabFocusReason);
        const int asked = script.requests().size();
        if (editable) {
            QTest::keyClicks(source, QStringLiteral("// edited"));
            script.answer(2); // Cancel
            press(Qt::Key_Escape);
            QCOMPARE(script.requests().size(), asked + 1);
            QVERIFY(editor->isVisible());
            script.answer(1); // Don't save
        }
        press(Qt::Key_Escape);
        QCOMPARE(script.requests().size(), asked + (editable ? 2 : 0));
        QTRY_VERIFY(!editor->isVisible());
    }

    // The same editors on a screen smaller than their own size and than
    // the size kept from the large screen above: a run of this program
    // with the screen scaled to 960 x 540.
    void codeEditorFitsASmallScreen()
    {
        if (qEnvironmentVariableIsSet(kSmallScreen))
            QSKIP("the small screen's own run");
        MSettings::instance()->sync();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QVERIFY(m_sourceLine > 0);
        environment.insert(QString::fromLatin1(kSmallScreen), QString::number(m_sourceLine));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("codeEditorFitsAndClosesWithEscape")});
        QVERIFY(child.waitForFinished(240000));
        const QByteArray output = child.readAll();
        const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        if (!passed)
            std::fputs(output.constData(), stderr);
        QVERIFY2(passed, "the run on the small screen failed: its output is above");
    }
};

QTEST_MAIN(TestDialogKeysEndToEnd)
#include "tst_dialogkeysendtoend.moc"
