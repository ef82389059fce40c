/*
 * Builds the option toolbar of each drawing tool. Every create function looks up its tool and that
 * tool's bar in MTools by tool id, returns at once if either is missing, and then fills the bar
 * with labels, check boxes, spin boxes, enum edits, menu buttons and actions. Each widget is wired
 * to a setter or slot of its tool, and some tool change signals are wired back so a widget follows
 * changes made elsewhere. The helpers set a widget's range and start value before any connection
 * is made, so building a bar never calls the tool. The text bar also passes the keyboard between
 * its text field and the canvas view.
 */
#include "mtoolbars.h"

#include "mbrushstyle.h"
#include "mbrushstyleaction.h"
#include "mbrushstylewidget.h"
#include "mbrushtool.h"
#include "mcomicstriptool.h"
#include "mdoubleslider.h"
#include "menumedit.h"
#include "mfillselectiontool.h"
#include "mfilltool.h"
#include "mfontstyle.h"
#include "mfontstyleaction.h"
#include "mfontstylewidget.h"
#include "mgradienttool.h"
#include "mgridtool.h"
#include "mimagebackgroundaction.h"
#include "mimagebackgroundwidget.h"
#include "mimagetool.h"
#include "mlinetool.h"
#include "mmenubutton.h"
#include "mpatternlist.h"
#include "mplacingkeys.h"
#include "mperspectiveaction.h"
#include "mperspectivetool.h"
#include "mperspectivewidget.h"
#include "mrullertool.h"
#include "msettings.h"
#include "mselectiontool.h"
#include "mshapeaction.h"
#include "mshapelist.h"
#include "mshapetool.h"
#include "mshapewidget.h"
#include "msliderspinbox.h"
#include "mstrokestyle.h"
#include "mstrokestyleaction.h"
#include "mstrokestylewidget.h"
#include "msymmetrytool.h"
#include "mtexttool.h"
#include "mtools.h"
#include "mviewport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QShortcut>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Option bar pieces: a text, a check box, a spin box, each followed by the
// bar's spacer where the bar's layout asks for one.
void addText(QToolBar *bar, QWidget *window, const QString &text)
{
    // The label has no object name and no connection, so its text is fixed once the bar is built.
    bar->addWidget(new QLabel(text, window));
}

// Returns the box so the caller can connect toggled to the tool's setter and, where there is one,
// the tool's change signal back to setChecked.
QCheckBox *addCheckBox(QToolBar *bar, QWidget *window, const QString &name, bool checked)
{
    auto *box = new QCheckBox(window);
    box->setObjectName(name);
    box->setCheckable(true);
    // The box is checked here, before the caller connects toggled, so the tool's current value is
    // shown without being sent back to its setter.
    box->setChecked(checked);
    bar->addWidget(box);
    return box;
}

// Returns the box unconnected; the caller decides whether the tool's value also flows back into
// it.
QSpinBox *addSpinBox(QToolBar *bar, QWidget *window, const QString &name, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox(window);
    box->setObjectName(name);
    // The range is set before the value so the value is clamped to the right bounds. For example,
    // a range of 1 to 30 with a value of 0 shows 1.
    box->setRange(minimum, maximum);
    box->setValue(value);
    bar->addWidget(box);
    return box;
}

// Returns an enum edit that lists the entries of enumName from metaObject. The icons are matched
// to those entries in the order given, and an empty list gives entries without icons, as on the
// ruler, wand and gradient bars.
MEnumEdit *addEnumEdit(QToolBar *bar, QWidget *window, const QString &name, int maximumWidth,
                       const QMetaObject &metaObject, const char *enumName, const QStringList &icons, int value)
{
    auto *edit = new MEnumEdit(window);
    edit->setObjectName(name);
    edit->setMaximumWidth(maximumWidth);
    QList<QIcon> list;
    // Each resource path becomes one icon, keeping the order of the list.
    for (const QString &icon : icons)
        list << QIcon(icon);
    edit->setEnumName(metaObject, enumName, list);
    // The value is set before the caller connects valueChanged, so the start value does not reach
    // the tool's setter.
    edit->setValue(value);
    bar->addWidget(edit);
    return edit;
}

// An option action put on the bar that calls the tool's slot when triggered.
template <class T, class Slot>
QAction *addToolAction(QToolBar *bar, QWidget *window, const QString &text, const QString &toolTip,
                       const QString &iconPath, T *tool, Slot slot)
{
    // Slot may be any member function pointer of T. Overloaded slots such as apply are passed
    // through qOverload<>, which selects the version without arguments, because
    // QAction::triggered's bool would not match the Qt::KeyboardModifiers overload.
    QAction *action = MTools::createOptionAction(text, toolTip, iconPath, window);
    QObject::connect(action, &QAction::triggered, tool, slot);
    bar->addAction(action);
    return action;
}

