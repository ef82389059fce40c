#include "mcanvas.h"
#include "mcolorlist.h"
#include "mimagetool.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mselection.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpixels.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineF>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {
const QSize kPage(2000, 1500);

// The tiles of a layer that hold nothing but transparency.
int transparentTiles(MCanvas *canvas, MTextureLayer *layer)
{
    canvas->makeCurrent();
    int count = 0;
    for (int i = 0; i < layer->tileCount(); ++i)
        count += layer->tile(i)->isTransparent();
    return count;
}
} // namespace

// Pictures pasted in the real window: a paste makes and saves only the tiles
// it paints, and one whose tiles cannot all be made is refused in a box,
// the layers and the history left as they were. What Delete and Cut erase
// is not saved as tiles of nothing; the paste commands are there only when
// the clipboard holds a picture.
class TestPasteEndToEnd : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MMainWindow> m_window;

    MCanvas *canvas() const { return m_window->view()->canvas(); }
    bool trigger(const char *action) const { return MTestMainWindow::trigger(m_window.get(), action); }

    // A short stroke near the page's top left corner, on a new page.
    void strokeInACorner()
    {
        QVERIFY(MTestMainWindow::newDocument(m_window.get(), kPage));
        m_window->colors()->setColor(QColor(30, 120, 200));
        const QPointF corner = canvas()->paper()->paintedRect().topLeft();
        QVERIFY(MTestMainWindow::drag(m_window->view(), corner + QPointF(60, 60), corner + QPointF(700, 90), 20));
        QCoreApplication::processEvents();
        QCOMPARE(canvas()->undoStack()->count(), 1);
    }

