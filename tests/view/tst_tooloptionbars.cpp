/*
 * Checks the option bars that MTools fills inside a main window. Before each test, init builds a
 * fresh window with one action and one empty, named toolbar per tool key, then creates the
 * registry and hands it that window. The tests find bars, actions and widgets by object name.
 * describe turns a whole bar into text lines so that its layout can be compared against an
 * expected list. iconName maps icons back to resource names, using sameIcon to compare pictures.
 */
#include "mbrushtool.h"
#include "menumedit.h"
#include "mlinetool.h"
#include "mperspectiveaction.h"
#include "mperspectivetool.h"
#include "mperspectivewidget.h"
#include "mrullertool.h"
#include "msettings.h"
#include "msymmetrytool.h"
#include "mtestglcontext.h"
#include "mtestview.h"
#include "mtools.h"
#include "mwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <memory>

// The option bars of the brush, symmetry, perspective, line and ruler tools
// in a main window named as the application names it: what each holds, what
// its widgets edit, and when it shows.
namespace {
// True when the icon is the picture of the resource.
bool sameIcon(const QIcon &icon, const QString &path)
{
    // An icon matches only if the resource loads and both icons render to the same 16x16 image, so
    // two null icons never count as the same picture.
    const QIcon expected(path);
    return !expected.isNull() && !icon.isNull()
           && icon.pixmap(16, 16).toImage() == expected.pixmap(16, 16).toImage();
}

QString iconName(const QIcon &icon)
{
    // Candidates are tried in this order, and the first whose picture matches gives the name.
    for (const char *name : {"lock-on", "gear", "plus", "minus", "pencil", "refresh", "line-single", "line-poly",
                             "line-curved"}) {
        const QString path = QStringLiteral(":/icons/%1.ico").arg(QLatin1String(name));
        if (sameIcon(icon, path))
            return QString::fromLatin1(name);
    }
    // An icon with no match reads "?", while a null icon reads as an empty string; that is why the
    // ruler unit enum, whose three items have no icons, is expected as "[,,]".
    return icon.isNull() ? QString() : QStringLiteral("?");
}

// One line per element of the bar, in order.
QStringList describe(QToolBar *bar)
{
    QStringList lines;
    // Each entry of bar->actions() gives exactly one line, in the bar's own order, so the expected
    // lists in barsHoldTheirOptions_data follow that order.
    for (QAction *action : bar->actions()) {
        if (action->isSeparator()) {
            lines << "--";
            continue;
        }
        // Plain actions get a tool button of the bar's own; widgets come in widget actions.
        QWidget *widget = qobject_cast<QWidgetAction *>(action) ? bar->widgetForAction(action) : nullptr;
        // A plain action reads as text, tooltip in brackets, icon name and an optional "
        // checkable", e.g. "action Lock (Lock control points) lock-on checkable".
        if (!widget) {
            lines << QStringLiteral("action %1 (%2) %3%4")
                         .arg(action->text(), action->toolTip(), iconName(action->icon()),
                              action->isCheckable() ? " checkable" : "");
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            // A label with no text is written "|", so empty spacer labels appear as "|" in the
            // expected lists.
            lines << (label->text().isEmpty() ? QStringLiteral("|") : label->text());
        } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            // An unchecked box reads "check 0", as the brush and line expectations show.
            lines << QStringLiteral("check %1").arg(box->isChecked());
        } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
            // Reads as range and value, e.g. "spin 1..30 = 1" for the symmetry number.
            lines << QStringLiteral("spin %1..%2 = %3").arg(spin->minimum()).arg(spin->maximum()).arg(spin->value());
        } else if (auto *edit = qobject_cast<MEnumEdit *>(widget)) {
            // The enum edit's item count and icons come from the combo box it holds.
            auto *combo = edit->findChild<QComboBox *>();
            QStringList icons;
            for (int i = 0; i < combo->count(); ++i)
                icons << iconName(combo->itemIcon(i));
            // Count, current value, comma-joined icon names and maximum width, e.g. "enum 3 = 0
            // [line-single,line-poly,line-curved] max 200".
            lines << QStringLiteral("enum %1 = %2 [%3] max %4")
                         .arg(combo->count())
                         .arg(edit->value())
                         .arg(icons.join(','))
                         .arg(edit->maximumWidth());
        } else if (auto *button = qobject_cast<QToolButton *>(widget)) {
            // Tool buttons that come as widgets, such as the perspective settings button, read
            // like actions: text, tooltip, icon.
            lines << QStringLiteral("button %1 (%2) %3").arg(button->text(), button->toolTip(), iconName(button->icon()));
        } else {
            // Any other widget is named by its class, so an unexpected kind of widget shows up in
            // a failed compare.
            lines << QString::fromLatin1(widget->metaObject()->className());
        }
    }
    return lines;
}
} // namespace