// "Angle" and a box of 0 to 360 degrees kept in step with the item's angle.
template <class T, class Setter, class Signal>
void addAngleBox(QToolBar *bar, QWidget *window, const QString &name, T *tool, double angle, Setter setAngle,
                 Signal angleChanged)
{
    // The angle is kept in step both ways. The box's valueChanged goes to the setter, and the
    // tool's angle signal comes back to setValue. QDoubleSpinBox emits nothing when setValue
    // receives the value it already holds, so the echo stops after one round.
    addText(bar, window, MTools::tr("Angle"));
    MTools::addLabel(window, bar);
    auto *box = new QDoubleSpinBox(window);
    box->setObjectName(name);
    box->setRange(0, 360);
    // The start value is set before the connections below, so building the bar does not call
    // setAngle.
    box->setValue(angle);
    QObject::connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), tool, setAngle);
    QObject::connect(tool, angleChanged, box, &QDoubleSpinBox::setValue);
    bar->addWidget(box);
}

// A checkable "Lock" action of a guide's bar.
QAction *addLockAction(QToolBar *bar, QWidget *window, MTool *tool)
{
    // The lock starts unchecked and nothing sets it from the tool, so it reflects only what was
    // clicked on this bar.
    QAction *lock = MTools::createOptionAction(MTools::tr("Lock"), MTools::tr("Lock control points"),
                                               QStringLiteral(":/icons/lock-on.ico"), window);
    lock->setCheckable(true);
    // toggled is used rather than triggered, so a programmatic setChecked also reaches set_locked.
    QObject::connect(lock, &QAction::toggled, tool, &MTool::set_locked);
    bar->addAction(lock);
    return lock;
}

// The item tools' "Select" action and the selection mode it combines by, each
// followed by a spacer.
template <class T>
void addSelectionEdits(QToolBar *bar, QWidget *window, const QString &prefix, T *tool)
{
    // The Select action calls the tool's applyAsSelection, which turns the item into a selection
    // instead of pasting it.
    QAction *select = MTools::createOptionAction(MTools::tr("Select"), MTools::tr("Transform as selection"),
                                                 QStringLiteral(":/icons/check-selection.ico"), window);
    // The prefix keeps the shape bar's and the text bar's copies apart by name, for example
    // shapeSelectAction and textSelectAction.
    select->setObjectName(prefix + QStringLiteral("SelectAction"));
    QObject::connect(select, &QAction::triggered, tool, &T::applyAsSelection);
    bar->addAction(select);
    MTools::addLabel(window, bar);
    // This edit uses the selection tool's SelectionMode enum but feeds T's own set_selectionMode,
    // so it is separate from the selection bar's mode edit. It starts at the first entry whatever
    // mode the tool holds.
    MEnumEdit *mode = addEnumEdit(bar, window, prefix + QStringLiteral("SelectionModeEdit"), 150,
                                  MSelectionTool::staticMetaObject, "SelectionMode",
                                  {QStringLiteral(":/icons/selection-replace.ico"), QStringLiteral(":/icons/selection-add.ico"),
                                   QStringLiteral(":/icons/selection-subtract.ico"),
                                   QStringLiteral(":/icons/selection-intersection.ico")},
                                  0);
    QObject::connect(mode, &MEnumEdit::valueChanged, tool, &T::set_selectionMode);
    MTools::addLabel(window, bar);
}

// The "Stroke style" and "Brush style" menu buttons editing a tool's own styles.
void addStyleButtons(QToolBar *bar, QWidget *window, const QString &prefix, MStrokeStyle *strokeStyle,
                     MBrushStyle *brushStyle)
{
    // The editors receive the tool's own style objects, so edits reach the tool through those
    // shared objects and need no connection here.
    auto *strokeEditor = new MStrokeStyleWidget;
    strokeEditor->setStyle(strokeStyle);
    QToolButton *stroke = MTools::createOptionMenuButton(window, QStringLiteral(":/icons/stroke.ico"),
                                                         MTools::tr("Stroke style"),
                                                         new MStrokeStyleAction(strokeEditor, window));
    // The prefixed name tells the shape bar's button apart from the text bar's.
    stroke->setObjectName(prefix + QStringLiteral("StrokeStyleButton"));
    bar->addWidget(stroke);
    auto *brushEditor = new MBrushStyleWidget;
    brushEditor->setStyle(brushStyle);
    QToolButton *brush = MTools::createOptionMenuButton(window, QStringLiteral(":/icons/gradient-diagonal.ico"),
                                                        MTools::tr("Brush style"),
                                                        new MBrushStyleAction(brushEditor, window));
    brush->setObjectName(prefix + QStringLiteral("BrushStyleButton"));
    bar->addWidget(brush);
}

} // namespace

// A grid size box, kept in step both ways, followed by a color action that opens the grid's color
// dialog.
void MToolBars::createGridToolBar(MTools *tools, QMainWindow *window)
{
    auto *grid = tools->tool<MGridTool>(MTool::GridTool);
    QToolBar *bar = tools->toolBar(MTool::GridTool);
    // A missing tool or bar leaves the bar as it is, and the same guard starts every create
    // function below.
    if (!grid || !bar)
        return;
    bar->addWidget(new QLabel(MTools::tr("Size"), window));
    MTools::addLabel(window, bar);
    auto *size = new QSpinBox(window);
    size->setObjectName(QStringLiteral("gridSizeBox"));
    // The bounds and the value the preferences give the same setting.
    const MSettingItem item = MSettings::instance()->settingItem(QStringLiteral("gridSize"));
    // Both bounds are raised to at least MGridTool::minimumGridSize, so the minimum can never
    // exceed the maximum. For example, with settings bounds of 2 and 200 and a minimum of 5, the
    // box runs from 5 to 200. A settings maximum of 3 would give 5 to 5.
    size->setRange(std::max(int(item.minimum), MGridTool::minimumGridSize),
                   std::max(int(item.maximum), MGridTool::minimumGridSize));
    // The value is set after the range, so a size outside it shows at the nearer bound.
    size->setValue(grid->gridSize());
    QObject::connect(size, QOverload<int>::of(&QSpinBox::valueChanged), grid, &MGridTool::set_gridSize);
    // A size changed elsewhere updates the box. An unchanged value emits no valueChanged, so the
    // box does not send it back.
    QObject::connect(grid, &MGridTool::gridSizeChanged, size, &QSpinBox::setValue);
    bar->addWidget(size);
    MTools::addLabel(window, bar);
    addToolAction(bar, window, MTools::tr("Color"), MTools::tr("Set grid color"),
                  QStringLiteral(":/icons/stroke.ico"), grid, &MGridTool::colorDialog);
}

