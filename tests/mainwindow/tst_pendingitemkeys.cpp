// The keys that place or drop an item the text or the image tool holds, in
// the real window: they are the tool's wherever the keyboard is, in the view
// or in the tool's own field, before the menu command of the same key
// (Layers > Lock/Unlock layer on Control+Return); with no item the menu's
// key works as ever.

#include "mcanvas.h"
#include "mimagetool.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestscreenshot.h"
#include "mtexttool.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {
// Where the keyboard is when the key is pressed, and which tool holds the item: the text tool with
// the keyboard in its own field or in the view, or the image tool with the keyboard in the view.
enum Place { TextField, TextView, ImageView };
const QPointF kAt(0, 0);

// The image tool's item: 60 by 40 opaque pixels, 2400 in all, well above the 200 painted pixels
// that keys() counts as landed.
QImage square()
{
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(qRgb(200, 0, 0));
    return image;
}
} // namespace

// One window serves every row; cleanup() brings it back to a blank, unlocked layer with no item
// held, so each row starts from the same state.
class TestPendingItemKeys : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    MUndoStack *undo() const { return canvas()->undoStack(); }
    MTextTool *text() const { return window->tools()->tool<MTextTool>(MTool::TextTool); }
    MImageTool *image() const { return window->tools()->tool<MImageTool>(MTool::ImageTool); }
    QLineEdit *textField() const { return window->findChild<QLineEdit *>(QStringLiteral("textEdit")); }
    MTextureLayer *layer() const { return canvas()->layers()->current(); }
    // Read before and after the key, so that a kept copy can be checked to have moved by 10 pixels
    // right and down.
    QPointF itemPoint(Place place) const { return place == ImageView ? image()->imagePoint() : text()->textPoint(); }
    bool holds(Place place) const { return place == ImageView ? image()->hasItem() : text()->hasItem(); }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(600, 400), QSize(1600, 1000));
        QVERIFY(window);
    }

    void cleanupTestCase() { window.reset(); }

    // Back to an unlocked, blank layer with no item held.
    void cleanup()
    {
        if (!window)
            return;
        // A row that ends locked is unlocked first, so the next row's check of an unlocked layer
        // holds.
        if (layer() && layer()->locked())
            layer()->setLocked(false);
        // TextField is not in the loop, because holds() asks the text tool for both TextField and
        // TextView. The view gets the keyboard first so Escape reaches the tool and drops the
        // item.
        for (Place place : {TextView, ImageView}) {
            if (holds(place)) {
                QVERIFY(MTestMainWindow::focusView(view()));
                QTest::keyClick(view(), Qt::Key_Escape);
            }
        }
        // Undoing every step takes back landed pixels and the lock step, so the next row sees a
        // blank layer.
        while (undo()->canUndo())
            undo()->undo();
    }

    void keys_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // What comes of the press: pixels landed, undo steps added (locking
        // the layer is one), the layer locked, an item still held (the copy
        // kept 10 pixels right and down).
        QTest::addColumn<bool>("lands");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("kept");
        // Each place gets five rows, fifteen in all: with an item held, Return lands it,
        // Ctrl+Return lands it and keeps a copy, and Escape drops it. With no item, Return does
        // nothing, and Ctrl+Return runs the menu's lock, which is one step.
        const struct {
            Place place;
            const char *name;
        } places[] = {{TextField, "text, keyboard in the text field"},
                      {TextView, "text, keyboard in the view"},
                      {ImageView, "image, keyboard in the view"}};
        for (const auto &p : places) {
            QTest::addRow("%s, item held, Return", p.name)
                << int(p.place) << true << int(Qt::Key_Return) << int(Qt::NoModifier) << true << 1 << false << false;
            QTest::addRow("%s, item held, Ctrl+Return", p.name)
                << int(p.place) << true << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << 1 << false
                << true;
            QTest::addRow("%s, item held, Escape", p.name)
                << int(p.place) << true << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << 0 << false << false;
            QTest::addRow("%s, no item, Return", p.name)
                << int(p.place) << false << int(Qt::Key_Return) << int(Qt::NoModifier) << false << 0 << false << false;
            QTest::addRow("%s, no item, Ctrl+Return", p.name)
                << int(p.place) << false << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << 1 << true
                << false;
        }
    }

    void keys()
    {
        QFETCH(int, place);
        QFETCH(bool, held);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, lands);
        QFETCH(int, steps);
        QFETCH(bool, locked);
        QFETCH(bool, kept);
        const Place where = Place(place);
        if (where == ImageView)
            QVERIFY(MTestMainWindow::chooseTool(window.get(), "actionImageTool", MTool::ImageTool));
        else
            QVERIFY(MTestMainWindow::chooseTool(window.get(), "actionTextTool", MTool::TextTool));
        QVERIFY(!layer()->locked());
        QCOMPARE(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())), 0);

        // The widget that takes the key press: the text field for TextField rows, the view
        // otherwise.
        QWidget *keyboard = where == TextField ? static_cast<QWidget *>(textField()) : view();
        // The view is focused even for TextField rows, since the text item is placed by a click in
        // the view.
        QVERIFY(MTestMainWindow::focusView(view()));
        if (held) {
            if (where == ImageView) {
                image()->loadFromImage(square());
            } else {
                text()->setTextHeight(80);
                text()->setTextAngle(0);
                // A click on the canvas places the item and gives the text field the keyboard.
                QVERIFY(MTestMainWindow::dragAndHold(view(), kAt, kAt));
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(textField()));
                QTest::keyClicks(textField(), QStringLiteral("Hi"));
                QCOMPARE(text()->text(), QStringLiteral("Hi"));
                // Typing leaves the keyboard in the text field, so TextView rows move it back to
                // the view.
                if (where == TextView)
                    QVERIFY(MTestMainWindow::focusView(view()));
            }
            QVERIFY(holds(where));
        } else if (where == TextField) {
            // With no item, nothing has moved the keyboard to the field, so it is put there by
            // hand.
            textField()->setFocus(Qt::MouseFocusReason);
        }
        // Waits for focus to settle on the widget that will take the key, so the press reaches the
        // right handler.
        QTRY_COMPARE(QApplication::focusWidget(), keyboard);
        const QPointF before = itemPoint(where);
        const int index = undo()->index();

        QTest::keyClick(keyboard, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        const int painted = MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas()));
        MTestScreenshot::keepSettled([&] { return window->screen()->grabWindow(window->winId()); },
                                     QStringLiteral("pending-keys-%1.png").arg(QTest::currentDataTag()));
        // An item that is held but not landed leaves the layer blank, so more than 200 painted
        // pixels means the press landed it.
        QVERIFY2((painted > 200) == lands, qPrintable(QStringLiteral("%1 pixels painted").arg(painted)));
        // Counted from the history index rather than its count, so a step that was undone is not
        // counted.
        QCOMPARE(undo()->index() - index, steps);
        QCOMPARE(layer()->locked(), locked);
        QCOMPARE(holds(where), kept);
        if (kept)
            QCOMPARE(itemPoint(where), before + QPointF(10, 10));
    }
};

QTEST_MAIN(TestPendingItemKeys)
#include "tst_pendingitemkeys.moc"