class TestToolOptionBars : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before the application object is built, so the shared-context
    // setup comes first.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<MTools> registry;

    MTools *tools() const { return registry.get(); }
    // Returns null when no toolbar has that object name; barAction uses the result without
    // checking it.
    QToolBar *bar(const char *name) const { return window->findChild<QToolBar *>(QLatin1String(name)); }
    // The bar's action of that text.
    QAction *barAction(const char *barName, const QString &text) const
    {
        // The first action whose text matches wins; nullptr if none does.
        for (QAction *action : bar(barName)->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    template <class T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }

private slots:
    void initTestCase() { QVERIFY(MTestView::prepare(QSize(100, 80))); }

    void init()
    {
        // Clearing these groups means the perspective and ruler tools start from their defaults in
        // every test, e.g. an angle step of 5.
        MSettings::instance()->remove(QStringLiteral("Perspective"));
        MSettings::instance()->remove(QStringLiteral("RullerTool"));
        window.reset(new QMainWindow);
        // Each key gets an action named "action" plus the key, and a toolbar named after the key
        // with its first letter lowered plus "Bar": "RullerTool" gives "rullerToolBar".
        for (const char *key : {"BrushTool", "SymmetryTool", "GridTool", "PerspectiveTool", "LineTool", "RullerTool"}) {
            auto *action = new QAction(QLatin1String(key), window.get());
            action->setObjectName(QStringLiteral("action") + QLatin1String(key));
            window->addAction(action);
            auto *toolBar = new QToolBar(window.get());
            QString name = QLatin1String(key);
            name[0] = name[0].toLower();
            toolBar->setObjectName(name + QStringLiteral("Bar"));
            window->addToolBar(toolBar);
        }
        registry.reset(new MTools);
        // init is given the window only once every action and named bar is in place, so anything
        // it looks up there already exists.
        tools()->init(window.get());
        window->show();
        // Waiting for exposure lets the later isVisible checks reflect bars that are actually
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The registry is released before the window that init was given, the reverse of the order
        // they were made in.
        registry.reset();
        window.reset();
    }

    void barsHoldTheirOptions_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QStringList>("elements");
        // Brush bar: a caption, a spacer, the follow-path box, a spacer.
        QTest::newRow("brush") << "brushToolBar" << QStringList{"Follow path", "|", "check 0", "|"};
        QTest::newRow("symmetry") << "symmetryToolBar"
                                  << QStringList{"Sym. number", "|", "spin 1..30 = 1", "|",
                                                 "action Lock (Lock control points) lock-on checkable", "|"};
        QTest::newRow("perspective")
            << "perspectiveToolBar"
            << QStringList{"button Settings (Grid settings) gear",
                           "--",
                           "action Add (Add perspective control point) plus",
                           "action Remove (Remove perspective control point) minus",
                           "action Lock (Lock control points) lock-on checkable",
                           "action Draw (Draw figure in current layer) pencil",
                           "action Reset (Reset vanishing points) refresh"};
        QTest::newRow("line") << "lineToolBar"
                              << QStringList{"enum 3 = 0 [line-single,line-poly,line-curved] max 200",
                                             "|",
                                             "Close figure",
                                             "|",
                                             "check 0",
                                             "|",
                                             "Hand drawn lines",
                                             "|",
                                             "check 0",
                                             "|",
                                             "Angle step",
                                             "spin 1..360 = 5"};
        QTest::newRow("ruler") << "rullerToolBar"
                               << QStringList{"action Lock (Lock control points) lock-on checkable",
                                              "Angle step",
                                              "|",
                                              "spin 1..360 = 5",
                                              "|",
                                              "Unit",
                                              "|",
                                              "enum 3 = 0 [,,] max 150"};
    }

    void barsHoldTheirOptions()
    {
        QFETCH(QString, bar);
        QFETCH(QStringList, elements);
        // The bar name is converted to Latin-1 for the name lookup; a missing bar fails at the
        // QVERIFY instead of inside describe.
        QToolBar *toolBar = this->bar(bar.toLatin1().constData());
        QVERIFY(toolBar);
        QCOMPARE(describe(toolBar), elements);
    }

    // Each widget edits its tool; the follow-path box also follows the tool.
    void widgetsEditTheirTools()
    {
        auto *brush = tools()->tool<MBrushTool>(MTool::BrushTool);
        auto *follow = child<QCheckBox>("followPathBox");
        // The link runs both ways: checking the box sets the tool, and setting the tool clears the
        // box.
        follow->setChecked(true);
        QVERIFY(brush->drawOnPath());
        brush->set_drawOnPath(false);
        QVERIFY(!follow->isChecked());

        auto *line = tools()->tool<MLineTool>(MTool::LineTool);
        child<MEnumEdit>("lineTypeEdit")->setValue(MLineTool::CurvedLineType);
        QCOMPARE(line->lineType(), int(MLineTool::CurvedLineType));
        child<QCheckBox>("closeFigureBox")->setChecked(true);
        QVERIFY(line->closeFigure());
        child<QCheckBox>("handDrawBox")->setChecked(true);
        QVERIFY(line->handDraw());
        auto *lineStep = child<QSpinBox>("lineAngleStepBox");
        // 1000 is clamped to the spin box maximum of 360, and that clamped value is what reaches
        // the tool.
        lineStep->setValue(1000);
        QCOMPARE(line->angleStep(), 360);

        auto *ruler = tools()->tool<MRullerTool>(MTool::RullerTool);
        child<QSpinBox>("rulerAngleStepBox")->setValue(15);
        QCOMPARE(ruler->angleStep(), 15);
        child<MEnumEdit>("rulerUnitEdit")->setValue(MRullerTool::Pixel);
        QCOMPARE(ruler->unit(), int(MRullerTool::Pixel));
        auto *rulerLock = barAction("rullerToolBar", "Lock");
        rulerLock->setChecked(true);
        QVERIFY(ruler->locked());

        auto *symmetry = tools()->tool<MSymmetryTool>(MTool::SymmetryTool);
        QSignalSpy numbers(symmetry, &MSymmetryTool::symmetryNumberChanged);
        auto *number = child<QSpinBox>("symmetryNumberBox");
        // 99 is clamped to 30, and the tool signals exactly once, carrying 30.
        number->setValue(99);
        QCOMPARE(number->value(), 30);
        QCOMPARE(numbers.count(), 1);
        QCOMPARE(numbers.at(0).at(0).toInt(), 30);

        auto *perspective = tools()->tool<MPerspectiveTool>(MTool::PerspectiveTool);
        const int figures = perspective->figures().size();
        // Add followed by Remove must bring the figure count back to where it started.
        barAction("perspectiveToolBar", "Add")->trigger();
        QCOMPARE(perspective->figures().size(), figures + 1);
        barAction("perspectiveToolBar", "Remove")->trigger();
        QCOMPARE(perspective->figures().size(), figures);
        // Reset must bring rightDistance from 1234 back to 2000.
        perspective->set_rightDistance(1234);
        barAction("perspectiveToolBar", "Reset")->trigger();
        QCOMPARE(perspective->rightDistance(), 2000.0);
        barAction("perspectiveToolBar", "Lock")->setChecked(true);
        QVERIFY(perspective->locked());
        auto *symmetryLock = barAction("symmetryToolBar", "Lock");
        symmetryLock->setChecked(true);
        QVERIFY(symmetry->locked());
    }

    // The settings menu refreshes its panel from the guide as it opens.
    void perspectiveSettingsRefreshOnOpening()
    {
        auto *button = child<QToolButton>("perspectiveSettingsButton");
        // Instant popup mode makes one click open the menu, with no separate arrow.
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QMenu *menu = button->menu();
        QVERIFY(menu);
        QCOMPARE(menu->parent(), button);
        auto *action = qobject_cast<MPerspectiveAction *>(menu->actions().value(0));
        QVERIFY(action);
        auto *perspective = tools()->tool<MPerspectiveTool>(MTool::PerspectiveTool);
        perspective->set_leftDistance(640);
        perspective->set_lockAngle(31);
        // aboutToShow is emitted by hand instead of opening the menu; the panel's spin boxes must
        // already carry the values set on the tool just before.
        emit menu->aboutToShow();
        QCOMPARE(action->widget()->findChild<QDoubleSpinBox *>("leftDistanceSpinBox")->value(), 640.0);
        QCOMPARE(action->widget()->findChild<QSpinBox *>("lockAngleSpinBox")->value(), 31);
    }

    // A bar shows while its tool is on, and only then.
    void barsShowOnlyWhileTheirToolIsOn()
    {
        // Visible bars are listed in a fixed order (brush, symmetry, perspective, line, ruler),
        // not in the order tools were turned on.
        auto shown = [this]() {
            QStringList names;
            for (const char *name : {"brushToolBar", "symmetryToolBar", "perspectiveToolBar", "lineToolBar",
                                     "rullerToolBar"}) {
                if (bar(name)->isVisible())
                    names << QLatin1String(name);
            }
            return names;
        };
        // In a fresh window only the brush bar shows.
        QCOMPARE(shown(), QStringList{"brushToolBar"});
        child<QAction>("actionLineTool")->trigger();
        QCOMPARE(tools()->currentToolId(), int(MTool::LineTool));
        QCOMPARE(shown(), QStringList{"lineToolBar"});
        child<QAction>("actionPerspectiveTool")->trigger();
        // Turning on the perspective tool adds its bar while the line bar stays shown.
        QCOMPARE(shown(), (QStringList{"perspectiveToolBar", "lineToolBar"}));
        // activate takes the tool id and on or off; turning perspective off hides its bar again.
        tools()->activate(MTool::RullerTool, true);
        tools()->activate(MTool::PerspectiveTool, false);
        QCOMPARE(shown(), (QStringList{"lineToolBar", "rullerToolBar"}));
        tools()->activate(MTool::BrushTool, true);
        // Turning the brush on replaces the line bar but leaves the ruler bar shown.
        QCOMPARE(shown(), (QStringList{"brushToolBar", "rullerToolBar"}));
    }
};

QTEST_MAIN(TestToolOptionBars)
#include "tst_tooloptionbars.moc"