// The brush bar holds only the follow-path switch, kept in step with the tool both ways.
void MToolBars::createBrushToolBar(MTools *tools, QMainWindow *window)
{
    auto *brush = tools->tool<MBrushTool>(MTool::BrushTool);
    QToolBar *bar = tools->toolBar(MTool::BrushTool);
    if (!brush || !bar)
        return;
    addText(bar, window, MTools::tr("Follow path"));
    MTools::addLabel(window, bar);
    QCheckBox *follow = addCheckBox(bar, window, QStringLiteral("followPathBox"), brush->drawOnPath());
    QObject::connect(follow, &QCheckBox::toggled, brush, &MBrushTool::set_drawOnPath);
    QObject::connect(brush, &MBrushTool::drawOnPathChanged, follow, &QCheckBox::setChecked);
    MTools::addLabel(window, bar);
}

// The symmetry bar holds a count box and a lock for the guide's control points.
void MToolBars::createSymmetryToolBar(MTools *tools, QMainWindow *window)
{
    auto *symmetry = tools->tool<MSymmetryTool>(MTool::SymmetryTool);
    QToolBar *bar = tools->toolBar(MTool::SymmetryTool);
    if (!symmetry || !bar)
        return;
    addText(bar, window, MTools::tr("Sym. number"));
    MTools::addLabel(window, bar);
    // The box starts at 1 whatever number the tool holds, and nothing sends the tool's number back
    // to it.
    QSpinBox *number = addSpinBox(bar, window, QStringLiteral("symmetryNumberBox"), 1, 30, 1);
    QObject::connect(number, QOverload<int>::of(&QSpinBox::valueChanged), symmetry, &MSymmetryTool::setSymmetryNumber);
    MTools::addLabel(window, bar);
    addLockAction(bar, window, symmetry);
    MTools::addLabel(window, bar);
}

// A settings menu button, then actions that add or remove control points, lock them, draw the
// figure and reset the vanishing points.
void MToolBars::createPerspectiveToolBar(MTools *tools, QMainWindow *window)
{
    auto *perspective = tools->tool<MPerspectiveTool>(MTool::PerspectiveTool);
    QToolBar *bar = tools->toolBar(MTool::PerspectiveTool);
    if (!perspective || !bar)
        return;
    // The settings widget is built on the tool itself and opens from the gear button's menu.
    auto *options = new MPerspectiveAction(new MPerspectiveWidget(perspective), window);
    QToolButton *settings = MTools::createOptionMenuButton(window, QStringLiteral(":/icons/gear.ico"), MTools::tr("Settings"), options);
    settings->setObjectName(QStringLiteral("perspectiveSettingsButton"));
    settings->setToolTip(MTools::tr("Grid settings"));
    bar->addWidget(settings);
    bar->addSeparator();
    // Option actions stay unnamed: named actions would join the window's shortcut store.
    auto add = [&](const QString &text, const QString &tip, const char *icon, void (MPerspectiveTool::*slot)()) {
        QAction *action = MTools::createOptionAction(text, tip, QString::fromLatin1(icon), window);
        QObject::connect(action, &QAction::triggered, perspective, slot);
        bar->addAction(action);
    };
    add(MTools::tr("Add"), MTools::tr("Add perspective control point"), ":/icons/plus.ico",
        &MPerspectiveTool::addControlPoint);
    add(MTools::tr("Remove"), MTools::tr("Remove perspective control point"), ":/icons/minus.ico",
        &MPerspectiveTool::removeControlPoint);
    // The lock sits between Remove and Draw, so the bar's order follows these calls.
    addLockAction(bar, window, perspective);
    add(MTools::tr("Draw"), MTools::tr("Draw figure in current layer"), ":/icons/pencil.ico", &MPerspectiveTool::print);
    add(MTools::tr("Reset"), MTools::tr("Reset vanishing points"), ":/icons/refresh.ico", &MPerspectiveTool::reset);
}

