// What the painter sees is what the document gets, in the real window: the
// Edit menu's auto-extension mark shows the document's state however it came
// (a click, undo, redo, an opened file, New) and a click sets the other one;
// a stroke, a fill or a paste that changes no pixel is no step, leaves the
// title and the saved file as they were, and the tiles a change left as they
// were are not saved; the paper dialog makes the size its boxes show, keeps
// the painter's lock, and resizes there and back never move the paper.

#include "mcanvas.h"
#include "mcolorlist.h"
#include "mimagetool.h"
#include "mlayer.h"
#include "mlayeredits.h"
#include "mpaper.h"
#include "mselection.h"
#include "mmainwindow.h"
#include "mtestcanvas.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLineF>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {
constexpr int W = 1600;
constexpr int H = 1200;
const QColor ink(30, 180, 40);
// The rectangle selected before the strokes, in document coordinates, and
// points outside it on the paint (a stroke from corner to corner) and where
// the layer holds nothing, and one inside it where it holds nothing.
const QRectF kSelected(-700, -500, 500, 400);
const QPointF kOnPaint(450, -300);
const QPointF kOnNothing(500, 300);
const QPointF kInside(-600, -200);

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage picture()
{
    QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 40, 90));
    return image;
}
} // namespace

class TestStepsAsShownEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;
    MTestFolder m_folder;

    MMainWindow *window() const { return m_painting.window(); }
    MWidget *view() const { return m_painting.view(); }
    MCanvas *canvas() const { return m_painting.canvas(); }
    MUndoStack *history() const { return canvas()->undoStack(); }
    QAction *autoExtension() const { return window()->findChild<QAction *>(QStringLiteral("actionPaper_auto_extension")); }

    // The document's auto extension and the menu's mark, as "document/mark".
    QString extension() const
    {
        return QStringLiteral("%1/%2").arg(canvas()->paper()->autoExtent() ? "on" : "off",
                                           autoExtension()->isChecked() ? "on" : "off");
    }

    // Edit > Paper auto extension, clicked in the menu.
    bool clickAutoExtension() { return MTestMainWindow::chooseCommand(window(), "menuEdit", "actionPaper_auto_extension"); }

    // A key of the window, sent to the view as the painter presses it.
    void key(const char *actionName)
    {
        QAction *action = window()->findChild<QAction *>(QLatin1String(actionName));
        QVERIFY(action && !action->shortcut().isEmpty());
        QVERIFY(MTestMainWindow::focusView(view()));
        const int pressed = action->shortcut()[0];
        QTest::keyClick(view(), Qt::Key(pressed & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(pressed & Qt::KeyboardModifierMask));
    }

    // The auto extension a saved file opens with.
    bool savedExtension(const QString &name)
    {
        const QString path = m_folder.filePath(name);
        if (!MTestSavedDocument::saveAs(window(), path))
            return false;
        return window()->openFile(path) && canvas()->paper()->autoExtent();
    }

    // Edit > Change paper, the boxes typed in as the painter types (the lock
    // set first), then Ok clicked: what the boxes showed at the click.
    QSize typeInPaperDialog(bool lock, const QSize &typed)
    {
        QSize shown;
        MTestModalDriver::onNextDialog("DPaper", [&shown, lock, typed](QDialog *dialog) {
            auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("cbLock"));
            if (box->isChecked() != lock)
                MTestModalDriver::click(box);
            for (const auto &[name, value] : {std::make_pair("widthSpinBox", typed.width()),
                                              std::make_pair("heightSpinBox", typed.height())}) {
                auto *field = dialog->findChild<QSpinBox *>(QLatin1String(name));
                field->setFocus();
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, QString::number(value));
            }
            auto *width = dialog->findChild<QSpinBox *>(QStringLiteral("widthSpinBox"));
            auto *height = dialog->findChild<QSpinBox *>(QStringLiteral("heightSpinBox"));
            shown = QSize(width->text().toInt(), height->text().toInt());
            MTestScreenshot::keep(dialog->grab(), QStringLiteral("paper %1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        window()->findChild<QAction *>(QStringLiteral("actionChangePaper"))->trigger();
        return shown;
    }

    void mouse(QEvent::Type type, const QPointF &doc, Qt::MouseButtons buttons)
    {
        MTestMainWindow::mouse(view(), type, view()->transform()->map(doc), Qt::LeftButton, buttons);
    }

    void stroke(const QPointF &from, const QPointF &to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 40; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * (i / 40.0), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QTRY_VERIFY(!canvas()->strokeInProgress());
    }

    // The action as the painter takes it, in red, from one point (to another
    // for a stroke); false when it could not be taken.
    bool perform(const QString &action, const QPointF &from, const QPointF &to)
    {
        window()->colors()->setColor(Qt::red);
        if (action.startsWith(QLatin1String("stroke"))) {
            m_painting.paintWith(12.0, 1.0, Qt::red);
            stroke(from, to);
            return !canvas()->strokeInProgress();
        }
        if (action == QLatin1String("bucket")) {
            if (!MTestMainWindow::chooseTool(window(), "actionFillTool", MTool::FillTool))
                return false;
            MTestMainWindow::click(view(), from);
            return true;
        }
        if (action == QLatin1String("paste")) {
            // It comes in the middle, is dragged there, then Return keeps it
            // inside the selection.
            QApplication::clipboard()->setImage(picture());
            if (!QTest::qWaitFor([this] { return window()->findChild<QAction *>(QStringLiteral("actionPaste"))->isEnabled(); })
                || !MTestMainWindow::trigger(window(), "actionPaste")
                || window()->tools()->currentToolId() != MTool::ImageTool)
                return false;
            auto *image = window()->tools()->tool<MImageTool>(MTool::ImageTool);
            if (!MTestMainWindow::dragAndHold(view(), image->imagePoint(), from)
                || QLineF(image->imagePoint(), from).length() > 4 || !MTestMainWindow::focusView(view()))
                return false;
            QTest::keyClick(view(), Qt::Key_Return);
            return true;
        }
        if (action == QLatin1String("clear")) {
            if (!MTestMainWindow::focusView(view()))
                return false;
            QTest::keyClick(view(), Qt::Key_Delete);
            return true;
        }
        return false;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_painting.prepare(QSize(W, H)));
        QVERIFY(m_painting.show(QSize(1000, 700)));
        m_painting.paintWith(12.0, 1.0, ink);
    }

    void cleanupTestCase() { m_painting.close(); }

    // Clicked on, then undone: the mark goes with the document, and the next
    // click turns it on again, as the saved file shows.
    void autoExtensionMarkThroughUndo()
    {
        QVERIFY(MTestMainWindow::newDocument(window(), QSize(W, H)));
        canvas()->paper()->setAutoExtent(false);
        QCOMPARE(extension(), QStringLiteral("off/off"));
        QVERIFY(clickAutoExtension());
        QCOMPARE(extension(), QStringLiteral("on/on"));
        key("actionUndo");
        QCOMPARE(extension(), QStringLiteral("off/off"));
        key("actionRedo");
        QCOMPARE(extension(), QStringLiteral("on/on"));
        key("actionUndo");
        QVERIFY(clickAutoExtension());
        QCOMPARE(extension(), QStringLiteral("on/on"));
        QCOMPARE(history()->count(), 1);
        QVERIFY(savedExtension(QStringLiteral("undone and clicked.kxd")));
        QCOMPARE(extension(), QStringLiteral("on/on"));
    }

    // A file saved with it on opens with the mark on; a click turns it off
    // and unticks it; New shows its own.
    void autoExtensionMarkThroughOpenAndNew()
    {
        QVERIFY(MTestMainWindow::newDocument(window(), QSize(W, H)));
        canvas()->paper()->setAutoExtent(false);
        QVERIFY(clickAutoExtension());
        const QString path = m_folder.filePath(QStringLiteral("extending.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), path));
        QVERIFY(MTestMainWindow::newDocument(window(), QSize(W, H)));
        canvas()->paper()->setAutoExtent(false);
        QCOMPARE(extension(), QStringLiteral("off/off"));

        QVERIFY(window()->openFile(path));
        QCOMPARE(extension(), QStringLiteral("on/on"));
        MTestScreenshot::keep(window()->grab(), QStringLiteral("auto extension opened.png"));
        QVERIFY(clickAutoExtension());
        QCOMPARE(extension(), QStringLiteral("off/off"));
        key("actionUndo");
        QCOMPARE(extension(), QStringLiteral("on/on"));

        QVERIFY(MTestMainWindow::newDocument(window(), QSize(W, H)));
        QCOMPARE(autoExtension()->isChecked(), canvas()->paper()->autoExtent());
    }

    // A stroke, a bucket click, a paste or a clear that changes no pixel
    // (wholly outside the selection, or where the layer below masks every
    // pixel) is no step: the title and the saved file as they were, no tile
    // kept for it. One inside the selection, or across its edge, is a step
    // that changed only what lies inside.
    void changeOfNoPixelIsNoStep_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("step");
        const QPointF none;
        QTest::newRow("stroke wholly outside") << "stroke" << QPointF(-100, -550) << QPointF(700, 550) << false;
        QTest::newRow("stroke outside, over painted tiles") << "stroke" << QPointF(-750, 100) << QPointF(100, -50) << false;
        QTest::newRow("stroke across the edge") << "stroke" << QPointF(-450, -300) << QPointF(700, 500) << true;
        QTest::newRow("stroke inside, the mask below clear")
            << "stroke on a masked layer" << QPointF(-500, -350) << QPointF(-250, -150) << false;
        QTest::newRow("bucket outside, on the paint") << "bucket" << kOnPaint << none << false;
        QTest::newRow("bucket outside, on nothing") << "bucket" << kOnNothing << none << false;
        QTest::newRow("bucket inside") << "bucket" << kInside << none << true;
        QTest::newRow("paste outside, on the paint") << "paste" << kOnPaint << none << false;
        QTest::newRow("paste outside, on nothing") << "paste" << kOnNothing << none << false;
        QTest::newRow("paste inside") << "paste" << kInside << none << true;
        QTest::newRow("clear, the paint outside") << "clear" << none << none << false;
    }

    void changeOfNoPixelIsNoStep()
    {
        QFETCH(QString, action);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, step);
        QVERIFY(MTestMainWindow::newDocument(window(), QSize(W, H)));
        m_painting.paintWith(12.0, 1.0, ink);
        stroke(QPointF(-750, 500), QPointF(750, -500));
        QVERIFY(MTestMainWindow::chooseTool(window(), "actionSelectionTool", MTool::SelectionTool));
        QVERIFY(MTestMainWindow::dragAndHold(view(), kSelected.topLeft(), kSelected.bottomRight()));
        const QRectF bounds = canvas()->selection()->path().boundingRect();
        QVERIFY2(qAbs(bounds.left() - kSelected.left()) < 4 && qAbs(bounds.bottom() - kSelected.bottom()) < 4,
                 qPrintable(QStringLiteral("%1, %2 %3 x %4").arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height())));
        if (action.endsWith(QLatin1String("masked layer"))) {
            // The paint's layer masks a new one over it: strokes there keep
            // to its pixels.
            const int below = canvas()->layers()->currentRow();
            canvas()->layerEdits()->updateLayerProperties(below, {{"mask", int(MLayer::NoMask)}},
                                                          {{"mask", int(MLayer::AlphaMask)}});
            QVERIFY(MTestMainWindow::trigger(window(), "actionNewLayer"));
            QCOMPARE(canvas()->layers()->currentRow(), below + 1);
        }
        const QString path = m_folder.filePath(QStringLiteral("unchanged.kxd"));
        QFile::remove(path);
        QVERIFY(MTestSavedDocument::saveAs(window(), path));
        const QByteArray saved = bytesOf(path);
        QVERIFY(!saved.isEmpty());
        const int steps = history()->count();
        const QString title = window()->windowTitle();
        const QImage before = MTestMainWindow::layerPixels(canvas());

        QVERIFY2(perform(action, from, to), "the action could not be taken");
        MTestScreenshot::keep(window()->grab(), QStringLiteral("no pixel %1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        QCOMPARE(history()->count(), steps + (step ? 1 : 0));
        QCOMPARE(canvas()->isModified(), step);
        const QImage after = MTestMainWindow::layerPixels(canvas());
        QCOMPARE(after.size(), before.size());
        int changedOutside = 0;
        int changedInside = 0;
        // A pixel's edge of room: the selection's edge is smoothed.
        const QRect inside = bounds.toAlignedRect().translated(W / 2, H / 2).adjusted(-1, -1, 1, 1);
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                (inside.contains(x, y) ? changedInside : changedOutside) += after.pixel(x, y) != before.pixel(x, y);
        QCOMPARE(changedOutside, 0);
        QCOMPARE(changedInside > 0, step);
        if (!step) {
            QCOMPARE(window()->windowTitle(), title);
            key("actionFileSave");
            QVERIFY(bytesOf(path) == saved);
        }
        // No tile of it kept outside: none of the layers saved holds one
        // with nothing in it.
        const QString kept = m_folder.filePath(QStringLiteral("kept.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), kept));
        QVERIFY(window()->openFile(kept));
        QCOMPARE(MTestCanvas::transparentTiles(canvas()), QStringList());
    }

    // Ok makes the size the boxes show as it is clicked, typed in with the
    // lock on or off: Select all and Copy give exactly that many pixels.
    void paperMakesWhatItsBoxesShow_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QSize>("typed");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("401 x 401, unlocked") << false << QSize(401, 401) << QSize(401, 401);
        QTest::newRow("999 x 333, unlocked") << false << QSize(999, 333) << QSize(999, 333);
        // The lock fills the other box as each is typed: the height typed last.
        QTest::newRow("401 x 401, locked") << true << QSize(401, 401) << QSize(535, 401);
        QTest::newRow("999 x 333, locked") << true << QSize(999, 333) << QSize(444, 333);
    }

    void paperMakesWhatItsBoxesShow()
    {
        QFETCH(bool, lock);
        QFETCH(QSize, typed);
        QFETCH(QSize, shown);
        QVERIFY(MTestMainWindow::newDocument(window(), QSize(2000, 1500)));
        QCOMPARE(typeInPaperDialog(lock, typed), shown);
        QCOMPARE(canvas()->paper()->paintedRect().size(), QSizeF(shown));
        canvas()->layerEdits()->fill(ink);
        QApplication::clipboard()->clear();
        QVERIFY(MTestMainWindow::trigger(window(), "actionSelectAll"));
        QVERIFY(MTestMainWindow::trigger(window(), "actionCopy"));
        QTRY_COMPARE(QApplication::clipboard()->image().size(), shown);
    }

    // The lock is what the painter left it at, from one opening to the next.
    void paperLockKept()
    {
        for (const bool lock : {false, true, false}) {
            typeInPaperDialog(lock, QSize(600, 500));
            bool locked = !lock;
            MTestModalDriver::onNextDialog("DPaper", [&locked](QDialog *dialog) {
                locked = dialog->findChild<QCheckBox *>(QStringLiteral("cbLock"))->isChecked();
                dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            });
            window()->findChild<QAction *>(QStringLiteral("actionChangePaper"))->trigger();
            QCOMPARE(locked, lock);
        }
    }

    // Ten resizes there and back, odd and even: the paper's corner ends
    // where it began, the odd sizes' corner where the first one put it.
    void resizesThereAndBackKeepThePaper_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("2000 x 1500 and 401 x 401") << QSize(2000, 1500) << QSize(401, 401);
        QTest::newRow("1000 x 1000 and 999 x 333") << QSize(1000, 1000) << QSize(999, 333);
        QTest::newRow("401 x 401 and 1 x 1") << QSize(401, 401) << QSize(1, 1);
    }

    void resizesThereAndBackKeepThePaper()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QVERIFY(MTestMainWindow::newDocument(window(), from));
        const QPointF corner = canvas()->paper()->paintedRect().topLeft();
        QPointF there;
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(typeInPaperDialog(false, to), to);
            const QRectF painted = canvas()->paper()->paintedRect();
            QCOMPARE(painted.size(), QSizeF(to));
            if (i == 0)
                there = painted.topLeft();
            QCOMPARE(painted.topLeft(), there);
            QCOMPARE(typeInPaperDialog(false, from), from);
            QCOMPARE(canvas()->paper()->paintedRect().size(), QSizeF(from));
            QCOMPARE(canvas()->paper()->paintedRect().topLeft(), corner);
        }
    }
};

QTEST_MAIN(TestStepsAsShownEndToEnd)
#include "tst_stepsasshownendtoend.moc"
