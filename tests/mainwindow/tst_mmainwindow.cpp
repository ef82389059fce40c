/*
 * Checks the main window against its Designer form and tests the window's other parts. form()
 * parses the .ui file once into a Form of actions, menus, tool bars and docks. The data-driven
 * tests then compare each built action, menu, bar and dock with the parsed values, while
 * hand-written rows catch slips in the form itself. The read-only tests share one window built on
 * demand, which init() leaves alone for them. Every other test builds its own window through the
 * window member, starting from cleared settings, and cleanup() drops it afterwards.
 */
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushlistwidget.h"
#include "mbrushsettingswidget.h"
#include "mbrushwidget.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mcolorpalettewidget.h"
#include "mcolorwidget.h"
#include "mgradientpalette.h"
#include "mlogger.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mtestlibraries.h"
#include "mtestscreenshot.h"
#include "mopengl.h"
#include "mpaintstatuswidget.h"
#include "mshaderlist.h"
#include "mshaderwidget.h"
#include "msettings.h"
#include "mtesteffect.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtool.h"
#include "mtools.h"
#include "mtestfolder.h"
#include "mtestundostep.h"
#include "mtestwindowinturn.h"
#include "mtexturelayer.h"
#include "mthumbnailwidget.h"
#include "mundolistview.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QUuid>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace {

// The window's form read straight from its Designer file, so that the checks
// below cover every command of it without a second copy of the table.
struct FormAction
{
    // Strings as the form writes them: key is the shortcut text, icon the resource path read from
    // the iconset's normaloff element, and checkable is false unless the form says "true".
    QString text, toolTip, key, icon;
    bool checkable = false;
};

// One shape for menus, tool bars and docks. Each kind fills only its fields: area comes from
// toolBarArea or dockWidgetArea, contents is set only for docks, and maximumWidth stays 0 unless a
// maximumSize width is given.
struct FormContainer
{
    QString title, toolTip, area, contents, allowedAreas;
    bool toolBarBreak = false;
    int maximumWidth = 0;
    // addaction names in form order, "separator" and sub-menu names included, as entriesOf()
    // reports them from the live window.
    QStringList entries;
};

struct Form
{
    // Actions in declaration order, since the QHash below has none; everyActionAsInTheForm_data()
    // makes its rows from this.
    QStringList actionOrder;
    QHash<QString, FormAction> actions;
    QStringList menuBar;
    // Keyed by object name; a QMap, so data rows built from keys() come in sorted order.
    QMap<QString, FormContainer> menus, toolBars, docks;
};

QString formPath()
{
    // Built from the test data directory macro, this is the form file in the source tree, read at
    // run time rather than compiled in.
    return QStringLiteral(KALMI_TEST_DATA_DIR "/../../src/mainwindow/mmainwindow.ui");
}

// Parses on first call and caches the result in a function-static Form. A file that cannot be
// opened leaves the Form empty, so initTestCase() fails on the empty actionOrder and the next call
// tries again.
const Form &form()
{
    // Static so that the capture-less container lambda below can reach it as well.
    static Form f;
    if (!f.actionOrder.isEmpty())
        return f;
    QFile file(formPath());
    if (!file.open(QIODevice::ReadOnly))
        return f;
    QXmlStreamReader xml(&file);
    // The chain of open widget and action elements: (class, name).
    QVector<QPair<QString, QString>> open;
    // Name of the property or attribute element being read, cleared at its end tag; values are
    // taken only while it is set.
    QString property;
    // Maps the innermost owner to its container. Layouts, other widget classes and actions give
    // nullptr, so an addaction or property under them is dropped.
    auto container = [](const QPair<QString, QString> &owner) -> FormContainer * {
        if (owner.first == QLatin1String("QMenu"))
            return &f.menus[owner.second];
        if (owner.first == QLatin1String("QToolBar"))
            return &f.toolBars[owner.second];
        if (owner.first == QLatin1String("QDockWidget"))
            return &f.docks[owner.second];
        return nullptr;
    };
    // A streaming pass: only start and end elements change state; text and other tokens fall
    // through.
    while (!xml.atEnd()) {
        xml.readNext();
        const QString tag = xml.name().toString();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (tag == QLatin1String("widget")) {
                // Recorded before the child is pushed, while open.last() is still the dock, so
                // contents is the name of the dock's direct child widget. Deeper widgets have a
                // different last owner and are not recorded.
                if (!open.isEmpty() && open.last().first == QLatin1String("QDockWidget"))
                    f.docks[open.last().second].contents = a.value("name").toString();
                open.append({a.value("class").toString(), a.value("name").toString()});
            } else if (tag == QLatin1String("action")) {
                // Actions go on the stack too, so their property values find the action as owner.
                open.append({QStringLiteral("action"), a.value("name").toString()});
                f.actionOrder.append(a.value("name").toString());
            } else if (tag == QLatin1String("layout")) {
                // Layouts are pushed only to keep pushes and pops balanced and to stop their
                // properties landing on the enclosing menu or dock.
                open.append({QStringLiteral("layout"), a.value("name").toString()});
            } else if (tag == QLatin1String("property") || tag == QLatin1String("attribute")) {
                // Designer writes toolBarArea, toolBarBreak and dockWidgetArea as attribute
                // elements, so these are read exactly like properties.
                property = a.value("name").toString();
            } else if (tag == QLatin1String("addaction") && !open.isEmpty()) {
                const QString name = a.value("name").toString();
                // The menu bar's addaction entries are its menus, in bar order; this yields the
                // menuBar list that formHoldsTheWholeTable() checks.
                if (open.last().first == QLatin1String("QMenuBar"))
                    f.menuBar.append(name);
                else if (FormContainer *c = container(open.last()))
                    c->entries.append(name);
            } else if (!open.isEmpty() && !property.isEmpty()) {
                // Any other element met while a property is open is a candidate value for that
                // property.
                const QPair<QString, QString> owner = open.last();
                // maximumSize wraps a size element holding width and height; only the width is
                // kept. readElementText() consumes the element, so the loop simply moves on.
                if (tag == QLatin1String("width") && property == QLatin1String("maximumSize")) {
                    if (FormContainer *c = container(owner))
                        c->maximumWidth = xml.readElementText().toInt();
                    continue;
                }
                // Only leaf value elements are read. Wrappers such as size or iconset are skipped
                // here, so that their child value is met on a later pass; this is how an icon's
                // path arrives through normaloff.
                if (tag != QLatin1String("string") && tag != QLatin1String("bool") && tag != QLatin1String("enum")
                    && tag != QLatin1String("set") && tag != QLatin1String("number") && tag != QLatin1String("normaloff"))
                    continue;
                // readElementText() also consumes the value's end tag, so the end branch below
                // sees only the property's end, which clears property.
                const QString value = xml.readElementText();
                if (owner.first == QLatin1String("action")) {
                    FormAction &action = f.actions[owner.second];
                    // Only these action properties are kept; any other one is read and discarded.
                    if (property == QLatin1String("text"))
                        action.text = value;
                    else if (property == QLatin1String("toolTip"))
                        action.toolTip = value;
                    else if (property == QLatin1String("shortcut"))
                        action.key = value;
                    else if (property == QLatin1String("checkable"))
                        action.checkable = value == QLatin1String("true");
                    else if (property == QLatin1String("icon"))
                        action.icon = value;
                } else if (FormContainer *c = container(owner)) {
                    // Menus carry title while tool bars and docks carry windowTitle, so both go
                    // into title.
                    if (property == QLatin1String("title") || property == QLatin1String("windowTitle"))
                        c->title = value;
                    else if (property == QLatin1String("toolTip"))
                        c->toolTip = value;
                    else if (property == QLatin1String("toolBarArea") || property == QLatin1String("dockWidgetArea"))
                        c->area = value;
                    else if (property == QLatin1String("toolBarBreak"))
                        c->toolBarBreak = value == QLatin1String("true");
                    else if (property == QLatin1String("allowedAreas"))
                        c->allowedAreas = value;
                }
            }
        } else if (xml.isEndElement()) {
            // The mirror of the pushes above. Popping on any other end tag would break the owner
            // chain for the rest of the file.
            if (tag == QLatin1String("widget") || tag == QLatin1String("action") || tag == QLatin1String("layout"))
                open.removeLast();
            else if (tag == QLatin1String("property") || tag == QLatin1String("attribute"))
                property.clear();
        }
    }
    return f;
}