// The line bar holds a line type edit, two switches and an angle step box.
void MToolBars::createLineToolBar(MTools *tools, QMainWindow *window)
{
    auto *line = tools->tool<MLineTool>(MTool::LineTool);
    QToolBar *bar = tools->toolBar(MTool::LineTool);
    if (!line || !bar)
        return;
    // The type edit starts at the first entry and is not updated from the tool.
    MEnumEdit *type = addEnumEdit(bar, window, QStringLiteral("lineTypeEdit"), 200, MLineTool::staticMetaObject,
                                  "LineType",
                                  {QStringLiteral(":/icons/line-single.ico"), QStringLiteral(":/icons/line-poly.ico"),
                                   QStringLiteral(":/icons/line-curved.ico")},
                                  0);
    QObject::connect(type, &MEnumEdit::valueChanged, line, &MLineTool::set_lineType);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Close figure"));
    MTools::addLabel(window, bar);
    QCheckBox *close = addCheckBox(bar, window, QStringLiteral("closeFigureBox"), line->closeFigure());
    QObject::connect(close, &QCheckBox::toggled, line, &MLineTool::set_closeFigure);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Hand drawn lines"));
    MTools::addLabel(window, bar);
    QCheckBox *hand = addCheckBox(bar, window, QStringLiteral("handDrawBox"), line->handDraw());
    QObject::connect(hand, &QCheckBox::toggled, line, &MLineTool::set_handDraw);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Angle step"));
    // The step box runs from 1 to 360 degrees and starts at the tool's current step.
    QSpinBox *step = addSpinBox(bar, window, QStringLiteral("lineAngleStepBox"), 1, 360, line->angleStep());
    QObject::connect(step, QOverload<int>::of(&QSpinBox::valueChanged), line, &MLineTool::set_angleStep);
}

// The shape bar holds Rasterize, Select with its mode, the angle, the two style buttons and the
// shape chooser.
void MToolBars::createShapeToolBar(MTools *tools, QMainWindow *window)
{
    auto *shape = tools->tool<MShapeTool>(MTool::ShapeTool);
    QToolBar *bar = tools->toolBar(MTool::ShapeTool);
    if (!shape || !bar)
        return;
    // Rasterize calls the apply overload without arguments, which pastes the current shape.
    addToolAction(bar, window, MTools::tr("Rasterize"), MTools::tr("Rasterize current shape"),
                  QStringLiteral(":/icons/check.ico"), shape, qOverload<>(&MShapeTool::apply));
    addSelectionEdits(bar, window, QStringLiteral("shape"), shape);
    addAngleBox(bar, window, QStringLiteral("shapeAngleBox"), shape, shape->angle(), &MShapeTool::setAngle,
                &MShapeTool::angleChanged);
    MTools::addLabel(window, bar);
    addStyleButtons(bar, window, QStringLiteral("shape"), shape->strokeStyle(), shape->brushStyle());
    // The window hands the tool its library once the bars are built.
    auto *shapes = new MShapeWidget(shape->shapes());
    // The context object is the widget, so the connection ends if the widget is destroyed.
    QObject::connect(shape, &MShapeTool::shapesChanged, shapes, &MShapeWidget::setShapes);
    auto *chooser = new MShapeAction(shapes, window);
    QToolButton *button = MTools::createOptionMenuButton(window, QStringLiteral(":/icons/shape-rounded-star.ico"), MTools::tr("Shape"), chooser);
    button->setObjectName(QStringLiteral("shapeChooserButton"));
    bar->addWidget(button);
    MPlacingKeys::watch(bar, shape);
}

// The text bar holds Rasterize, Select with its mode, the angle, the stroke, brush and font style
// buttons, and the text field. It also routes the keyboard between that field and the canvas.
void MToolBars::createTextToolBar(MTools *tools, QMainWindow *window)
{
    auto *text = tools->tool<MTextTool>(MTool::TextTool);
    QToolBar *bar = tools->toolBar(MTool::TextTool);
    if (!text || !bar)
        return;
    // The apply overload without arguments pastes the current text into the layer.
    addToolAction(bar, window, MTools::tr("Rasterize"), MTools::tr("Rasterize current text"),
                  QStringLiteral(":/icons/check.ico"), text, qOverload<>(&MTextTool::apply));
    addSelectionEdits(bar, window, QStringLiteral("text"), text);
    addAngleBox(bar, window, QStringLiteral("textAngleBox"), text, text->textAngle(), &MTextTool::setTextAngle,
                &MTextTool::textAngleChanged);
    MTools::addLabel(window, bar);
    addStyleButtons(bar, window, QStringLiteral("text"), text->strokeStyle(), text->brushStyle());
    // The font editor edits the tool's own font style object, just as the stroke and brush editors
    // do.
    auto *fontEditor = new MFontStyleWidget;
    fontEditor->setStyle(text->fontStyle());
    auto *font = new MFontStyleAction(fontEditor, window);
    QToolButton *fontButton = MTools::createOptionMenuButton(window, QStringLiteral(":/icons/font.ico"), MTools::tr("Font style"), font);
    fontButton->setObjectName(QStringLiteral("textFontStyleButton"));
    bar->addWidget(fontButton);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Text"));
    MTools::addLabel(window, bar);
    auto *edit = new QLineEdit(window);
    edit->setObjectName(QStringLiteral("textEdit"));
    edit->setMaximumWidth(300);
    // The field starts with the tool's current string, and its text is set before textChanged is
    // connected, so the start value is not sent back.
    edit->setText(text->text());
    bar->addWidget(edit);
    MTools::addLabel(window, bar);
    // Every change in the field, including typing over a whole selection, sends the full string to
    // setText.
    QObject::connect(edit, &QLineEdit::textChanged, text, &MTextTool::setText);
    // After a click on the item, the field takes the focus and selects its text so that typing
    // replaces it. Because edit is the context object, the lambda never runs once the field is
    // gone.
    QObject::connect(text, &MTextTool::textEntryWanted, edit, [edit] {
        // MouseFocusReason matches textEntryWanted, which follows a click on the canvas.
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
    });
    // Once the text is placed from the bar's own buttons, or the bar goes
    // with its tool, the field must not keep the keyboard: the tools' keys
    // are for the canvas again.
    const auto giveKeyboardBack = [text, edit] {
        MViewPort *view = text->view();
        // The focus moves only when the field holds it, so the view never takes the keyboard from
        // another widget.
        if (view && edit->hasFocus())
            view->focusView();
    };
    QObject::connect(text, &MTextTool::textEntryDone, edit, giveKeyboardBack);
    // QToolBar reports false when the bar is hidden, for example when another tool's bar takes its
    // place.
    QObject::connect(bar, &QToolBar::visibilityChanged, edit, [giveKeyboardBack](bool visible) {
        if (!visible)
            giveKeyboardBack();
    });
    // Enter and Escape in the field do what they do on the canvas (place or
    // drop the item) and give the keyboard back to the canvas.
    const auto likeOnTheCanvas = [text](Qt::Key key) {
        if (MViewPort *view = text->view())
            view->focusView();
        // No modifiers are passed, so the tool sees a bare Return or Escape whatever keys are
        // held.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        text->keyPressEvent(&press);
    };
    // returnPressed fires for both Return and Enter, and either one reaches the tool as
    // Key_Return.
    QObject::connect(edit, &QLineEdit::returnPressed, text, [likeOnTheCanvas] { likeOnTheCanvas(Qt::Key_Return); });
    // WidgetShortcut limits this Escape to times when the field has the focus. The field is the
    // shortcut's parent, and no slot is named in the constructor because the connection below does
    // the work.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), edit, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(escape, &QShortcut::activated, text, [likeOnTheCanvas] { likeOnTheCanvas(Qt::Key_Escape); });
    MPlacingKeys::watch(bar, text);
}

