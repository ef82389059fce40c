// Every tool with a drag, its drag cut short while the button is held (a
// save, the right button, another tool's key, Tab taking the focus away, a
// handed file): the tool ends the drag its own way, as its release would. An
// item is placed as one step, a selection or a guide keeps what the drag made
// so far, and nothing else happens: no key the painter did not press reaches
// the tool (to the magic wand Return means filling its selection).
// The rest of the drag and its release make nothing more, and the file saved
// holds what the drag made and nothing else.

#include "mcanvas.h"
#include "mfillselectiontool.h"
#include "mimagetool.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mselection.h"
#include "mselectiontool.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtestunexpecteddialogs.h"
#include "mtexttool.h"
#include "mtexturelayer.h"
#include "mtool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QMetaEnum>
#include <QTest>

#include <memory>

namespace {
constexpr int W = 400;
constexpr int H = 300;
const QColor ink(200, 30, 40);
// The brush stroke on Top before the drag, along its upper edge.
const QPointF aFrom(-150, -110), aTo(150, -110);
// The drag, as offsets from where it starts: bent (a lasso of it holds an
// area) and held at its third point when it is cut short; the rest of it
// goes far to the right, where nothing may land.
const QVector<QPointF> madeWay{{0, 0}, {40, 60}, {90, 20}};
const QPointF restOfTheWay(280, -20);
// The drag starts here unless at a guide's handle.
const QPointF start(-150, 0);

enum Makes { Item, Selection, Nothing };

struct Case
{
    const char *name;
    MTool::ToolId tool;
    int shape; // a selection tool's shape, -1 for other tools
    Makes makes;
    const char *step; // the item's step
};

const Case cases[] = {
    {"wand", MTool::FillSelectionTool, -1, Selection, nullptr},
    {"rectangle selection", MTool::SelectionTool, MSelectionTool::RectangleSelection, Selection, nullptr},
    {"ellipse selection", MTool::SelectionTool, MSelectionTool::EllipseSelection, Selection, nullptr},
    {"polygon selection", MTool::SelectionTool, MSelectionTool::PolygonSelection, Nothing, nullptr},
    {"curve selection", MTool::SelectionTool, MSelectionTool::CurveSelection, Nothing, nullptr},
    {"star selection", MTool::SelectionTool, MSelectionTool::StarSelection, Selection, nullptr},
    {"rounded star selection", MTool::SelectionTool, MSelectionTool::RoundedStarSelection, Selection, nullptr},
    {"lasso", MTool::SelectionTool, MSelectionTool::FreeSelection, Selection, nullptr},
    {"line", MTool::LineTool, -1, Item, "Brush stroke"},
    {"shape", MTool::ShapeTool, -1, Item, "Add a shape"},
    {"gradient", MTool::GradientTool, -1, Item, "Rasterize gradient"},
    {"text", MTool::TextTool, -1, Item, nullptr},
    {"image", MTool::ImageTool, -1, Item, nullptr},
    {"perspective", MTool::PerspectiveTool, -1, Nothing, nullptr},
    {"ruler", MTool::RullerTool, -1, Nothing, nullptr},
    {"symmetry", MTool::SymmetryTool, -1, Nothing, nullptr},
};

// What cuts every tool's drag short: a command. Another button, another
// tool's key and the focus going away end it the same way, tried on a tool
// of each kind; a handed file, which replaces a document left unchanged, on
// the tools that place an item.
QStringList enders(const Case &c)
{
    QStringList all{QStringLiteral("Ctrl+S")};
    if (c.tool == MTool::FillSelectionTool || c.shape == MSelectionTool::RectangleSelection
        || c.tool == MTool::LineTool || c.tool == MTool::ShapeTool || c.tool == MTool::RullerTool)
        all << QStringLiteral("right press") << QStringLiteral("tool key") << QStringLiteral("Tab");
    if (c.tool == MTool::LineTool || c.tool == MTool::ShapeTool)
        all << QStringLiteral("handed file");
    return all;
}

bool isGuide(MTool::ToolId tool)
{
    return tool == MTool::PerspectiveTool || tool == MTool::RullerTool || tool == MTool::SymmetryTool;
}
} // namespace

class TestCutDragEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MTestPaintingWindow> m_painting;
    std::unique_ptr<MTestFolder> m_folder;

    MMainWindow *window() const { return m_painting->window(); }
    MWidget *view() const { return m_painting->view(); }
    MCanvas *canvas() const { return m_painting->canvas(); }
    MUndoStack *history() const { return canvas()->undoStack(); }
    QImage top() const { return MTestMainWindow::layerPixels(canvas(), 1); }

    bool chooseTool(MTool::ToolId id)
    {
        const QByteArray key = QMetaEnum::fromType<MTool::ToolId>().valueToKey(id);
        return MTestMainWindow::chooseTool(window(), QByteArray("action" + key).constData(), id);
    }

    // Layers "Bottom" and "Top", a brush stroke on Top, saved under a name.
    void strokeOnTop()
    {
        QVERIFY(canvas()->makeCurrent());
        QVERIFY(canvas()->layerEdits()->appendLayer());
        canvas()->layers()->at(0)->setName(QStringLiteral("Bottom"));
        canvas()->layers()->at(1)->setName(QStringLiteral("Top"));
        canvas()->layers()->setCurrentRow(1);
        history()->clear();
        QVERIFY(MTestMainWindow::drag(view(), aFrom, aTo));
        QCOMPARE(history()->count(), 1);
        QVERIFY(MTestSavedDocument::saveAs(window(), m_folder->filePath(QStringLiteral("before.kxd"))));
        QVERIFY(!canvas()->isModified());
    }

    // The tool in hand, ready to be dragged: where its drag starts.
    QPointF prepareTool(const Case &c)
    {
        MTools *tools = window()->tools();
        // A guide is shown over the tool in hand and takes a press on its
        // handles.
        if (isGuide(c.tool)) {
            tools->activate(c.tool, true);
            return tools->tool(c.tool)->point(0);
        }
        [&] { QVERIFY(chooseTool(c.tool)); }();
        if (c.shape >= 0)
            tools->tool<MSelectionTool>(MTool::SelectionTool)->setSelectionShape(c.shape);
        if (c.tool == MTool::TextTool) {
            auto *text = tools->tool<MTextTool>(MTool::TextTool);
            text->setText(QStringLiteral("Kalmi"));
            text->setTextHeight(20);
        }
        if (c.tool == MTool::ImageTool) {
            QImage image(40, 30, QImage::Format_ARGB32);
            image.fill(QColor(20, 160, 40));
            tools->tool<MImageTool>(MTool::ImageTool)->loadFromImage(image, start);
        }
        return start;
    }

    // Where the tool's drag made its mark: its own box, left of the rest of
    // the way.
    static QRectF madeArea(const QPointF &from)
    {
        QRectF box;
        for (const QPointF &p : madeWay)
            box |= QRectF(from + p, QSizeF(1, 1));
        return box;
    }

    void end(const QString &ender, const QPointF &held)
    {
        MTestUnexpectedDialogs unexpected;
        MTestDialogScript script;
        if (ender == QLatin1String("handed file")) {
            script.answer(2); // Cancel: the document stays
            unexpected.start();
            QVERIFY(m_painting->handOverPicture(m_folder->filePath(QStringLiteral("handed.png"))));
            QVERIFY(script.askedToSave());
        } else if (ender == QLatin1String("right press")) {
            unexpected.start();
            m_painting->mouse(QEvent::MouseButtonPress, held, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
            m_painting->mouse(QEvent::MouseButtonRelease, held, Qt::RightButton, Qt::LeftButton);
        } else {
            unexpected.start();
            QVERIFY(MTestMainWindow::focusView(view()));
            // The key of a tool not in hand: the line tool's, or the brush's
            // when the line is in hand.
            const bool lineInHand = window()->tools()->currentToolId() == MTool::LineTool;
            const QKeySequence sequence(ender != QLatin1String("tool key") ? ender
                                        : lineInHand                     ? QStringLiteral("B")
                                                                         : QStringLiteral("L"));
            QTest::keyClick(view(), Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
        }
        unexpected.stop();
        QCOMPARE(script.pending(), 0);
        QCOMPARE(unexpected.shown(), QStringList());
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void init()
    {
        m_folder.reset(new MTestFolder());
        QVERIFY(MTestPaintingWindow::renew(m_painting, QSize(W, H), QSize(1000, 700)));
        m_painting->paintWith(6.0, 1.0, ink);
        // No guide of a case before takes this case's press.
        for (MTool::ToolId guide : {MTool::PerspectiveTool, MTool::RullerTool, MTool::SymmetryTool})
            window()->tools()->activate(guide, false);
        QVERIFY(MTestMainWindow::focusView(view()));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_painting.reset();
        m_folder.reset();
    }

    void cleanupTestCase() { m_painting.reset(); }

    void dragCutShort_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("ender");
        for (int i = 0; i < int(sizeof(cases) / sizeof(cases[0])); ++i) {
            for (const QString &ender : enders(cases[i]))
                QTest::addRow("%s, %s", cases[i].name, qPrintable(ender)) << i << ender;
        }
    }

    void dragCutShort()
    {
        QFETCH(int, index);
        QFETCH(QString, ender);
        const Case &c = cases[index];
        strokeOnTop();
        if (QTest::currentTestFailed())
            return;
        const QImage onlyStroke = top();
        const QPointF from = prepareTool(c);
        if (QTest::currentTestFailed())
            return;
        const QPointF guideAtStart = window()->tools()->tool(c.tool)->point(0);

        m_painting->mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i < madeWay.size(); ++i)
            m_painting->dragOn(from + madeWay.at(i - 1), from + madeWay.at(i));
        const QPointF held = from + madeWay.last();
        end(ender, held);
        if (QTest::currentTestFailed())
            return;
        // The rest of the way and the release: the tool in hand, whichever it
        // now is, hears them.
        const QPointF last = from + restOfTheWay;
        m_painting->dragOn(held, last);
        m_painting->mouse(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));

        const bool saved = ender == QLatin1String("Ctrl+S");
        const QImage after = top();
        QCOMPARE(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 0)), 0);
        QCOMPARE(history()->index(), history()->count());
        if (c.makes == Item) {
            QCOMPARE(history()->count(), 2);
            if (c.step)
                QVERIFY2(history()->text(1).startsWith(QLatin1String(c.step)), qPrintable(history()->text(1)));
            QVERIFY(after != onlyStroke);
            // Nothing of it where the rest of the drag went (a gradient
            // covers the page).
            if (c.tool != MTool::GradientTool) {
                const QRectF page = canvas()->paper()->paintedRect();
                const QRect rest = QRectF(last - QPointF(40, 40), QSizeF(80, 80)).translated(-page.topLeft()).toRect();
                QCOMPARE(after.copy(rest), onlyStroke.copy(rest));
            }
        } else {
            QCOMPARE(history()->count(), 1);
            QCOMPARE(after, onlyStroke);
            QCOMPARE(canvas()->isModified(), false);
        }
        MSelection *selection = canvas()->selection();
        if (c.makes == Selection) {
            QVERIFY(selection->hasSelection());
            // The wand's region is the empty page around the stroke; an
            // outline ends where the drag was held.
            if (c.tool != MTool::FillSelectionTool) {
                const QRectF bounds = selection->path().boundingRect();
                QVERIFY2(bounds.right() < from.x() + restOfTheWay.x() / 2,
                         qPrintable(QStringLiteral("selection right edge %1").arg(bounds.right())));
                QVERIFY(bounds.intersects(madeArea(from)));
            }
        } else if (c.makes == Nothing && !isGuide(c.tool)) {
            QVERIFY(!selection->hasSelection());
        }
        if (isGuide(c.tool)) {
            // The handle was moved as far as the drag went when it was cut.
            const QPointF guide = window()->tools()->tool(c.tool)->point(0);
            QVERIFY2(QLineF(guide, guideAtStart + madeWay.last()).length() < 6,
                     qPrintable(QStringLiteral("handle at %1,%2 from %3,%4")
                                   .arg(guide.x())
                                   .arg(guide.y())
                                   .arg(guideAtStart.x())
                                   .arg(guideAtStart.y())));
        }

        // The file holds the document as it is: Top as the drag left it,
        // Bottom empty.
        const QString path = m_folder->filePath(QStringLiteral("after.kxd"));
        if (saved && canvas()->isModified())
            QFAIL("the save came before the drag's item");
        if (saved)
            QVERIFY(QFile::copy(canvas()->fileName(), path));
        else
            QVERIFY(canvas()->saveToFile(path));
        QVERIFY(canvas()->loadFromFile(path));
        QCOMPARE(canvas()->layers()->count(), 2);
        QCOMPARE(top(), after);
        QCOMPARE(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 0)), 0);
    }

    // Space with the button held is the pan key: the line waits for its
    // second point as before, and the rectangle is the whole drag's.
    void spaceDuringADrag_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("line") << 8;
        QTest::newRow("rectangle selection") << 1;
    }

    void spaceDuringADrag()
    {
        QFETCH(int, index);
        const Case &c = cases[index];
        strokeOnTop();
        if (QTest::currentTestFailed())
            return;
        const QImage onlyStroke = top();
        const QPointF from = prepareTool(c);
        if (QTest::currentTestFailed())
            return;
        m_painting->mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const QPointF held = from + madeWay.last();
        m_painting->dragOn(from, held);
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), Qt::Key_Space);
        QCOMPARE(history()->count(), 1);
        const QPointF last = from + restOfTheWay;
        m_painting->dragOn(held, last);
        m_painting->mouse(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("space, %1.png").arg(QString::fromLatin1(c.name)));
        QCOMPARE(history()->count(), 1);
        QCOMPARE(top(), onlyStroke);
        if (c.tool == MTool::LineTool) {
            QCOMPARE(window()->tools()->tool(MTool::LineTool)->pointCount(), 1);
        } else {
            QVERIFY(canvas()->selection()->hasSelection());
            const QRectF bounds = canvas()->selection()->path().boundingRect();
            QVERIFY2(qAbs(bounds.right() - last.x()) < 2,
                     qPrintable(QStringLiteral("selection right edge %1").arg(bounds.right())));
        }
    }
};

QTEST_MAIN(TestCutDragEndToEnd)
#include "tst_cutdragendtoend.moc"