// What the window shows for the entries of a menu or tool bar: object names,
// sub-menus by their menu's name, "separator"; entries the window adds at run
// time are skipped: captions and tool options have no name, the brush
// shortcuts are named by their row.
QStringList entriesOf(const QList<QAction *> &actions)
{
    // The branch order matters: a separator action can have no menu, and a sub-menu's action is
    // reported by its menu's name, which is what the form's addaction holds.
    QStringList names;
    for (QAction *action : actions) {
        if (action->isSeparator())
            names.append(QStringLiteral("separator"));
        else if (action->menu())
            names.append(action->menu()->objectName());
        else if (!action->objectName().isEmpty() && !action->objectName().startsWith(QLatin1String("actionSelectBrush")))
            names.append(action->objectName());
    }
    return names;
}

} // namespace

// Slots before the divider read the form; the later ones build windows and check behaviour at run
// time.
class TestMMainWindow : public QObject
{
    Q_OBJECT

private:
    // Holds the window of each test that builds one through make(); cleanup() resets it after
    // every test.
    MTestWindowInTurn window;
    // One window for the checks that only read the form; the tests that
    // change a window build their own.
    std::unique_ptr<MMainWindow> formWindow;

    // Built lazily on the default libraries and kept across the form-reading tests. Any other test
    // resets it in init(), so the next reader builds it again from cleared settings.
    MMainWindow *readOnlyWindow()
    {
        if (!formWindow)
            formWindow.reset(new MMainWindow(MTestLibraries::forWindow()));
        return formWindow.get();
    }

public:
    // QTEST_MAIN calls this before the application object exists, which is where application-wide
    // OpenGL setup has to happen.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        // OpenGL is set up once for every window of the run, and the form is parsed now, so a
        // wrong path fails early with the path printed.
        QVERIFY(MOpenGL::instance()->initialize());
        QVERIFY2(!form().actionOrder.isEmpty(), qPrintable(formPath()));
    }

    void init()
    {
        // These tests only read the shared window and the form; resetting the window or the
        // settings between them would only rebuild it.
        static const QStringList readers{"formRowsMatchTheTable", "everyActionAsInTheForm",
                                         "keysAreUnique", "menusAsInTheForm", "menuBarAndSubMenus",
                                         "toolBarsAsInTheForm", "docksAsInTheForm"};
        if (readers.contains(QTest::currentTestFunction()))
            return;
        // Every other test starts with no shared window and from cleared settings, so nothing one
        // test changes leaks into the next.
        formWindow.reset();
        MSettings::instance()->clear();
        MSettings::instance()->set_textDuration(0);
    }

    void cleanup() { window.reset(); }
    void cleanupTestCase() { formWindow.reset(); }

    // ------------------------------------------------------------ the command table

    void formHoldsTheWholeTable()
    {
        const Form &f = form();
        // The counts pin the whole form: adding or removing any action, menu, bar or dock changes
        // one of them.
        QCOMPARE(f.actions.size(), 130);
        QCOMPARE(f.menus.size(), 17);
        QCOMPARE(f.toolBars.size(), 17);
        QCOMPARE(f.docks.size(), 8);
        QCOMPARE(f.menuBar, QStringList({"menuFile", "menuEdit", "menuSelection", "menuLayers", "menuEffects", "menuBrush",
                                         "menuTools", "menuWindow", "menuHelp"}));
        // Counts form actions that carry a shortcut; keysAreUnique() builds its expected total
        // from this same figure.
        int keys = 0;
        for (const FormAction &action : f.actions)
            keys += action.key.isEmpty() ? 0 : 1;
        // 61 keys of the table and the one chosen here for the settings command.
        QCOMPARE(keys, 62);
        // A few placements written out by hand.
        QCOMPARE(f.menus.value("menuFile").entries,
                 QStringList({"actionFileNew", "actionFileOpen", "actionFileSave", "actionFileSaveAs", "separator",
                              "actionImport_image_file", "actionExportAsImage", "actionPrint", "actionProperties",
                              "separator", "menuRecentFiles", "separator", "actionFileExit"}));
        QCOMPARE(f.menus.value("menuEffects").entries,
                 QStringList({"actionPreviewShader", "actionShowHideShaderPreview", "actionRemoveShaderPreview",
                              "actionRasterizeShader", "separator", "menuEffects_development", "actionRename_effect",
                              "actionImport_effect", "menuThumbnail"}));
        QCOMPARE(f.toolBars.value("toolsToolBar").entries,
                 QStringList({"actionPanTool", "actionBrushTool", "actionSelectionTool", "actionLineTool",
                              "actionShapeTool", "actionFillTool", "actionFillSelectionTool", "actionTextTool",
                              "actionGradientTool", "actionImageTool", "actionColorPickerTool", "actionRotateTool",
                              "actionZoomTool", "separator", "actionSymmetryTool", "actionGridTool",
                              "actionPerspectiveTool", "actionComicStripTool", "actionRullerTool"}));
        QCOMPARE(f.toolBars.value("brushToolBar").entries,
                 QStringList({"actionEraserMode", "actionFillSelection", "actionStrokeSelection", "separator",
                              "actionResetBrushSettings"}));
        // Only the fill bar starts a second row.
        for (auto bar = f.toolBars.cbegin(); bar != f.toolBars.cend(); ++bar) {
            QCOMPARE(bar->toolBarBreak, bar.key() == "fillToolBar");
            QCOMPARE(bar->area, QString(bar.key() == "toolsToolBar" ? "LeftToolBarArea" : "TopToolBarArea"));
        }
    }

    // A few rows of the table written out by hand, so a slip in the form shows.
    void formRowsMatchTheTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("checkable");
        // Columns: object name, text, shortcut as portable text, icon resource path in the form,
        // tool tip and checkable. An empty key or icon means the action has none.
        QTest::newRow("open") << "actionFileOpen" << "Open file..." << "Ctrl+O" << ":/icons/file-open.ico" << "Open a file" << false;
        QTest::newRow("save as") << "actionFileSaveAs" << "Save file as..." << "Ctrl+Shift+S" << "" << "Save file as" << false;
        QTest::newRow("paper bigger") << "actionIncreasePaperSize" << "Increase paper size" << "Alt++" << "" << "Increase paper size" << false;
        QTest::newRow("paper auto") << "actionPaper_auto_extension" << "Paper auto extension" << "" << "" << "Paper auto extension" << true;
        QTest::newRow("show layer") << "actionShowLayer" << "Show/Hide layer" << "Ctrl+Space" << ":/icons/visible.ico" << "Show/Hide selected layer" << false;
        QTest::newRow("lock layer") << "actionLockLayer" << "Lock/Unlock layer" << "Ctrl+Return" << ":/icons/lock-on.ico" << "Lock selected layer" << false;
        QTest::newRow("delete effect") << "actionRemoveShader" << "Delete effect" << "Shift+E" << ":/icons/minus.ico"
                                       << "Delete and remove current selected effect from list" << false;
        QTest::newRow("brush tool") << "actionBrushTool" << "Brush" << "B" << ":/icons/tools/brush-tool.ico" << "Brush tool" << true;
        QTest::newRow("magic wand") << "actionFillSelectionTool" << "Magic wand" << "W" << ":/icons/tools/fillselection-tool.ico"
                                    << "Magic wand selection tool" << true;
        QTest::newRow("ruler") << "actionRullerTool" << "Ruler" << "J" << ":/icons/tools/ruller-tool.ico" << "Ruler tool" << true;
        QTest::newRow("color converter") << "actionColor_converter" << "Color converter" << "" << "" << "Color converter" << false;
        QTest::newRow("more opaque") << "actionIncreaseWindowTransparency" << "Increase window transparency" << "Ctrl++" << ""
                                     << "Increase window transparency" << false;
        QTest::newRow("full screen") << "actionFullScreen" << "Full screen" << "F12" << "" << "Full screen" << true;
        QTest::newRow("eraser") << "actionEraserMode" << "Eraser mode" << "E" << ":/icons/tools/eraser-tool.ico"
                                << "Set current brush eraser mode" << true;
        QTest::newRow("lock points") << "actionLockBrushControlPoints" << "Lock brush control points" << "" << ":/icons/lock-on.ico"
                                     << "Lock brush control points" << true;
        QTest::newRow("help") << "actionHelp_index" << "Help index" << "F1" << ":/icons/help-index.ico" << "Help index" << false;
    }

    void formRowsMatchTheTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, icon);
        QFETCH(QString, toolTip);
        QFETCH(bool, checkable);
        // Text, key, tip and checkable are read from the live window. The icon is compared in the
        // parsed form, because the action holds only a QIcon.
        MMainWindow *window = readOnlyWindow();
        auto *action = window->findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), key);
        QCOMPARE(action->toolTip(), toolTip);
        QCOMPARE(action->isCheckable(), checkable);
        QCOMPARE(form().actions.value(name).icon, icon);
    }

    void everyActionAsInTheForm_data()
    {
        QTest::addColumn<QString>("name");
        // One row per action of the form, in declaration order.
        for (const QString &name : form().actionOrder)
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyActionAsInTheForm()
    {
        QFETCH(QString, name);
        // value() yields an empty FormAction for a name the form lacks, so every comparison would
        // then expect empty strings.
        const FormAction expected = form().actions.value(name);
        MMainWindow *window = readOnlyWindow();
        auto *action = window->findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->parent(), window);
        QCOMPARE(action->text(), expected.text);
        // With no tip in the form the action is expected to show its text with a trailing "..."
        // cut, e.g. "Open file..." gives "Open file".
        QString tip = expected.toolTip;
        if (tip.isEmpty())
            tip = expected.text.endsWith("...") ? expected.text.chopped(3) : expected.text;
        QCOMPARE(action->toolTip(), tip);
        // Full Screen is expected on F12 whatever the form holds; keysAreUnique() counts F12 as
        // one key beyond the table's.
        const QString key = name == "actionFullScreen" ? QString("F12") : expected.key;
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), key);
        QCOMPARE(action->isCheckable(), expected.checkable);
        // The brush tool is the current tool once the window is built.
        QCOMPARE(action->isChecked(), name == "actionBrushTool");
        // No icon in the form means a null icon. Otherwise the resource must read in the format of
        // its suffix and hold two images.
        if (expected.icon.isEmpty()) {
            QVERIFY(action->icon().isNull());
        } else {
            // The action shows the built-in picture of that name, a real icon
            // file holding it at 16 and 32 pixels.
            QImageReader reader(expected.icon);
            QCOMPARE(reader.format(), QFileInfo(expected.icon).suffix().toLatin1());
            QCOMPARE(reader.imageCount(), 2);
            const QImage picture(expected.icon);
            QVERIFY2(!picture.isNull(), qPrintable(expected.icon));
            // QImage loads the file's first picture, the 16-pixel one, which must match the
            // action's 16-pixel pixmap once both are in ARGB32.
            QCOMPARE(picture.size(), QSize(16, 16));
            QCOMPARE(action->icon().availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
            QCOMPARE(action->icon().pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32),
                     picture.convertToFormat(QImage::Format_ARGB32));
        }
        // These commands are built but kept hidden, and are expected disabled as well through the
        // last branch below.
        const bool hidden = name == "actionGenerate_help" || name == "actionImageToPath" || name == "actionDraw_tiles"
                            || name == "actionCopy_brush_to_system_directory"
                            || name == "actionRemove_brush_from_system_directory";
        QCOMPARE(action->isVisible(), !hidden);
        // A tool's command is usable once the registry has that tool.
        const QVariant toolId = action->property("VAN_TOOLID");
        // The layer's effect commands wait for an effect on the layer, Preview
        // for an effect chosen in the effect list.
        const bool waitsForEffect = name == "actionEdit_layer_effect_settings" || name == "actionShowHideShaderPreview"
                                    || name == "actionRemoveShaderPreview" || name == "actionRasterizeShader"
                                    || name == "actionPreviewShader";
        // Undo and Redo wait for a step to take; moving and merging the one
        // layer of a new document, for another layer.
        const bool waitsForDocument = name == "actionUndo" || name == "actionRedo" || name == "actionMoveLayerUp"
                                      || name == "actionMoveLayerDown" || name == "actionMergeLayerWithUpper"
                                      || name == "actionMergeLayerWithLower"
                                      // Copy and Cut wait for a selection, the pastes for an
                                      // image on the clipboard, which a fresh start has neither.
                                      || name == "actionCopy" || name == "actionCut" || name == "actionPaste"
                                      || name == "actionPasteInNewLayer";
        // The order of the branches matters: tool commands first, then the three brush commands
        // that depend on the current brush, then everything else from the lists above.
        if (toolId.isValid())
            QCOMPARE(action->isEnabled(), window->tools()->tool(toolId.toInt()) != nullptr);
        else if (name == "actionDelete_brush")
            QCOMPARE(action->isEnabled(), !window->libraries()->brushes()->currentBrush()->systemFileExists());
        else if (name == "actionRestore_brush")
            QCOMPARE(action->isEnabled(), window->libraries()->brushes()->currentBrush()->systemFileExists());
        else if (name == "actionReset_brush_engine")
            QCOMPARE(action->isEnabled(), !window->libraries()->brushes()->currentBrush()->shaderId().isEmpty());
        else
            QCOMPARE(action->isEnabled(), !hidden && !waitsForEffect && !waitsForDocument);
    }

    void keysAreUnique()
    {
        MMainWindow *window = readOnlyWindow();
        QHash<QString, QString> owners;
        // Covers every action in the window, including the run-time Ctrl+digit brush shortcuts; a
        // duplicate fails with both owners' texts.
        for (QAction *action : window->findChildren<QAction *>()) {
            const QString key = action->shortcut().toString(QKeySequence::PortableText);
            if (key.isEmpty())
                continue;
            QVERIFY2(!owners.contains(key), qPrintable(key + " of " + owners.value(key) + " and " + action->text()));
            owners.insert(key, action->text());
        }
        // The table's keys, F12 and one Ctrl+digit per brush up to ten.
        QCOMPARE(owners.size(), 62 + 1 + qMin(10, window->libraries()->brushes()->rowCount()));
        // Single keys act without a modifier.
        for (const char *key : {"B", "S", "L", "A", "F", "W", "T", "H", "I", "P", "Y", "G", "K", "C", "J", "X", "R", "Z", "E", "+", "-"})
            QVERIFY2(QKeySequence::fromString(key)[0] == int(QKeySequence::fromString(key)[0] & ~Qt::KeyboardModifierMask), key);
    }

    void menusAsInTheForm_data()
    {
        QTest::addColumn<QString>("name");
        // One row per menu of the form, in sorted name order.
        for (const QString &name : form().menus.keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    void menusAsInTheForm()
    {
        QFETCH(QString, name);
        const FormContainer expected = form().menus.value(name);
        MMainWindow *window = readOnlyWindow();
        auto *menu = window->findChild<QMenu *>(name);
        QVERIFY(menu);
        QCOMPARE(menu->title(), expected.title);
        QCOMPARE(menu->toolTip(), expected.toolTip);
        // entriesOf() drops unnamed run-time entries, so the named ones must match the form
        // exactly and in order.
        QCOMPARE(entriesOf(menu->actions()), expected.entries);
    }

    void menuBarAndSubMenus()
    {
        MMainWindow *window = readOnlyWindow();
        // Menu bar entries are menu actions, reported by their menu's object name as the form's
        // addaction names are.
        QCOMPARE(entriesOf(window->menuBar()->actions()), form().menuBar);
        QCOMPARE(window->menuBar()->objectName(), QString("menuBar"));
        // The menus the form leaves empty exist with their titles.
        const QList<QPair<const char *, const char *>> empty{{"menuRecentFiles", "Recent files"},
                                                              {"menuSelectBrush", "Select brush"},
                                                              {"menuToolBars", "Tool bars"},
                                                              {"menuPanels", "Panels"}};
        for (const auto &menu : empty) {
            QVERIFY(window->findChild<QMenu *>(menu.first));
            QCOMPARE(window->findChild<QMenu *>(menu.first)->title(), QString(menu.second));
        }
        // Qt uses these roles to place the commands in the platform's application menu where there
        // is one.
        QCOMPARE(window->findChild<QAction *>("actionFileExit")->menuRole(), QAction::QuitRole);
        QCOMPARE(window->findChild<QAction *>("actionEditSettings")->menuRole(), QAction::PreferencesRole);
        QCOMPARE(window->findChild<QAction *>("actionAbout_Kalmi")->menuRole(), QAction::AboutRole);
    }

    void toolBarsAsInTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // The caption each bar shows first. The count check below makes a new bar in the form fail
        // until it gets a row here.
        const QList<QPair<QString, QString>> captions{
            {"mainToolBar", "FILE:"}, {"toolsToolBar", "TOOL:"}, {"brushToolBar", "BRUSH:"},
            {"selectionToolBar", "SELECTION:"}, {"shapeToolBar", "SHAPE:"}, {"gridToolBar", "GRID:"},
            {"symmetryToolBar", "SYMMETRY:"}, {"textToolBar", "TEXT:"}, {"lineToolBar", "LINE:"},
            {"imageToolBar", "IMAGE:"}, {"perspectiveToolBar", "PERSPECTIVE:"}, {"fillToolBar", "FILL:"},
            {"fillSelectionToolBar", "MAGIC WAND:"}, {"layerToolBar", "LAYERS:"}, {"gradientToolBar", "GRADIENT:"},
            {"comicStripToolBar", "COMIC STRIP:"}, {"rullerToolBar", "RULER:"}};
        QCOMPARE(captions.size(), form().toolBars.size());
        for (const auto &row : captions)
            QTest::newRow(qPrintable(row.first)) << row.first << row.second;
    }

    void toolBarsAsInTheForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QVERIFY(form().toolBars.contains(name));
        const FormContainer expected = form().toolBars.value(name);
        MMainWindow *window = readOnlyWindow();
        auto *bar = window->findChild<QToolBar *>(name);
        QVERIFY(bar);
        QCOMPARE(bar->windowTitle(), expected.title);
        // Size, style sheet and area are fixed for every bar, not read from the form.
        QCOMPARE(bar->iconSize(), QSize(18, 18));
        QCOMPARE(bar->styleSheet(), QString("QToolBar { spacing: 6px; }"));
        QCOMPARE(window->toolBarArea(bar), name == "toolsToolBar" ? Qt::LeftToolBarArea : Qt::TopToolBarArea);
        // The form's commands come first, in order, after the caption.
        const QStringList shown = entriesOf(bar->actions());
        QCOMPARE(shown.mid(0, expected.entries.size()), expected.entries);
        // Run-time additions may be separators or unnamed options, never another named action: the
        // action names must be exactly the form's.
        QStringList named = shown.filter(QRegularExpression("^action"));
        QCOMPARE(named, QStringList(expected.entries).filter(QRegularExpression("^action")));
        // The bar's first action is the caption's widget action, whose widget must be a QLabel
        // with the caption text.
        auto *title = qobject_cast<QLabel *>(bar->widgetForAction(bar->actions().first()));
        QVERIFY(title);
        QCOMPARE(title->text(), caption);
    }

    void docksAsInTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<int>("maximumWidth");
        QTest::addColumn<bool>("sidesOnly");
        QTest::addColumn<int>("formArea");
        // A dock's largest size.
        const int unbounded = 524287;
        // Written out by hand: the dock table (form area 1 left, 2 right).
        QTest::newRow("colors") << "colorDockWidget" << "colorDockWidgetContents" << 300 << true << 2;
        QTest::newRow("effects") << "shaderDockWidget" << "shaderDockWidgetContents" << 300 << true << 2;
        QTest::newRow("brushes") << "brushDockWidget" << "dockWidgetContents" << 300 << true << 1;
        QTest::newRow("brush settings") << "brushSettingsDockWidget" << "dockWidgetContents_2" << 300 << true << 1;
        QTest::newRow("palettes") << "colorPaletteDockWidget" << "dockWidgetContents_3" << unbounded << true << 2;
        QTest::newRow("undo") << "undoDockWidget" << "dockWidgetContents_4" << unbounded << true << 2;
        QTest::newRow("layer") << "thumbnailDockWidget" << "dockWidgetContents_6" << unbounded << false << 1;
        QTest::newRow("gradient") << "gradientDockWidget" << "dockWidgetContents_5" << unbounded << false << 2;
    }

    void docksAsInTheForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, contents);
        QFETCH(int, maximumWidth);
        QFETCH(bool, sidesOnly);
        QFETCH(int, formArea);
        const int unbounded = 524287;
        const FormContainer expected = form().docks.value(name);
        MMainWindow *window = readOnlyWindow();
        auto *dock = window->findChild<QDockWidget *>(name);
        QVERIFY(dock);
        // The thumbnail's dock is named after the current layer.
        QCOMPARE(dock->windowTitle(), name == "thumbnailDockWidget"
                                          ? QStringLiteral("Thumbnail: %1").arg(window->view()->canvas()->layers()->current()->name())
                                          : expected.title);
        QCOMPARE(dock->toolTip(), expected.toolTip);
        // A bounded width must equal the row's; an unbounded one must reach at least the limit.
        // Heights are never bounded.
        if (maximumWidth == unbounded)
            QVERIFY(dock->maximumWidth() >= unbounded);
        else
            QCOMPARE(dock->maximumWidth(), maximumWidth);
        QVERIFY(dock->maximumHeight() >= unbounded);
        // sidesOnly limits a dock to the left and right areas; the other docks may go anywhere.
        QCOMPARE(dock->allowedAreas(), sidesOnly ? Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea : Qt::AllDockWidgetAreas);
        QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                                       | QDockWidget::DockWidgetFloatable);
        // The contents name is checked both in the live window and in the parsed form, and the
        // form's dock area as its number.
        QCOMPARE(dock->widget()->objectName(), contents);
        QCOMPARE(expected.contents, contents);
        QCOMPARE(expected.area.toInt(), formArea);
        // Each dock must hold the window's own panel, with no QLabel named after the dock plus
        // "Placeholder"; the brush and effect lists must use the window's actions.
        if (name == "undoDockWidget") {
            auto *view = dock->widget()->findChild<MUndoListView *>();
            QVERIFY(view);
            QCOMPARE(view->stack(), window->view()->canvas()->undoStack());
        } else if (name == "brushDockWidget") {
            QCOMPARE(dock->widget()->findChild<MBrushWidget *>(), window->brushWidget());
            QCOMPARE(window->brushWidget()->brushListWidget()->duplicateBrushAction(),
                     window->findChild<QAction *>("actionDuplicate_brush"));
            QCOMPARE(window->brushWidget()->brushListWidget()->loadBrushTextureAction(),
                     window->findChild<QAction *>("actionLoad_brush_texture"));
        } else if (name == "shaderDockWidget") {
            QCOMPARE(dock->widget()->findChild<MShaderWidget *>(), window->shaderWidget());
            QVERIFY(!dock->widget()->findChild<QLabel *>(name + "Placeholder"));
            MShaderWidget *list = window->shaderWidget();
            QCOMPARE(list->editShaderAction(), window->findChild<QAction *>("actionEditShader"));
            QCOMPARE(list->newShaderAction(), window->findChild<QAction *>("actionNewShader"));
            QCOMPARE(list->removeShaderAction(), window->findChild<QAction *>("actionRemoveShader"));
            QCOMPARE(list->duplicateShaderAction(), window->findChild<QAction *>("actionDuplicateShader"));
            QCOMPARE(list->applyShaderAction(), window->findChild<QAction *>("actionPreviewShader"));
        } else if (name == "colorDockWidget") {
            QCOMPARE(dock->widget()->findChild<MColorWidget *>(), window->colorWidget());
            QVERIFY(!dock->widget()->findChild<QLabel *>(name + "Placeholder"));
        } else if (name == "gradientDockWidget") {
            QCOMPARE(dock->widget()->findChild<MGradientPalette *>(), window->gradientPalette());
            QVERIFY(!dock->widget()->findChild<QLabel *>(name + "Placeholder"));
        } else if (name == "colorPaletteDockWidget") {
            QVERIFY(window->colorPaletteWidget());
            QCOMPARE(dock->widget()->findChild<MColorPaletteWidget *>(), window->colorPaletteWidget());
            QVERIFY(!dock->widget()->findChild<QLabel *>(name + "Placeholder"));
        } else if (name == "brushSettingsDockWidget") {
            QVERIFY(window->brushSettingsWidget());
            QCOMPARE(dock->widget()->findChild<MBrushSettingsWidget *>(), window->brushSettingsWidget());
            QVERIFY(!dock->widget()->findChild<QLabel *>(name + "Placeholder"));
        } else if (name == "thumbnailDockWidget") {
            QVERIFY(window->thumbnailWidget());
            QCOMPARE(dock->widget()->findChild<MThumbnailWidget *>(), window->thumbnailWidget());
            QCOMPARE(window->thumbnailWidget()->widget(), window->view());
            QVERIFY(!dock->widget()->findChild<QLabel *>(name + "Placeholder"));
        } else {
            // A row of the table with no branch here fails, so a new dock needs both a row and a
            // branch.
            QFAIL(qPrintable("a dock of the form without its panel: " + name));
        }
    }

    void panelAndToolBarMenus()
    {
        QVERIFY(window.make(true));
        auto *panels = window.child<QMenu>("menuPanels");
        // Invoking aboutToShow fills the menu as opening it would; each entry carries its dock in
        // data() and is checked when that dock is visible.
        QMetaObject::invokeMethod(panels, "aboutToShow");
        QStringList titles;
        for (QAction *action : panels->actions()) {
            QVERIFY(action->isCheckable());
            auto *dock = action->data().value<QDockWidget *>();
            QVERIFY(dock);
            QCOMPARE(action->text(), dock->windowTitle());
            QCOMPARE(action->isChecked(), dock->isVisible());
            titles.append(action->text());
        }
        titles.sort();
        // Sorted on both sides, so the order the menu lists the docks in does not matter.
        QStringList expectedTitles{"Brush settings", "Brushes", "Colors", "Effects", "Gradient", "Palettes", "Undo",
                                   "Thumbnail: " + window->view()->canvas()->layers()->current()->name()};
        expectedTitles.sort();
        QCOMPARE(titles, expectedTitles);
        // Checking a hidden panel shows it; unchecking hides it again.
        QAction *undo = nullptr;
        for (QAction *action : panels->actions()) {
            if (action->text() == "Undo")
                undo = action;
        }
        QVERIFY(undo);
        // Checking an entry shows its dock and unchecking hides it again.
        undo->setChecked(true);
        QVERIFY(window.child<QDockWidget>("undoDockWidget")->isVisible());
        undo->setChecked(false);
        QVERIFY(!window.child<QDockWidget>("undoDockWidget")->isVisible());
        // Filling twice does not pile up entries.
        QMetaObject::invokeMethod(panels, "aboutToShow");
        // Eight entries after a second fill: the menu is rebuilt, not appended to.
        QCOMPARE(panels->actions().size(), 8);

        auto *bars = window.child<QMenu>("menuToolBars");
        QMetaObject::invokeMethod(bars, "aboutToShow");
        // Filled twice on purpose: 17 entries means one per bar, not duplicates.
        QMetaObject::invokeMethod(bars, "aboutToShow");
        QCOMPARE(bars->actions().size(), 17);
        auto *grid = window.child<QToolBar>("gridToolBar");
        QVERIFY(!grid->isVisible());
        // The entry named "Grid toolbar" shows a hidden bar when triggered.
        for (QAction *action : bars->actions()) {
            if (action->text() == "Grid toolbar")
                action->trigger();
        }
        QVERIFY(grid->isVisible());
    }

    void showPanelBringsATabbedDockToTheFront()
    {
        QVERIFY(window.make(true));
        auto *shader = window.child<QDockWidget>("shaderDockWidget");
        auto *palette = window.child<QDockWidget>("colorPaletteDockWidget");
        // The palette and effect docks share one tab group: showPanel() brings the one asked for
        // to the front, and only the front tab has a visible region.
        QVERIFY(window->tabifiedDockWidgets(palette).contains(shader));
        window->showPanel(palette);
        QTRY_VERIFY(!palette->visibleRegion().isEmpty());
        window->showPanel(shader);
        QTRY_VERIFY(!shader->visibleRegion().isEmpty());
        QVERIFY(palette->visibleRegion().isEmpty());
        // A null dock is accepted by showPanel().
        window->showPanel(nullptr);
    }


    void toolRegistryLivesWithTheWindow_data()
    {
        QTest::addColumn<bool>("showGrid");
        QTest::newRow("grid hidden") << false;
        QTest::newRow("grid shown") << true;
    }

    void toolRegistryLivesWithTheWindow()
    {
        QFETCH(bool, showGrid);
        // Set before the window is made, so the grid tool's checked state must follow the setting.
        MSettings::instance()->setShowGrid(showGrid);
        QVERIFY(window.make());
        MTools *tools = window->tools();
        // Watches the registry so that its deletion with the window can be checked after reset.
        QPointer<MTools> registry = tools;
        QCOMPARE(tools->view(), window->view());
        QCOMPARE(window->view()->tools(), tools);
        QCOMPARE(tools->currentToolId(), int(MTool::BrushTool));
        QCOMPARE(window.child<QAction>("actionGridTool")->isChecked(), showGrid);
        QVERIFY(!window.child<QToolBar>("brushToolBar")->isHidden());
        // A tool's dock shown by the registry is brought forward.
        auto *palettes = window.child<QDockWidget>("colorPaletteDockWidget");
        palettes->hide();
        // A dock hidden by hand is shown again when the registry emits showPanel.
        emit tools->showPanel(palettes);
        QVERIFY(!palettes->isHidden());
        window.reset();
        QVERIFY(!registry);
    }

    // The focus leaves a child of the window while the window is going.
    void closingWithAFocusedChild()
    {
        QVERIFY(window.make());
        // Emits focusChanged from its destructor with itself as the old focus, so the handlers run
        // while the window is being torn down. The teardown must still finish and take the
        // registry with it.
        class FocusedChild : public QWidget
        {
        public:
            using QWidget::QWidget;
            ~FocusedChild() override { emit qApp->focusChanged(this, nullptr); }
        };
        new FocusedChild(window.child<QDockWidget>("brushDockWidget")->widget());
        QPointer<MTools> registry = window->tools();
        window.reset();
        QVERIFY(!registry);
    }

    // The system description is logged once per window: after its first
    // frame, without the window waiting for it, or when the window goes
    // first.
    void systemDescribedOncePerWindow_data()
    {
        QTest::addColumn<bool>("waitForIt");
        QTest::newRow("window stays") << true;
        QTest::newRow("window goes at its first frame") << false;
    }
    void systemDescribedOncePerWindow()
    {
        QFETCH(bool, waitForIt);
        // QStringList::count() counts only messages equal to the whole text, taken from index from
        // onward.
        const auto described = [](int from) {
            return MTestLogWatch::fileMessages().mid(from).count("Dump OpenGl card config");
        };
        // Taken before the window exists, so lines left by earlier windows in the shared log are
        // not counted.
        const int from = MTestLogWatch::fileMessages().size();
        QVERIFY(window.make());
        MWidget *view = window->view();
        QSignalSpy frames(view, &QOpenGLWidget::frameSwapped);
        window->show();
        // Up to 30 seconds for the view's first frame.
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 30000);
        if (waitForIt) {
            // Only the "window stays" row waits up to a minute for the line; the other resets
            // right after the first frame, so the line must be written by then or while the window
            // goes.
            QTRY_COMPARE_WITH_TIMEOUT(described(from), 1, 60000);
        }
        window.reset();
        // Queued events run before the count, which must be exactly one in both rows.
        QCoreApplication::processEvents();
        QCOMPARE(described(from), 1);
        QCOMPARE(MTestLogWatch::fileMessages().mid(from).filter(QRegularExpression("^OpenGL renderer: ")).size(), 2);
    }

    // ------------------------------------------------------------ status bar, brushes, undo

    void statusBar()
    {
        QVERIFY(window.make(true));
        QVERIFY(window->progressBar()->isHidden());
        // The zoom bar works in percent of the view's scale: 250 gives 2.5 and 100 gives 1.0, over
        // a range of 1 to 800.
        QCOMPARE(window->messageLabel()->maximumWidth(), 500);
        QScrollBar *zoom = window->zoomBar();
        QCOMPARE(zoom->minimum(), 1);
        QCOMPARE(zoom->maximum(), 800);
        QCOMPARE(zoom->minimumWidth(), 150);
        zoom->setValue(250);
        QCOMPARE(window->view()->scale(), 2.5);
        zoom->setValue(100);
        QCOMPARE(window->view()->scale(), 1.0);
    }

    // The brush list, the tools and the document of a window work on the
    // library it is handed; once that library is gone the libraries hand out
    // their own again.
    void partsShareTheHandedBrushLibrary()
    {
        // Called without a list it returns the shared libraries; handed a list, it returns the
        // same object now holding that list.
        MLibraries *libraries = MTestLibraries::forWindow();
        MBrushList *own = libraries->brushes();
        QVERIFY(own);
        {
            MTestFolder folder;
            MBrushList brushes(folder.filePath(QStringLiteral("system")), folder.filePath(QStringLiteral("user")));
            QCOMPARE(MTestLibraries::forWindow(&brushes), libraries);
            QCOMPARE(libraries->brushes(), &brushes);
            // Declared after brushes, so the guard runs first and the window goes before the
            // library it uses, even when a check fails.
            const auto closeWindow = qScopeGuard([this] { window.reset(); });
            QVERIFY(window.make());
            QCOMPARE(window->brushWidget()->brushes(), &brushes);
            QCOMPARE(window->brushWidget()->brushListWidget()->sourceModel(), &brushes);
            QCOMPARE(window->tools()->brushes(), &brushes);
            QCOMPARE(window->tools()->tool(MTool::BrushTool)->currentPaint().brush, brushes.currentBrush());
        }
        // Once the handed list is destroyed, the shared libraries hand out their own list again.
        QCOMPARE(libraries->brushes(), own);
    }

    // The document, its layers' effects and the effect list of a window work
    // on the effect library it is handed; once that library is gone the
    // libraries hand out their own again.
    void partsShareTheHandedEffectLibrary()
    {
        MLibraries *libraries = MTestLibraries::forWindow();
        MShaderList *own = libraries->shaders();
        QVERIFY(own);
        QCOMPARE(libraries->shaders(), own);
        {
            MTestFolder folder;
            const std::unique_ptr<MShaderList> effects = MTestLibraries::makeEffects(folder);
            auto *effect = new MTestEffect(QStringLiteral("{E0000000-0000-4000-8000-00000000000A}"));
            effects->append(effect);
            // The test effect is absent from the own list, so finding it on the layer proves the
            // canvas uses the handed list.
            QVERIFY(!own->find(effect->id()));
            libraries->useEffects(effects.get());
            QCOMPARE(libraries->shaders(), effects.get());
            // Declared after effects, so the window is reset before the handed library is
            // destroyed.
            const auto closeWindow = qScopeGuard([this] { window.reset(); });
            QVERIFY(window.make());
            MCanvas *canvas = window->view()->canvas();
            QCOMPARE(canvas->effects(), effects.get());
            const auto *list = window->shaderWidget()->findChild<QSortFilterProxyModel *>();
            QVERIFY(list);
            QCOMPARE(list->sourceModel(), effects.get());
            QVERIFY(canvas->layers()->current());
            // The id reads back only if the canvas's effect list has that effect.
            canvas->layers()->current()->set_shaderId(effect->id(), canvas->effects());
            QCOMPARE(canvas->layers()->current()->shaderId(), effect->id());
        }
        QCOMPARE(libraries->shaders(), own);
    }

    void brushShortcuts_data()
    {
        QTest::addColumn<int>("brushes");
        QTest::newRow("three") << 3;
        QTest::newRow("twelve") << 12;
    }

    void brushShortcuts()
    {
        QFETCH(int, brushes);
        // A library of copies of the shipped brush files, each under an id of its own.
        MTestFolder system, user;
        // The shipped brushes come from the build folder. Copies cycle through them, e.g. twelve
        // brushes from five files use files 0 to 4, 0 to 4, 0 and 1.
        const QDir shipped(QStringLiteral(KALMI_BIN_DIR "/datas/brushes"));
        const QStringList files = shipped.entryList({"*.kxb"}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (int i = 0; i < brushes; ++i) {
            // A fresh id per copy, so repeated files still give distinct brushes.
            const QString id = QUuid::createUuid().toString().toLower();
            QVERIFY(QFile::copy(shipped.filePath(files.at(i % files.size())), system.filePath(id + ".kxb")));
        }
        const std::unique_ptr<MBrushList> library(new MBrushList(system.path(), user.path()));
        // Handed before the window is made, so the window is built on this library.
        MTestLibraries::forWindow(library.get());
        // The window goes before its library, also when a check fails.
        const auto closeWindow = qScopeGuard([this] { window.reset(); });
        QCOMPARE(library->rowCount(), brushes);
        // Only row 2 is an eraser, so choosing it must check the eraser action and choosing row 1
        // must uncheck it.
        for (int i = 0; i < brushes; ++i)
            library->brush(i)->setEraser(i == 2);

        QVERIFY(window.make());
        QList<QAction *> shortcuts;
        for (QAction *action : window.child<QMenu>("menuSelectBrush")->actions())
            shortcuts.append(action);
        // At most ten shortcuts, row i on Ctrl+i: the "twelve" row gives ten, Ctrl+0 to Ctrl+9.
        QCOMPARE(shortcuts.size(), qMin(10, brushes));
        for (int i = 0; i < shortcuts.size(); ++i) {
            QCOMPARE(shortcuts[i]->text(), library->brush(i)->description());
            QCOMPARE(shortcuts[i]->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_0 + i));
        }
        auto *eraser = window.child<QAction>("actionEraserMode");
        shortcuts[2]->trigger();
        QCOMPARE(library->currentRow(), 2);
        QVERIFY(eraser->isChecked());
        shortcuts[1]->trigger();
        QCOMPARE(library->currentRow(), 1);
        QVERIFY(!eraser->isChecked());
    }

    void undoAndRedoCommands()
    {
        QVERIFY(window.make());
        MUndoStack *stack = window->view()->canvas()->undoStack();
        // Cleared first so index counts only the two test steps: 2, then undo to 1, undo to 0,
        // redo back to 1.
        stack->clear();
        stack->push(new MTestUndoStep);
        stack->push(new MTestUndoStep);
        window.child<QAction>("actionUndo")->trigger();
        QCOMPARE(stack->index(), 1);
        window.child<QAction>("actionUndo")->trigger();
        window.child<QAction>("actionRedo")->trigger();
        QCOMPARE(stack->index(), 1);
        // Cleared again so no test steps remain on the stack when the window goes.
        stack->clear();
    }

    void paintStatusWidget_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QString>("text");
        // Only width and height are shown, in six significant digits: 1234567 gives 1.23457e+06
        // and 1/3 gives 0.333333; the position (3, 4) does not appear, and an empty rect shows "0
        // - 0".
        QTest::newRow("whole") << QRectF(0, 0, 1920, 1080) << "1920 - 1080";
        QTest::newRow("fraction") << QRectF(3, 4, 12.5, 0.25) << "12.5 - 0.25";
        QTest::newRow("six digits") << QRectF(0, 0, 1234567, 1.0 / 3.0) << "1.23457e+06 - 0.333333";
        QTest::newRow("empty") << QRectF() << "0 - 0";
    }

    void paintStatusWidget()
    {
        QFETCH(QRectF, rect);
        QFETCH(QString, text);
        MPaintStatusWidget widget;
        widget.setCanvasRect(rect);
        QCOMPARE(widget.text(), text);
    }

    // ------------------------------------------------------------ how it looks

    // The window with a painting (mainwindow.png among the kept screenshots).
    void screenshotOfAPaintedDocument()
    {
        MSettings *settings = MSettings::instance();
        // The default document size is set before the window is made; the paths below are placed
        // for a 1400 by 900 page centred on the origin.
        settings->set_defaultWidth(1400);
        settings->set_defaultHeight(900);
        QVERIFY(window.make());
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        MCanvas *canvas = window->view()->canvas();
        // Strokes need GL ready and a current layer; QTRY waits for both.
        QTRY_VERIFY(canvas->isGlReady() && canvas->layers()->current());

        MBrushList *brushes = window->libraries()->brushes();
        // Chooses a brush by library row, sets its radius and the colour, then strokes the path
        // with the brush tool's current paint; 1 is the expected result of each stroke.
        auto stroke = [&](int row, double radius, const QColor &color, const QPainterPath &path) {
            brushes->setCurrentRow(row);
            brushes->currentBrush()->setRadius(radius);
            window->colors()->setColor(color);
            QCOMPARE(canvas->brushStroke(path, false, window->tools()->tool(MTool::BrushTool)->currentPaint()), 1);
        };
        // Maps page coordinates, taken from the top left, to the centred ones: x runs from -40 to
        // 1440 in steps of 20, just past both page edges, and y = 40 becomes -410, plus a sine of
        // the given amplitude.
        auto wave = [](double y, double amplitude, double phase) {
            QPainterPath path;
            // The document is centred on the origin.
            path.moveTo(-740, y - 450);
            for (int x = -40; x <= 1440; x += 20)
                path.lineTo(x - 700, y - 450 + amplitude * std::sin(x / 140.0 + phase));
            return path;
        };
        // Sky in soft bands, sun, two hills, grass and a few pencil lines.
        const QColor sky[] = {QColor(0x2b, 0x4c, 0x8c), QColor(0x4a, 0x78, 0xb8), QColor(0x7f, 0xa8, 0xd8),
                              QColor(0xf2, 0xb8, 0x8a), QColor(0xf7, 0xd2, 0x9a), QColor(0xfa, 0xe6, 0xb8)};
        // Six sky bands at y = 40, 130 and so on up to 490, with brush row 0 at radius 60.
        for (int band = 0; band < 6; ++band)
            stroke(0, 60, sky[band], wave(40 + band * 90, 12, band));
        QPainterPath sun;
        sun.addEllipse(QPointF(280, -120), 40, 40);
        stroke(0, 45, QColor(0xf5, 0x8a, 0x2a), sun);
        QPainterPath core;
        core.addEllipse(QPointF(280, -120), 12, 12);
        stroke(0, 30, QColor(0xfc, 0xe0, 0x6a), core);
        for (int i = 0; i < 4; ++i)
            stroke(0, 60, QColor(0x3e, 0x6b, 0x4a), wave(560 + i * 45, 50, 1.5));
        // Grass comes in five bands with brush row 4, and each blade below is one quadratic curve
        // drawn with brush row 2 at radius 3.
        for (int i = 0; i < 5; ++i)
            stroke(4, 40, QColor(0x6f, 0xa0, 0x45), wave(700 + i * 40, 25, 4.0 + i));
        for (int i = 0; i < 6; ++i) {
            QPainterPath blade;
            blade.moveTo(-500 + i * 170, 430);
            blade.quadTo(QPointF(-485 + i * 170, 350), QPointF(-510 + i * 170, 270));
            stroke(2, 3, QColor(0x24, 0x3a, 0x22), blade);
        }
        // The painting is fitted, the brush dock brought to the front, and the test waits for the
        // zoom to settle before grabbing.
        window->view()->fitToView();
        window->showPanel(window.child<QDockWidget>("brushDockWidget"));
        QVERIFY(MTestMainWindow::zoomSettled(window->view()));

        // The window's picture with the view's own frame laid in.
        QImage shot = window->grab().toImage();
        {
            QPainter painter(&shot);
            const QImage frame = window->view()->grabFramebuffer();
            // The view's framebuffer is drawn into the view's rectangle of the grab, so the kept
            // picture holds what the view rendered.
            painter.drawImage(QRect(window->view()->mapTo(window.get(), QPoint()), window->view()->size()), frame);
        }
        MTestScreenshot::keep(shot, QStringLiteral("mainwindow.png"));
        // The painting shows in the middle of the window: sun orange and hill green.
        const QRect centre(window->view()->mapTo(window.get(), QPoint()), window->view()->size());
        int orange = 0, green = 0;
        // Every second pixel of the view's rectangle is sampled: orange needs a strong red with
        // middling green and low blue; green needs green above both red and blue by more than 20.
        for (int y = centre.top(); y < centre.bottom(); y += 2) {
            for (int x = centre.left(); x < centre.right(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                orange += (c.red() > 200 && c.green() > 100 && c.green() < 170 && c.blue() < 90) ? 1 : 0;
                green += (c.green() > c.red() + 20 && c.green() > c.blue() + 20) ? 1 : 0;
            }
        }
        QVERIFY2(orange > 50, qPrintable(QString::number(orange)));
        QVERIFY2(green > 2000, qPrintable(QString::number(green)));
    }
};

QTEST_MAIN(TestMMainWindow)
#include "tst_mmainwindow.moc"