// The comic strip bar is built from a table, and the table's order is the order on the bar.
void MToolBars::createComicStripToolBar(MTools *tools, QMainWindow *window)
{
    auto *strip = tools->tool<MComicStripTool>(MTool::ComicStripTool);
    QToolBar *bar = tools->toolBar(MTool::ComicStripTool);
    if (!strip || !bar)
        return;
    // Each text and tip is marked with QT_TRANSLATE_NOOP in the MTools context, so MTools::tr can
    // translate it when the actions are built below.
    const struct {
        const char *text;
        const char *tip;
        const char *icon;
        void (MComicStripTool::*slot)();
    } actions[] = {
        {QT_TRANSLATE_NOOP("MTools", "Settings"), QT_TRANSLATE_NOOP("MTools", "Comic strip settings"), ":/icons/gear.ico", &MComicStripTool::reset},
        {QT_TRANSLATE_NOOP("MTools", "Lock"), QT_TRANSLATE_NOOP("MTools", "Lock control points"), ":/icons/lock-on.ico", nullptr},
        {QT_TRANSLATE_NOOP("MTools", "Select all"), QT_TRANSLATE_NOOP("MTools", "Select all"), ":/icons/select-all.ico", &MComicStripTool::selectAll},
        {QT_TRANSLATE_NOOP("MTools", "Unselect all"), QT_TRANSLATE_NOOP("MTools", "Unselect all"), ":/icons/unselect-all.ico", &MComicStripTool::unselectAll},
        {QT_TRANSLATE_NOOP("MTools", "Add a cell"), QT_TRANSLATE_NOOP("MTools", "Add a cell"), ":/icons/plus.ico", &MComicStripTool::addCell},
        {QT_TRANSLATE_NOOP("MTools", "Remove cells"), QT_TRANSLATE_NOOP("MTools", "Remove selected cells"), ":/icons/minus.ico", &MComicStripTool::removeCells},
        {QT_TRANSLATE_NOOP("MTools", "Top"), QT_TRANSLATE_NOOP("MTools", "Set top border"), ":/icons/border-top.ico", &MComicStripTool::setTopBorder},
        {QT_TRANSLATE_NOOP("MTools", "Bottom"), QT_TRANSLATE_NOOP("MTools", "Set bottom border"), ":/icons/border-btm.ico", &MComicStripTool::setBottomBorder},
        {QT_TRANSLATE_NOOP("MTools", "Left"), QT_TRANSLATE_NOOP("MTools", "Set left border"), ":/icons/border-left.ico", &MComicStripTool::setLeftBorder},
        {QT_TRANSLATE_NOOP("MTools", "Right"), QT_TRANSLATE_NOOP("MTools", "Set right border"), ":/icons/border-right.ico", &MComicStripTool::setRightBorder},
        {QT_TRANSLATE_NOOP("MTools", "All borders"), QT_TRANSLATE_NOOP("MTools", "Set all borders"), ":/icons/border-out.ico", &MComicStripTool::setAllBorders},
        {QT_TRANSLATE_NOOP("MTools", "No borders"), QT_TRANSLATE_NOOP("MTools", "Set no borders"), ":/icons/border-none.ico", &MComicStripTool::setNoBorders},
        {QT_TRANSLATE_NOOP("MTools", "Draw"), QT_TRANSLATE_NOOP("MTools", "Draw comic strip in current layer"), ":/icons/pencil.ico", &MComicStripTool::print},
        {QT_TRANSLATE_NOOP("MTools", "Load"), QT_TRANSLATE_NOOP("MTools", "Load comic strip from file"), ":/icons/file-open.ico", &MComicStripTool::loadFromFile},
        {QT_TRANSLATE_NOOP("MTools", "Save"), QT_TRANSLATE_NOOP("MTools", "Save comic strip to file"), ":/icons/file-save.ico", &MComicStripTool::saveToFile},
    };
    for (const auto &entry : actions) {
        // MTools::tr looks the marked text up in the same MTools context it was marked in. Icon
        // paths are plain Latin-1 literals.
        QAction *action = MTools::createOptionAction(MTools::tr(entry.text), MTools::tr(entry.tip), QString::fromLatin1(entry.icon), window);
        // An entry with a slot is an action wired to triggered. The Lock entry has a null slot, so
        // it becomes a checkable toggle feeding set_locked.
        if (entry.slot) {
            QObject::connect(action, &QAction::triggered, strip, entry.slot);
        } else {
            action->setCheckable(true);
            QObject::connect(action, &QAction::toggled, strip, &MTool::set_locked);
        }
        bar->addAction(action);
    }
}

