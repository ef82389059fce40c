#include "mcanvas.h"
#include "mcolorlist.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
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
// the layers and the history left as they were.
class TestPasteEndToEnd : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MMainWindow> m_window;

    MCanvas *canvas() const { return m_window->view()->canvas(); }
    bool trigger(const char *action) const
    {
        QAction *command = m_window->findChild<QAction *>(QLatin1String(action));
        if (!command || !command->isEnabled())
            return false;
        command->trigger();
        return true;
    }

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
};

QTEST_MAIN(TestPasteEndToEnd)
#include "tst_pasteendtoend.moc"
