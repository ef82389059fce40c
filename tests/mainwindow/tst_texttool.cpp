#include "mbrushstyle.h"
#include "mbrushstyleaction.h"
#include "mbrushstylewidget.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mcontrol.h"
#include "mpaper.h"
#include "menumedit.h"
#include "mfontstyle.h"
#include "mfontstyleaction.h"
#include "mlayerstack.h"
#include "mfontstylewidget.h"
#include "mmainwindow.h"
#include "mselectiontool.h"
#include "msettings.h"
#include "mstrokestyleaction.h"
#include "mstrokestylewidget.h"
#include "mtestdialogscript.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestscreenshot.h"
#include "mtexttool.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QRegion>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <memory>

// The text tool in the real window: typed in its bar, placed with the mouse,
// pasted with the keyboard.
namespace {
// A sanitizer's allocator keeps freed blocks as long as it sees fit
// (AddressSanitizer's quarantine alone is 256 MB): there the memory given
// back is told, not bounded.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool givenBackIsBounded = false;
#else
constexpr bool givenBackIsBounded = true;
#endif

constexpr int W = 600;
constexpr int H = 400;

using MTestMainWindow::paintedPixels;
} // namespace

class TestTextTool : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    MTextTool *tool() const { return window->tools()->tool<MTextTool>(MTool::TextTool); }
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), code, modifiers);
    }

    QImage layer() const { return MTestMainWindow::layerPixels(canvas()); }

    void drag(const QPointF &from, const QPointF &to) { QVERIFY(MTestMainWindow::dragAndHold(view(), from, to)); }

    void click(const QPointF &at) { drag(at, at); }

    void gesture(const QPointF &from, const QPointF &to)
    {
        QVERIFY(MTestMainWindow::toolGesture(tool(), from, to));
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1600, 1000));
        QVERIFY(window);
        auto *action = window->findChild<QAction *>(QStringLiteral("actionTextTool"));
        QVERIFY(action && action->isEnabled());
        QWidget *button = window->findChild<QToolBar *>(QStringLiteral("toolsToolBar"))->widgetForAction(action);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(window->tools()->currentToolId(), int(MTool::TextTool));
    }

    void cleanupTestCase() { window.reset(); }

    void newItem()
    {
        QCOMPARE(tool()->text(), QStringLiteral("Text"));
        QCOMPARE(tool()->textHeight(), 300);
        MSettings::instance()->set_alignToGrid(true);
        MSettings::instance()->set_alignToGridSize(10);
        drag(QPointF(-22, 17), QPointF(60, 60));
        MSettings::instance()->set_alignToGrid(false);
        QVERIFY(tool()->hasItem());
        // Centred on the snapped press; the creating gesture does not move it.
        QCOMPARE(tool()->textPoint(), QPointF(-20, 20));
        QVERIFY(qAbs(tool()->itemRect().center().x() + 20) < 1e-6);
        QVERIFY(tool()->itemRect().height() > 150);
        key(Qt::Key_Escape);
        QVERIFY(!tool()->hasItem());
    }

    // The bottom handle sizes the text, never below 5 pixels.
    void heightHandle()
    {
        tool()->setTextHeight(100);
        gesture(QPointF(0, 0), QPointF(0, 0));
        const QRectF frame = tool()->itemRect();
        const QPointF handle(frame.center().x(), frame.bottom());
        QCOMPARE(tool()->hitTest(handle), int(MTextTool::HeightGrab));
        gesture(handle, handle + QPointF(30, 40));
        QCOMPARE(tool()->textHeight(), 140);
        QCOMPARE(tool()->textPoint().y(), 20.0);
        const QRectF grown = tool()->itemRect();
        const QPointF handle2(grown.center().x(), grown.bottom());
        gesture(handle2, handle2 - QPointF(0, 400));
        QCOMPARE(tool()->textHeight(), 5);
        key(Qt::Key_Escape);
    }

    // Rotation always in 5-degree steps, Alt or not.
    void rotate()
    {
        tool()->setTextHeight(100);
        tool()->setTextAngle(0);
        gesture(QPointF(0, 0), QPointF(0, 0));
        const double scale = view()->transform()->scale();
        const QPointF zone = tool()->itemRect().bottomRight() + QPointF(10, 10) / scale;
        QCOMPARE(tool()->hitTest(zone), int(MTextTool::RotateGrab));
        QLineF turned(tool()->textPoint(), zone);
        turned.setAngle(turned.angle() - 28);
        gesture(zone, turned.p2());
        QCOMPARE(tool()->textAngle(), 25.0);
        QCOMPARE(window->findChild<QDoubleSpinBox *>(QStringLiteral("textAngleBox"))->value(), 25.0);
        tool()->setTextAngle(0);
        key(Qt::Key_Escape);
    }

    // A text typed in the bar and applied lands in the layer as one step;
    // Control keeps it shifted for another copy.
    void typeAndApply()
    {
        window->colors()->setColor(QColor(20, 40, 180));
        QCOMPARE(tool()->brushStyle()->brushColor(), QColor(20, 40, 180));
        auto *edit = window->findChild<QLineEdit *>(QStringLiteral("textEdit"));
        QVERIFY(edit && edit->isVisible());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("HI"));
        QCOMPARE(tool()->text(), QStringLiteral("HI"));
        tool()->setTextHeight(120);
        gesture(QPointF(-100, 0), QPointF(-100, 0));
        const QRectF first = tool()->itemRect();
        key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(tool()->hasItem());
        QCOMPARE(tool()->textPoint(), QPointF(-90, 10));
        const int index = canvas()->undoStack()->index();
        QCOMPARE(canvas()->undoStack()->text(index - 1), QStringLiteral("Add a text"));
        key(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!tool()->hasItem());
        QCOMPARE(canvas()->undoStack()->index(), index + 1);
        const QImage pixels = layer();
        const int painted = paintedPixels(pixels);
        QVERIFY(painted > 1000);
        // Paint only within the two copies' frames.
        const QRect around = first.united(first.translated(10, 10)).adjusted(-3, -3, 3, 3).toAlignedRect()
                                 .translated(-canvas()->paper()->paintedRect().topLeft().toPoint());
        QCOMPARE(paintedPixels(pixels.copy(around)), painted);
        MTestScreenshot::keepSettled([&] { return window->screen()->grabWindow(window->winId()); },
                                     QStringLiteral("text-applied.png"));
        canvas()->undoStack()->undo();
        canvas()->undoStack()->undo();
        QCOMPARE(paintedPixels(layer()), 0);
    }

    // The font editor's changes rebuild the outline of a placed item.
    void fontEdit()
    {
        click(QPointF(0, 0));
        const QRectF before = tool()->itemRect();
        tool()->fontStyle()->set_size(60);
        QVERIFY(tool()->itemRect().height() < before.height());
        key(Qt::Key_Escape);
    }

    // The bar in the order the painter reads it; its three style editors work
    // on the tool's own styles.
    void optionBar()
    {
        QToolBar *bar = window->tools()->toolBar(MTool::TextTool);
        QCOMPARE(MTestMainWindow::barContents(bar),
                 QStringList({"label TEXT:", "|", "action Rasterize", "action Select", "|",
                              "MEnumEdit textSelectionModeEdit", "|", "label Angle", "|", "QDoubleSpinBox textAngleBox",
                              "|", "button Stroke style", "button Brush style", "button Font style", "|", "label Text",
                              "|", "QLineEdit textEdit", "|"}));
        auto *mode = window->findChild<MEnumEdit *>(QStringLiteral("textSelectionModeEdit"));
        QCOMPARE(mode->findChild<QComboBox *>()->count(), 4);
        mode->setValue(MSelectionTool::AddSelectionMode);
        QCOMPARE(tool()->selectionMode(), int(MSelectionTool::AddSelectionMode));
        mode->setValue(MSelectionTool::ReplaceSelectionMode);
        auto editorOf = [this](const char *button) {
            return window->findChild<QToolButton *>(QLatin1String(button))->menu()->actions().value(0);
        };
        auto *stroke = qobject_cast<MStrokeStyleAction *>(editorOf("textStrokeStyleButton"));
        auto *brush = qobject_cast<MBrushStyleAction *>(editorOf("textBrushStyleButton"));
        auto *font = qobject_cast<MFontStyleAction *>(editorOf("textFontStyleButton"));
        QVERIFY(stroke && brush && font);
        QCOMPARE(stroke->widget()->style(), tool()->strokeStyle());
        QCOMPARE(brush->widget()->style(), tool()->brushStyle());
        QCOMPARE(font->widget()->style(), tool()->fontStyle());
    }

    // The font box as a fresh profile first shows it: the family the text
    // is drawn with (the stored one is not always installed), highlighted;
    // choosing the family highlighted applies it, and the box shows it the
    // next time it opens.
    void fontBoxShowsAndAppliesItsFamily()
    {
        MFontStyle *style = tool()->fontStyle();
        QCOMPARE(style->fontName(), QStringLiteral("Arial"));
        auto *button = window->findChild<QToolButton *>(QStringLiteral("textFontStyleButton"));
        QVERIFY(button && button->isVisible());
        QMenu *menu = button->menu();
        auto *families = menu->findChild<QFontComboBox *>(QStringLiteral("editFontName"));
        QVERIFY(families);
        const auto openMenu = [&] {
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            return QTest::qWaitForWindowExposed(menu);
        };
        // An open menu would take the keys of the cases after this one.
        const auto closeMenu = qScopeGuard([menu, families] {
            families->hidePopup();
            menu->hide();
        });
        QVERIFY(openMenu());
        const QString drawn = QFontInfo(style->font()).family();
        MTestScreenshot::keep(menu->grab(), QStringLiteral("font-box-fresh.png"));
        QCOMPARE(QFontInfo(QFont(families->currentText())).family(), drawn);
        QCOMPARE(families->currentText(), families->itemText(families->currentIndex()));

        // The highlighted family, chosen from the list.
        families->showPopup();
        QAbstractItemView *list = families->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QModelIndex highlighted = list->currentIndex();
        QVERIFY(highlighted.isValid());
        const QString chosen = highlighted.data().toString();
        list->scrollTo(highlighted);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(highlighted).center());
        QTRY_VERIFY(!list->window()->isVisible());
        QCOMPARE(style->fontName(), chosen);
        menu->hide();
        QVERIFY(openMenu());
        QCOMPARE(families->currentText(), chosen);
    }

    // "HI" placed at the origin, then made the selection, combined with a
    // rectangle away to its right or over its left half.
    void applyAsSelection_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        using M = MSelectionTool;
        QTest::newRow("replace") << "right" << int(M::ReplaceSelectionMode) << "item";
        QTest::newRow("unite") << "right" << int(M::AddSelectionMode) << "item and selection";
        QTest::newRow("subtract") << "right" << int(M::SubtractSelectionMode) << "selection";
        QTest::newRow("intersect") << "left half" << int(M::IntersectionSelectionMode) << "within selection";
        QTest::newRow("nothing selected replaces") << "none" << int(M::IntersectionSelectionMode) << "item";
    }

    void applyAsSelection()
    {
        QFETCH(QString, selected);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        MTools *tools = window->tools();
        tools->activate(MTool::TextTool, true);
        tool()->setText(QStringLiteral("HI"));
        tool()->setTextHeight(120);
        tool()->setTextAngle(0);
        gesture(QPointF(0, 0), QPointF(0, 0));
        QVERIFY(tool()->hasItem());
        const QRectF item = tool()->path().translated(tool()->textPoint()).boundingRect();
        QRectF rect;
        if (selected == QStringLiteral("right"))
            rect = QRectF(item.right() + 50, -20, 40, 40);
        else if (selected == QStringLiteral("left half"))
            rect = QRectF(item.left() - 10, item.top() - 10, item.width() / 2 + 10, item.height() + 20);
        QPainterPath before;
        before.addRect(rect);
        canvas()->setClipPath(rect.isNull() ? QPainterPath() : before);
        tool()->set_selectionMode(mode);
        const int undo = canvas()->undoStack()->count();

        tool()->applyAsSelection();
        const QRectF bounds = canvas()->selection()->path().boundingRect();
        auto near = [](const QRectF &a, const QRectF &b) {
            return qAbs(a.left() - b.left()) < 1 && qAbs(a.top() - b.top()) < 1 && qAbs(a.right() - b.right()) < 1
                && qAbs(a.bottom() - b.bottom()) < 1;
        };
        const QString seen = QStringLiteral("%1,%2 %3x%4").arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height());
        if (expected == QStringLiteral("item"))
            QVERIFY2(near(bounds, item), qPrintable(seen));
        else if (expected == QStringLiteral("item and selection"))
            QVERIFY2(near(bounds, item.united(rect)), qPrintable(seen));
        else if (expected == QStringLiteral("selection"))
            QVERIFY2(near(bounds, rect), qPrintable(seen));
        else
            QVERIFY2(!bounds.isEmpty() && rect.contains(bounds) && bounds.left() < item.left() + 1, qPrintable(seen));
        QCOMPARE(tools->currentToolId(), int(MTool::SelectionTool));
        // Unlike a shape, the text is gone once it is a selection; nothing painted.
        QVERIFY(!tool()->hasItem());
        QCOMPARE(canvas()->undoStack()->count(), undo);
        tool()->set_selectionMode(0);
        canvas()->resetClipPath();
    }

    // A long text lands as it was previewed, drawn in pieces, in each of two
    // common families named outright (none: the tool's own); past the bound
    // the tool states it is refused in words before anything changes. The
    // memory taken to draw it is given back either way.
    void longTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("painted");
        for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")}) {
            QTest::newRow(qPrintable(QStringLiteral("200 W, %1").arg(family))) << 200 << 0.0 << family << true;
            QTest::newRow(qPrintable(QStringLiteral("300 W, %1").arg(family))) << 300 << 0.0 << family << true;
        }
        QTest::newRow("3,000 W") << 3000 << 0.0 << QString() << false;
        QTest::newRow("30,000 W at 45 degrees") << 30000 << 45.0 << QString() << false;
    }

    void longTexts()
    {
        QFETCH(int, count);
        QFETCH(double, angle);
        QFETCH(QString, family);
        QFETCH(bool, painted);
        window->tools()->activate(MTool::TextTool, true);
        MFontStyle *font = tool()->fontStyle();
        const QString usualFamily = font->fontName();
        const auto usualFont = qScopeGuard([&] { font->set_fontName(usualFamily); });
        if (!family.isEmpty()) {
            font->set_fontName(family);
            // What the machine draws for a family it lacks is another family.
            const QString resolved = QFontInfo(font->font()).family().section(QStringLiteral(" ["), 0, 0);
            if (resolved != family)
                QSKIP(qPrintable(QStringLiteral("the font family %1 is not installed here (it resolves to %2)")
                                     .arg(family, resolved)));
        }
        const QColor colour(30, 90, 200);
        window->colors()->setColor(colour);
        tool()->setTextHeight(300);
        tool()->setTextAngle(angle);
        // A layer of its own, so that what stays is this text's alone; gone
        // with its steps however the row ends, so that a failed row leaves
        // the next one the page it found.
        canvas()->layerEdits()->appendLayer();
        const auto dropOwnLayer = [this] {
            canvas()->layerEdits()->removeLayer(canvas()->layers()->currentRow());
            canvas()->undoStack()->clear();
        };
        auto ownLayer = qScopeGuard(dropOwnLayer);
        // Pasted into the text field, as a painter would.
        auto *edit = window->findChild<QLineEdit *>(QStringLiteral("textEdit"));
        edit->selectAll();
        edit->insert(QString(count, QLatin1Char('W')));
        QCOMPARE(tool()->text().size(), count);
        gesture(QPointF(0, 0), QPointF(0, 0));
        QVERIFY(tool()->hasItem());
        // The text's start on the page.
        const double left = canvas()->paper()->paintedRect().left() + 20;
        tool()->setTextPoint(tool()->textPoint() + QPointF(left - tool()->itemRect().left(), 0));
        const QImage before = layer();
        const int steps = canvas()->undoStack()->index();
        QCoreApplication::processEvents();
        const QImage previewed = view()->grabFramebuffer();
        const qint64 resident = MTestMainWindow::residentBytes();
        MTestDialogScript script;
        key(Qt::Key_Return);
        const qint64 after = MTestMainWindow::residentBytes();
        qInfo("resident memory: %lld MB before, %lld MB after", resident >> 20, after >> 20);
        if (!painted) {
            QVERIFY2(after - resident < (200 << 20), qPrintable(QString::number((after - resident) >> 20)));
            QCOMPARE(script.requests().size(), 1);
            QVERIFY2(script.requests().first().text.startsWith(QStringLiteral("The text is ")),
                     qPrintable(script.requests().first().text));
            QCOMPARE(canvas()->undoStack()->index(), steps);
            QCOMPARE(layer(), before);
            // Kept for the painter to shorten.
            QVERIFY(tool()->hasItem());
            key(Qt::Key_Escape);
            return;
        }
        QVERIFY(!tool()->hasItem());
        QCOMPARE(script.requests().size(), 0);
        QCOMPARE(canvas()->undoStack()->index(), steps + 1);
        QCOMPARE(canvas()->undoStack()->text(steps), QStringLiteral("Add a text"));
        QCoreApplication::processEvents();
        const QImage landed = view()->grabFramebuffer();
        const QString shot = QStringLiteral("text-long-%1-%2-%3.png")
                                 .arg(count)
                                 .arg(family.isEmpty() ? QStringLiteral("usual") : family.toLower().replace(' ', '-'));
        MTestScreenshot::keep(previewed, shot.arg(QStringLiteral("previewed")));
        MTestScreenshot::keep(landed, shot.arg(QStringLiteral("landed")));
        // On the page, where a text can land, less the layer thumbnails drawn
        // over it: the text's colour where the preview showed it, and nowhere
        // else, but for its edge, drawn from the layer's pixels rather than
        // the outline (a document pixel, two of the view's here).
        const QRect page = view()->transform()->mapRect(canvas()->paper()->paintedRect()).toAlignedRect()
                               .intersected(landed.rect());
        QRegion compared(page);
        for (MControl *control : view()->controls())
            compared -= control->rect().toAlignedRect();
        const auto isText = [&colour](const QImage &image, int x, int y) {
            if (!image.rect().contains(x, y))
                return false;
            const QRgb pixel = image.pixel(x, y);
            return qAbs(qRed(pixel) - colour.red()) + qAbs(qGreen(pixel) - colour.green())
                       + qAbs(qBlue(pixel) - colour.blue()) < 60;
        };
        const auto near = [&isText](const QImage &image, int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (isText(image, x + dx, y + dy))
                        return true;
            return false;
        };
        int shown = 0;
        int astray = 0;
        // Where the text's pixels lie on the whole, landed and previewed.
        QPointF landedSum;
        QPointF previewedSum;
        int previewedCount = 0;
        for (int y = page.top(); y <= page.bottom(); ++y) {
            for (int x = page.left(); x <= page.right(); ++x) {
                if (!compared.contains(QPoint(x, y)))
                    continue;
                const bool a = isText(landed, x, y);
                const bool b = isText(previewed, x, y);
                shown += a;
                astray += (a && !near(previewed, x, y)) || (b && !near(landed, x, y));
                landedSum += a ? QPointF(x, y) : QPointF();
                previewedSum += b ? QPointF(x, y) : QPointF();
                previewedCount += b;
            }
        }
        qInfo("%d astray of %d", astray, shown);
        QVERIFY2(shown > 20000 && astray < shown / 100, qPrintable(QStringLiteral("%1 astray of %2").arg(astray).arg(shown)));
        // Nor moved as a whole: the landed pixels centre where the previewed
        // ones did, within less than half a document pixel.
        const QPointF moved = (landedSum / shown - previewedSum / previewedCount) / view()->transform()->scale();
        const QString movedText = QStringLiteral("moved by %1, %2 document pixels").arg(moved.x()).arg(moved.y());
        qInfo("%s", qPrintable(movedText));
        QVERIFY2(qAbs(moved.x()) < 0.4 && qAbs(moved.y()) < 0.4, qPrintable(movedText));
        canvas()->undoStack()->undo();
        QCOMPARE(layer(), before);
        // Once its layer and its steps are gone, so is the memory it took.
        ownLayer.dismiss();
        dropOwnLayer();
        const qint64 given = MTestMainWindow::residentBytes();
        qInfo("resident memory once the text's layer and steps are gone: %lld MB", given >> 20);
        if (givenBackIsBounded)
            QVERIFY2(given - resident < (200 << 20), qPrintable(QString::number((given - resident) >> 20)));
    }

    // A click with the text tool gives the keyboard to the text: the letters
    // typed next are the text, not tool keys (H, E, I and P are); Enter puts
    // it in the layer and Escape drops it, as on the canvas, and the canvas
    // has the tool keys again afterwards.
    void typingAfterAClickBecomesTheText()
    {
        auto *action = window->findChild<QAction *>(QStringLiteral("actionTextTool"));
        QWidget *button = window->findChild<QToolBar *>(QStringLiteral("toolsToolBar"))->widgetForAction(action);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(window->tools()->currentToolId(), int(MTool::TextTool));
        window->colors()->setColor(QColor(200, 30, 30));
        tool()->setTextHeight(100);
        tool()->setTextAngle(0);
        QVERIFY(MTestMainWindow::focusView(view()));
        click(QPointF(0, 0));
        QVERIFY(tool()->hasItem());
        QWidget *typedInto = window->focusWidget();
        QVERIFY(typedInto);
        QTest::keyClicks(typedInto, QStringLiteral("HEIP"));
        QCOMPARE(window->tools()->currentToolId(), int(MTool::TextTool));
        QCOMPARE(tool()->text(), QStringLiteral("HEIP"));
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("textEdit"))->text(), QStringLiteral("HEIP"));
        const int steps = canvas()->undoStack()->index();
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        QVERIFY(!tool()->hasItem());
        QCOMPARE(canvas()->undoStack()->index(), steps + 1);
        QCOMPARE(canvas()->undoStack()->text(steps), QStringLiteral("Add a text"));
        QVERIFY(paintedPixels(layer()) > 500);
        MTestScreenshot::keepSettled([&] { return window->screen()->grabWindow(window->winId()); },
                                     QStringLiteral("text-typed.png"));
        QTRY_COMPARE(window->focusWidget(), static_cast<QWidget *>(view()));
        // Escape while typing drops the item, as on the canvas.
        QVERIFY(MTestMainWindow::focusView(view()));
        click(QPointF(-50, 50));
        QVERIFY(tool()->hasItem());
        QTest::keyClicks(window->focusWidget(), QStringLiteral("E"));
        QCOMPARE(tool()->text(), QStringLiteral("E"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        QVERIFY(!tool()->hasItem());
        QCOMPARE(canvas()->undoStack()->index(), steps + 1);
        QCOMPARE(window->focusWidget(), static_cast<QWidget *>(view()));
        QTest::keyClick(window->focusWidget(), Qt::Key_H);
        QCOMPARE(window->tools()->currentToolId(), int(MTool::GradientTool));
        canvas()->undoStack()->undo();
    }
};

QTEST_MAIN(TestTextTool)
#include "tst_texttool.moc"