// The image bar holds import and reset actions, a two-action apply button, flips, the angle, a
// pin, the background menu, the clip switch and an opacity slider.
void MToolBars::createImageToolBar(MTools *tools, QMainWindow *window)
{
    auto *image = tools->tool<MImageTool>(MTool::ImageTool);
    QToolBar *bar = tools->toolBar(MTool::ImageTool);
    if (!image || !bar)
        return;
    addToolAction(bar, window, MTools::tr("Import file"), MTools::tr("Import image file"),
                  QStringLiteral(":/icons/file-open.ico"), image, &MImageTool::loadFromFile);
    addToolAction(bar, window, MTools::tr("Reset transfo"), MTools::tr("Reset the image transformation"),
                  QStringLiteral(":/icons/refresh.ico"), image, &MImageTool::resetTransfo);
    QAction *apply = MTools::createOptionAction(MTools::tr("Apply"), MTools::tr("Apply the image transformation in current layer"),
                                        QStringLiteral(":/icons/check.ico"), window);
    // Like the other apply actions, this one calls the overload without arguments.
    QObject::connect(apply, &QAction::triggered, image, qOverload<>(&MImageTool::apply));
    QAction *applyNew = MTools::createOptionAction(MTools::tr("Apply in new layer"), MTools::tr("Apply the image transformation in new layer"),
                                           QStringLiteral(":/icons/check-plus.ico"), window);
    QObject::connect(applyNew, &QAction::triggered, image, &MImageTool::applyInNewLayer);
    auto *applyButton = new MMenuButton(window);
    applyButton->setObjectName(QStringLiteral("imageApplyButton"));
    // Apply and Apply in new layer are never added to the bar themselves; they live only in this
    // menu button.
    applyButton->setActions({apply, applyNew});
    bar->addWidget(applyButton);
    addToolAction(bar, window, MTools::tr("Flip horizontal"), MTools::tr("Flip horizontal"),
                  QStringLiteral(":/icons/flip-horizontal.ico"), image, &MImageTool::flipHorizontal);
    addToolAction(bar, window, MTools::tr("Flip vertical"), MTools::tr("Flip vertical"),
                  QStringLiteral(":/icons/flip-vertical.ico"), image, &MImageTool::flipVertical);
    addAngleBox(bar, window, QStringLiteral("imageAngleBox"), image, image->angle(), &MImageTool::setAngle,
                &MImageTool::angleChanged);
    QAction *pin = MTools::createOptionAction(MTools::tr("Pin"), MTools::tr("Pin the image"), QStringLiteral(":/icons/pin.ico"), window);
    pin->setCheckable(true);
    // The pin is connected through toggled, and it starts unchecked whatever state the tool holds.
    QObject::connect(pin, &QAction::toggled, image, &MImageTool::set_pinned);
    bar->addAction(pin);
    auto *background = new MImageBackgroundAction(new MImageBackgroundWidget(image), window);
    QToolButton *backgroundButton =
        MTools::createOptionMenuButton(window, QStringLiteral(":/icons/background.ico"), MTools::tr("Image background"), background);
    backgroundButton->setObjectName(QStringLiteral("imageBackgroundButton"));
    bar->addWidget(backgroundButton);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Clip to selection"));
    MTools::addLabel(window, bar);
    QCheckBox *clip = addCheckBox(bar, window, QStringLiteral("imageClipBox"), image->clipToSelection());
    QObject::connect(clip, &QCheckBox::toggled, image, &MImageTool::set_clipToSelection);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Opacity"));
    MTools::addLabel(window, bar);
    auto *opacity = new MDoubleSlider(window);
    opacity->setObjectName(QStringLiteral("imageOpacitySlider"));
    opacity->set_minimum(0);
    opacity->set_maximum(1);
    // The slider runs from 0 to 1 and starts at the tool's opacity. Only the slider's changes are
    // sent to the tool.
    opacity->set_value(image->opacity());
    opacity->setMaximumWidth(100);
    QObject::connect(opacity, &MDoubleSlider::valueChanged, image, &MImageTool::set_opacity);
    bar->addWidget(opacity);
    MPlacingKeys::watch(bar, image);
}