private slots:
    void initTestCase()
    {
        m_window = MTestMainWindow::open(QSize(400, 300), QSize(1200, 800));
        QVERIFY(m_window);
    }

    void cleanup()
    {
        MTextureTile::failTexturesAfter(-1);
        if (m_window)
            canvas()->undoStack()->setClean();
    }

    void cleanupTestCase() { m_window.reset(); }

    // A Select-all copy of a page with one stroke, pasted in a new layer:
    // the new layer's tiles are those under the stroke, in the document
    // and in its file; none is transparent.
    void pasteKeepsOnlyThePaintedTiles()
    {
        strokeInACorner();
        MTextureLayer *painted = canvas()->layers()->at(0);
        const int strokeTiles = painted->tileCount();
        QVERIFY(strokeTiles >= 1 && strokeTiles <= 4);
        QVERIFY(trigger("actionSelectAll"));
        QVERIFY(trigger("actionCopy"));
        QCOMPARE(QGuiApplication::clipboard()->image().size(), kPage);
        QVERIFY(trigger("actionResetSelection"));
        QVERIFY(trigger("actionPasteInNewLayer"));
        QCOMPARE(canvas()->layers()->count(), 2);
        QCOMPARE(canvas()->undoStack()->count(), 2);
        const QList<QImage> pixels = MTestSavedDocument::layers(canvas());
        QCOMPARE(pixels.at(1), pixels.at(0));
        QCOMPARE(canvas()->layers()->at(1)->tileCount(), strokeTiles);

        MTestFolder folder;
        const QString path = folder.filePath(QStringLiteral("pasted.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(m_window.get(), path));
        QVERIFY(m_window->openFile(path));
        QCOMPARE(canvas()->layers()->count(), 2);
        QCOMPARE(MTestSavedDocument::layers(canvas()), pixels);
        MTextureLayer *pasted = canvas()->layers()->at(1);
        QCOMPARE(pasted->tileCount(), strokeTiles);
        QCOMPARE(transparentTiles(canvas(), pasted), 0);
    }

    // Texture creation fails partway through a paste, as on a full graphics
    // memory: the painter is told in a box, the tiles that landed are taken
    // back, no step is left, and the document saves as it was.
    void pasteThatCannotMakeItsTilesIsRefused_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("step");
        QTest::newRow("paste in new layer") << QByteArray("actionPasteInNewLayer") << "Paste an image";
        QTest::newRow("fill the selection") << QByteArray("actionFillSelection") << "Fill path";
    }

    void pasteThatCannotMakeItsTilesIsRefused()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, step);
        strokeInACorner();
        QImage picture(kPage, QImage::Format_ARGB32);
        picture.fill(QColor(200, 40, 40));
        QGuiApplication::clipboard()->setImage(picture);
        QVERIFY(trigger("actionSelectAll"));
        const QList<QImage> before = MTestSavedDocument::layers(canvas());
        const int steps = canvas()->undoStack()->count();
        const int tiles = canvas()->layers()->at(0)->tileCount();

        MTestDialogScript script;
        // A few tiles land before one cannot be made.
        MTextureTile::failTexturesAfter(3);
        QVERIFY(trigger(command.constData()));
        MTextureTile::failTexturesAfter(-1);
        QTRY_COMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest told = script.requests().first();
        QCOMPARE(told.icon, QMessageBox::Warning);
        QCOMPARE(told.title, step);
        QVERIFY2(told.text.startsWith(QStringLiteral("\"%1\" was not done").arg(step)), qPrintable(told.text));
        QVERIFY2(told.text.endsWith(QStringLiteral("The layer is left as it was.")), qPrintable(told.text));
        MTestScreenshot::keep(m_window->grab(), QStringLiteral("paste-refused-%1.png").arg(QString::fromLatin1(command)));

        QCOMPARE(canvas()->undoStack()->count(), steps);
        QCOMPARE(canvas()->undoStack()->index(), steps);
        QCOMPARE(canvas()->layers()->count(), before.size());
        QCOMPARE(MTestSavedDocument::layers(canvas()), before);
        // What was made for the paste and taken back is not written.
        MTestFolder folder;
        const QString path = folder.filePath(QStringLiteral("refused.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(m_window.get(), path));
        QVERIFY(m_window->openFile(path));
        QCOMPARE(MTestSavedDocument::layers(canvas()), before);
        QCOMPARE(canvas()->layers()->at(0)->tileCount(), tiles);
    }

    // A stroke erased by the Delete key or by Select all and Cut: the saved
    // file holds no tile of the layer, also once the erase is undone and
    // redone.
    void anEraseSavesNoEmptyTile_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("Delete") << false;
        QTest::newRow("Select all, Cut") << true;
    }

    void anEraseSavesNoEmptyTile()
    {
        QFETCH(bool, cut);
        strokeInACorner();
        QVERIFY(canvas()->layers()->at(0)->tileCount() > 0);
        if (cut) {
            QVERIFY(trigger("actionSelectAll"));
            QVERIFY(trigger("actionCut"));
            QVERIFY(trigger("actionResetSelection"));
        } else {
            QVERIFY(MTestMainWindow::focusView(m_window->view()));
            QTest::keyClick(m_window->view(), Qt::Key_Delete);
        }
        QCOMPARE(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 0)), 0);

        // Saved once erased, then once more after the erase was undone and redone.
        MTestFolder folder;
        const QStringList paths = {folder.filePath(QStringLiteral("erased.kxd")),
                                   folder.filePath(QStringLiteral("erased, undone and redone.kxd"))};
        QVERIFY(MTestSavedDocument::saveAs(m_window.get(), paths.at(0)));
        MUndoStack *history = canvas()->undoStack();
        int erase = history->index() - 1;
        while (erase > 0 && history->text(erase) != QLatin1String(cut ? "Cut" : "Clear"))
            --erase;
        while (history->index() > erase)
            QVERIFY(trigger("actionUndo"));
        QVERIFY(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 0)) > 0);
        while (history->canRedo())
            QVERIFY(trigger("actionRedo"));
        QCOMPARE(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 0)), 0);
        QVERIFY(MTestSavedDocument::saveAs(m_window.get(), paths.at(1)));
        for (const QString &path : paths) {
            QVERIFY(m_window->openFile(path));
            const int tiles = canvas()->layers()->at(0)->tileCount();
            QVERIFY2(tiles == 0, qPrintable(QStringLiteral("%1 tiles in \"%2\"").arg(tiles).arg(QFileInfo(path).fileName())));
        }
    }

    // Part of a stroke selected, Ctrl+X, Ctrl+V and Return, "Clip to
    // selection" on as it starts: what was cut lands back where it was cut
    // from, and the paste is a step. Pasted again and dragged off the
    // selection, Return lands nothing, leaves no step, and says why.
    void cutThenPasteLandsWhatWasCut()
    {
        strokeInACorner();
        MWidget *view = m_window->view();
        const QPointF corner = canvas()->paper()->paintedRect().topLeft();
        const QImage painted = MTestMainWindow::layerPixels(canvas(), 0);
        QVERIFY(trigger("actionSelectionTool"));
        QVERIFY(MTestMainWindow::drag(view, corner + QPointF(200, 30), corner + QPointF(420, 130), 10));
        QVERIFY(canvas()->selection()->hasSelection());
        QVERIFY(MTestMainWindow::focusView(view));
        QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
        const int cutPixels = MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 0));
        QVERIFY2(cutPixels < MTestMainWindow::paintedPixels(painted) - 1000, qPrintable(QString::number(cutPixels)));
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());

        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_window->tools()->currentToolId(), int(MTool::ImageTool));
        auto *image = m_window->tools()->tool<MImageTool>(MTool::ImageTool);
        QVERIFY(image->clipToSelection());
        MTestScreenshot::keep(view->grabFramebuffer(), QStringLiteral("cut-paste-placed.png"));
        QTest::keyClick(view, Qt::Key_Return);
        const QImage pasted = MTestMainWindow::layerPixels(canvas(), 0);
        int differing = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                differing += !MTestPixels::near(pasted.pixel(x, y), painted.pixel(x, y), 2);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
        MUndoStack *history = canvas()->undoStack();
        QCOMPARE(history->count(), 3);
        QCOMPARE(history->text(1), QStringLiteral("Cut"));
        QCOMPARE(history->text(2), QStringLiteral("Paste an image"));

        // Off the selection, the clip keeps nothing of it.
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(image->isPlaced());
        const QPointF from = image->imagePoint();
        QVERIFY(MTestMainWindow::drag(view, from, from + QPointF(500, 400), 10));
        QVERIFY(QLineF(image->imagePoint(), from).length() > 300);
        QVERIFY(MTestMainWindow::focusView(view));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(history->count(), 3);
        QVERIFY(MTestMainWindow::layerPixels(canvas(), 0) == pasted);
        QVERIFY2(view->text().contains(QLatin1String("Nothing was pasted")), qPrintable(view->text()));
        MTestScreenshot::keep(m_window->grab(), QStringLiteral("cut-paste-outside-told.png"));
        QVERIFY(trigger("actionResetSelection"));
    }

    // Paste and Paste in new layer, in the Edit menu as the painter opens
    // it, are there only when the clipboard holds a picture.
    void pasteCommandsNeedAPicture_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("text") << "text";
        QTest::newRow("picture") << "picture";
    }

    void pasteCommandsNeedAPicture()
    {
        QFETCH(QString, content);
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (content == QLatin1String("picture")) {
            QImage picture(40, 30, QImage::Format_ARGB32);
            picture.fill(QColor(200, 40, 40));
            clipboard->setImage(picture);
        } else if (content == QLatin1String("text")) {
            clipboard->setText(QStringLiteral("no picture"));
        } else {
            clipboard->clear();
        }
        QTRY_COMPARE(clipboard->mimeData() && clipboard->mimeData()->hasImage(), content == QLatin1String("picture"));
        auto *menu = m_window->findChild<QMenu *>(QStringLiteral("menuEdit"));
        QVERIFY(menu);
        menu->popup(m_window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        MTestScreenshot::keep(menu->grab(), QStringLiteral("edit-menu-%1.png").arg(content));
        const bool picture = content == QLatin1String("picture");
        const QStringList commands = {QStringLiteral("actionPaste"), QStringLiteral("actionPasteInNewLayer")};
        for (const QString &name : commands) {
            auto *command = m_window->findChild<QAction *>(name);
            QVERIFY(command && menu->actions().contains(command));
            QVERIFY2(command->isEnabled() == picture, qPrintable(QStringLiteral("%1 %2 with %3 on the clipboard")
                                                                     .arg(name, command->isEnabled()
                                                                                    ? QStringLiteral("enabled")
                                                                                    : QStringLiteral("greyed"),
                                                                          content)));
        }
        menu->hide();
    }
};

QTEST_MAIN(TestPasteEndToEnd)
#include "tst_pasteendtoend.moc"
