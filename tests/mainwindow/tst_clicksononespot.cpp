#include "mcanvas.h"
#include "mcolorlist.h"
#include "menumedit.h"
#include "mlinetool.h"
#include "mmainwindow.h"
#include "mrullertool.h"
#include "mselectiontool.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

#include <memory>

// Every tool that builds from clicks, in the real window: two clicks on one
// spot build nothing, and the tool takes the next gesture as if they had
// never been.
namespace {
constexpr int W = 600;
constexpr int H = 400;
const QPointF spot(-200, -120);
const QPointF a(0, 0);
const QPointF b(150, 100);
const QPointF c(150, 0);

// What the gesture after the two clicks is, and what it must leave.
enum Use {
    Line,        // click a, click b: a painted line from a to b
    Polyline,    // click a, click b, Control-click b: the same
    Placed,      // Return: the item placed at the spot lands
    Gradient,    // Return: the gradient lands
    DragOutline, // drag from a to b: a selection around a and b
    ClickOutline, // click a, b and c, Return: a selection around them
    Lasso        // drag from a through b to c: a selection around them
};
} // namespace

class TestClicksOnOneSpot : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    MUndoStack *undo() const { return canvas()->undoStack(); }
    QPointF onView(const QPointF &p) const { return view()->transform()->map(p); }

    void mouse(QEvent::Type type, const QPointF &at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF p = onView(at);
        QMouseEvent e(type, p, view()->mapToGlobal(p.toPoint()), button, buttons, modifiers);
        QApplication::sendEvent(view(), &e);
    }
    void click(const QPointF &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, modifiers);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // A left-button drag through the points, in small steps.
    void drag(const QVector<QPointF> &points)
    {
        mouse(QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i < points.size(); ++i)
            for (int step = 1; step <= 20; ++step)
                mouse(QEvent::MouseMove, points.at(i - 1) + (points.at(i) - points.at(i - 1)) * (step / 20.0),
                      Qt::NoButton, Qt::LeftButton);
        // The view's smoothing holds back the last samples: the pointer rests at the end.
        for (int hold = 0; hold < 4; ++hold)
            mouse(QEvent::MouseMove, points.last(), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
    }
    void key(Qt::Key code)
    {
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), code);
    }
    void chooseOption(const char *editName, int value)
    {
        auto *edit = window->findChild<MEnumEdit *>(QLatin1String(editName));
        QVERIFY(edit && edit->isVisible());
        auto *combo = edit->findChild<QComboBox *>();
        QVERIFY(combo->findData(value) >= 0);
        combo->setCurrentIndex(combo->findData(value));
    }
    bool painted(const QPointF &at) const
    {
        const QImage layer = MTestMainWindow::layerPixels(canvas());
        return qAlpha(layer.pixel((at - canvas()->paper()->paintedRect().topLeft()).toPoint())) > 0;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1600, 1000));
        QVERIFY(window);
        window->colors()->setColor(QColor(20, 40, 180));
    }

    void cleanupTestCase() { window.reset(); }

    void cleanup()
    {
        key(Qt::Key_Escape);
        while (undo()->canUndo())
            undo()->undo();
        window->tools()->tool<MSelectionTool>(MTool::SelectionTool)->resetSelection();
    }

    void theToolTakesTheNextGesture_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("optionEdit");
        QTest::addColumn<int>("option");
        // The second click as the tool's last click is made; Return after it
        // for the tools that close an outline with it.
        QTest::addColumn<int>("secondClick");
        QTest::addColumn<bool>("closeWithReturn");
        QTest::addColumn<int>("use");

        const int none = Qt::NoModifier;
        const int control = Qt::ControlModifier;
        QTest::newRow("line") << "actionLineTool" << "lineTypeEdit" << int(MLineTool::SingleLineType) << none
                              << false << int(Line);
        QTest::newRow("polyline") << "actionLineTool" << "lineTypeEdit" << int(MLineTool::PolyLineType) << control
                                  << false << int(Polyline);
        QTest::newRow("curve") << "actionLineTool" << "lineTypeEdit" << int(MLineTool::CurvedLineType) << control
                               << false << int(Polyline);
        QTest::newRow("shape") << "actionShapeTool" << QString() << 0 << none << false << int(Placed);
        QTest::newRow("gradient") << "actionGradientTool" << QString() << 0 << control << false << int(Gradient);
        const struct { const char *name; int shape; int use; } outlines[] = {
            {"rectangle selection", MSelectionTool::RectangleSelection, DragOutline},
            {"ellipse selection", MSelectionTool::EllipseSelection, DragOutline},
            {"star selection", MSelectionTool::StarSelection, DragOutline},
            {"polygon selection", MSelectionTool::PolygonSelection, ClickOutline},
            {"curve selection", MSelectionTool::CurveSelection, ClickOutline},
            {"lasso selection", MSelectionTool::FreeSelection, Lasso},
        };
        for (const auto &outline : outlines)
            QTest::newRow(outline.name) << "actionSelectionTool" << "selectionShapeEdit" << outline.shape << none
                                        << (outline.use == ClickOutline) << outline.use;
    }
    void theToolTakesTheNextGesture()
    {
        QFETCH(QString, tool);
        QFETCH(QString, optionEdit);
        QFETCH(int, option);
        QFETCH(int, secondClick);
        QFETCH(bool, closeWithReturn);
        QFETCH(int, use);

        QAction *choose = window->findChild<QAction *>(tool);
        QVERIFY(choose);
        choose->trigger();
        if (!optionEdit.isEmpty())
            chooseOption(qPrintable(optionEdit), option);
        QVERIFY(!canvas()->selection()->hasSelection());

        click(spot);
        click(spot, Qt::KeyboardModifiers(secondClick));
        if (closeWithReturn)
            key(Qt::Key_Return);
        QCOMPARE(undo()->index(), 0);
        QVERIFY(!canvas()->selection()->hasSelection());

        switch (use) {
        case Line:
            click(a);
            click(b);
            break;
        case Polyline:
            click(a);
            click(b);
            click(b, Qt::ControlModifier);
            break;
        case Placed:
        case Gradient:
            key(Qt::Key_Return);
            break;
        case DragOutline:
            drag({a, b});
            // A star waits for a click or Return once it is drawn.
            key(Qt::Key_Return);
            break;
        case ClickOutline:
            click(a);
            click(b);
            click(c);
            key(Qt::Key_Return);
            break;
        case Lasso:
            drag({a, b, c});
            break;
        default:
            QFAIL("no such use");
        }

        if (use == Line || use == Polyline) {
            QCOMPARE(undo()->index(), 1);
            QVERIFY(painted((a + b) / 2));
            QVERIFY(!painted((spot + a) / 2));
        } else if (use == Placed) {
            QCOMPARE(undo()->index(), 1);
            QVERIFY(painted(spot));
        } else if (use == Gradient) {
            QCOMPARE(undo()->index(), 1);
            QVERIFY(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())) > 0);
        } else {
            QCOMPARE(undo()->index(), 0);
            QVERIFY(canvas()->selection()->hasSelection());
            const QRectF selected = canvas()->selection()->path().boundingRect();
            QVERIFY2(!selected.isEmpty() && !selected.contains(spot) && selected.contains((a + b + c) / 3),
                     qPrintable(QStringLiteral("%1 %2 %3 x %4")
                                    .arg(selected.left())
                                    .arg(selected.top())
                                    .arg(selected.width())
                                    .arg(selected.height())));
        }
    }

    // A ruler whose end is dragged onto its start can still be drawn out
    // again from there.
    void aFoldedRulerUnfolds()
    {
        QAction *show = window->findChild<QAction *>(QStringLiteral("actionRullerTool"));
        QVERIFY(show);
        show->trigger();
        auto *ruler = window->tools()->tool<MRullerTool>(MTool::RullerTool);
        QVERIFY(ruler && ruler->visible());
        drag({ruler->point(0), QPointF(-200, 0)});
        QCOMPARE(ruler->point(0), QPointF(-200, 0));
        drag({ruler->point(1), QPointF(-200, 0)});
        QVERIFY(QLineF(ruler->point(0), ruler->point(1)).length() < 1);
        drag({QPointF(-200, 0), QPointF(-100, 0)});
        QCOMPARE(ruler->point(0), QPointF(-200, 0));
        QVERIFY2(QLineF(ruler->point(0), ruler->point(1)).length() > 90,
                 qPrintable(QStringLiteral("%1 %2").arg(ruler->point(1).x()).arg(ruler->point(1).y())));
        show->trigger();
        QVERIFY(!ruler->visible());
    }
};

QTEST_MAIN(TestClicksOnOneSpot)
#include "tst_clicksononespot.moc"