// The ruler bar holds its lock, an angle step box and a unit edit.
void MToolBars::createRullerToolBar(MTools *tools, QMainWindow *window)
{
    auto *ruler = tools->tool<MRullerTool>(MTool::RullerTool);
    QToolBar *bar = tools->toolBar(MTool::RullerTool);
    if (!ruler || !bar)
        return;
    addLockAction(bar, window, ruler);
    addText(bar, window, MTools::tr("Angle step"));
    MTools::addLabel(window, bar);
    QSpinBox *step = addSpinBox(bar, window, QStringLiteral("rulerAngleStepBox"), 1, 360, ruler->angleStep());
    QObject::connect(step, QOverload<int>::of(&QSpinBox::valueChanged), ruler, &MRullerTool::set_angleStep);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Unit"));
    MTools::addLabel(window, bar);
    // The unit edit has no icons and starts at the tool's current unit.
    MEnumEdit *unit = addEnumEdit(bar, window, QStringLiteral("rulerUnitEdit"), 150, MRullerTool::staticMetaObject,
                                  "Unit", {}, ruler->unit());
    QObject::connect(unit, &MEnumEdit::valueChanged, ruler, &MRullerTool::set_unit);
}

namespace {
// The bucket's and the wand's threshold: a label, a slider with its box over
// the byte's useful range, a spacer.
template <class T>
void addThresholdEdit(QWidget *parent, QToolBar *bar, const QString &name, T *tool)
{
    addText(bar, parent, MTools::tr("Threshold"));
    MTools::addLabel(parent, bar);
    auto *edit = new MSliderSpinbox(parent);
    edit->setObjectName(name);
    edit->set_isPercentage(false);
    // The range runs from 1 to 255, so a threshold of 0 can't be picked here.
    edit->set_maximum(255);
    edit->set_minimum(1);
    edit->set_singleStep(1);
    edit->set_sliderTracking(true);
    edit->setMaximumWidth(150);
    // The tool's threshold is set after the range and before the connection, so building the bar
    // leaves the tool unchanged.
    edit->set_value(tool->threshold());
    QObject::connect(edit, &MSliderSpinbox::valueChanged, tool, &T::setThreshold);
    bar->addWidget(edit);
    MTools::addLabel(parent, bar);
}
} // namespace

// The selection bar holds the shape and mode edits and the star corner count.
void MToolBars::createSelectionToolBar(MTools *tools, QMainWindow *window)
{
    auto *selection = tools->tool<MSelectionTool>(MTool::SelectionTool);
    QToolBar *bar = tools->toolBar(MTool::SelectionTool);
    if (!selection || !bar)
        return;
    // The shape edit starts at the first entry; only the user's picks reach setSelectionShape.
    MEnumEdit *shape = addEnumEdit(bar, window, QStringLiteral("selectionShapeEdit"), 150,
                                   MSelectionTool::staticMetaObject, "SelectionShape",
                                   {QStringLiteral(":/icons/shape-rectangle.ico"), QStringLiteral(":/icons/shape-ellipse.ico"),
                                    QStringLiteral(":/icons/shape-polygon.ico"), QStringLiteral(":/icons/shape-curve.ico"),
                                    QStringLiteral(":/icons/shape-star.ico"), QStringLiteral(":/icons/shape-rounded-star.ico"),
                                    QStringLiteral(":/icons/lasso.ico")},
                                   0);
    QObject::connect(shape, &MEnumEdit::valueChanged, selection, &MSelectionTool::setSelectionShape);
    MTools::addLabel(window, bar);
    MEnumEdit *mode = addEnumEdit(bar, window, QStringLiteral("selectionModeEdit"), 150,
                                  MSelectionTool::staticMetaObject, "SelectionMode",
                                  {QStringLiteral(":/icons/selection-replace.ico"), QStringLiteral(":/icons/selection-add.ico"),
                                   QStringLiteral(":/icons/selection-subtract.ico"),
                                   QStringLiteral(":/icons/selection-intersection.ico")},
                                  0);
    QObject::connect(mode, &MEnumEdit::valueChanged, selection, &MSelectionTool::setSelectionMode);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Star corners"));
    MTools::addLabel(window, bar);
    // The corner count is bounded by the tool's own minimum and maximum and starts at its current
    // count.
    QSpinBox *corners = addSpinBox(bar, window, QStringLiteral("starCornersBox"), MSelectionTool::minimumStarCount,
                                   MSelectionTool::maximumStarCount, selection->starCount());
    QObject::connect(corners, QOverload<int>::of(&QSpinBox::valueChanged), selection, &MSelectionTool::setStarCount);
}

// The fill bar holds the threshold, a pattern box with load and clear actions, and the pattern
// color switch.
void MToolBars::createFillToolBar(MTools *tools, QMainWindow *window)
{
    auto *fill = tools->tool<MFillTool>(MTool::FillTool);
    QToolBar *bar = tools->toolBar(MTool::FillTool);
    if (!fill || !bar)
        return;
    addThresholdEdit(window, bar, QStringLiteral("fillThresholdEdit"), fill);
    addText(bar, window, MTools::tr("Pattern"));
    MTools::addLabel(window, bar);
    auto *patterns = new QComboBox(window);
    patterns->setObjectName(QStringLiteral("patternBox"));
    // The window hands the tool its catalogue once the bars are built.
    const auto fillPatterns = [patterns](const MPatternList *list) {
        patterns->clear();
        // The null test sits in the loop condition, so a null list adds nothing.
        for (int row = 0; list && row < list->count(); ++row) {
            const MPatternItem *item = list->at(row);
            patterns->addItem(QIcon(QPixmap::fromImage(item->image())), item->name());
        }
    };
    // The first fill uses what the tool holds now, and later catalogues arrive through
    // patternsChanged.
    fillPatterns(fill->patterns());
    QObject::connect(fill, &MFillTool::patternsChanged, patterns, fillPatterns);
    // activated fires only on a user pick, so clearing and refilling the box never calls
    // setPattern. The index passed on is the row in the pattern list.
    QObject::connect(patterns, QOverload<int>::of(&QComboBox::activated), fill, qOverload<int>(&MFillTool::setPattern));
    bar->addWidget(patterns);
    addToolAction(bar, window, MTools::tr("Load pattern"), MTools::tr("Load a pattern file"),
                  QStringLiteral(":/icons/file-open.ico"), fill, &MFillTool::loadPattern);
    QAction *clear =
        MTools::createOptionAction(MTools::tr("Clear pattern"), MTools::tr("Clear pattern"), QStringLiteral(":/icons/reset.ico"), window);
    QObject::connect(clear, &QAction::triggered, fill, &MFillTool::clearPattern);
    bar->addAction(clear);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Use pattern colors"));
    MTools::addLabel(window, bar);
    QCheckBox *colors = addCheckBox(bar, window, QStringLiteral("usePatternColorBox"), fill->usePatternColor());
    // The switch starts at the tool's value and sends only its own changes.
    QObject::connect(colors, &QCheckBox::toggled, fill, &MFillTool::set_usePatternColor);
}

// The wand bar holds the threshold and the layer edit used for sampling.
void MToolBars::createFillSelectionToolBar(MTools *tools, QMainWindow *window)
{
    auto *wand = tools->tool<MFillSelectionTool>(MTool::FillSelectionTool);
    QToolBar *bar = tools->toolBar(MTool::FillSelectionTool);
    if (!wand || !bar)
        return;
    addThresholdEdit(window, bar, QStringLiteral("wandThresholdEdit"), wand);
    addText(bar, window, MTools::tr("Layer"));
    MTools::addLabel(window, bar);
    // The layer edit has no icons and starts at the tool's current value.
    MEnumEdit *layer = addEnumEdit(bar, window, QStringLiteral("wandLayerEdit"), 150,
                                   MFillSelectionTool::staticMetaObject, "SelectionLayer", {}, wand->selectionLayer());
    QObject::connect(layer, &MEnumEdit::valueChanged, wand, &MFillSelectionTool::set_selectionLayer);
}


// The gradient bar holds type and spread edits, then Rasterize, Remove, Reset and transparent
// color actions.
void MToolBars::createGradientToolBar(MTools *tools, QMainWindow *window)
{
    auto *gradient = tools->tool<MGradientTool>(MTool::GradientTool);
    QToolBar *bar = tools->toolBar(MTool::GradientTool);
    if (!gradient || !bar)
        return;
    addText(bar, window, MTools::tr("Type"));
    MTools::addLabel(window, bar);
    // Type and spread both start at the first entry whatever the tool holds.
    MEnumEdit *type = addEnumEdit(bar, window, QStringLiteral("gradientTypeEdit"), 150, MGradientTool::staticMetaObject,
                                  "Type", {}, 0);
    QObject::connect(type, &MEnumEdit::valueChanged, gradient, &MGradientTool::set_type);
    MTools::addLabel(window, bar);
    addText(bar, window, MTools::tr("Spread"));
    MTools::addLabel(window, bar);
    MEnumEdit *spread = addEnumEdit(bar, window, QStringLiteral("gradientSpreadEdit"), 150,
                                    MGradientTool::staticMetaObject, "Spread", {}, 0);
    QObject::connect(spread, &MEnumEdit::valueChanged, gradient, &MGradientTool::set_spread);
    MTools::addLabel(window, bar);
    addToolAction(bar, window, MTools::tr("Rasterize"), MTools::tr("Rasterize current gradient"),
                  QStringLiteral(":/icons/check.ico"), gradient, qOverload<>(&MGradientTool::apply));
    // removePoint is overloaded, so qOverload<> selects the version without arguments for
    // triggered.
    addToolAction(bar, window, MTools::tr("Remove"), MTools::tr("Remove selected gradient point"),
                  QStringLiteral(":/icons/reset.ico"), gradient, qOverload<>(&MGradientTool::removePoint));
    addToolAction(bar, window, MTools::tr("Reset"), MTools::tr("Reset gradient points"),
                  QStringLiteral(":/icons/refresh.ico"), gradient, &MGradientTool::resetPoints);
    addToolAction(bar, window, MTools::tr("Transparent color"), MTools::tr("Transparent color"),
                  QStringLiteral(":/icons/gradient-none.ico"), gradient, &MGradientTool::resetColor);
}
