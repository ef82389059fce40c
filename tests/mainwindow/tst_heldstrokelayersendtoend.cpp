// A layer command pressed while a stroke is still held, in the real window,
// every command of the Layers menu by its key (bound in the settings file
// where it has none), with the stroke begun on the lower and on the upper of
// two layers. The stroke is a step of its own before the command's, ended as
// its release would, on the layer it began on wherever that layer's row
// goes; undo and redo of both steps give back exactly what was there; the
// saved file holds the same layers and no tile without a painted pixel; the
// view stays where it was.

#include "mcanvas.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QKeySequence>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {
constexpr int W = 400;
constexpr int H = 300;
const QRgb red = qRgba(200, 20, 20, 255);
const QRgb blue = qRgba(20, 30, 210, 255);
const QColor ink(30, 180, 40);
// The stroke: held from its start to its middle when the key comes, then
// dragged on to its end and released. A point of each half.
const QPointF sFrom(-150, 0), sMiddle(0, 0), sTo(150, 0);
const QPointF firstHalf(-80, 0), secondHalf(80, 0);

// The commands of the Layers menu without a key of their own get one here.
const struct
{
    const char *action;
    const char *key;
} bound[] = {{"actionRemoveLayer", "Ctrl+Shift+F1"},       {"actionMergeLayerWithUpper", "Ctrl+Shift+F2"},
             {"actionMergeLayerWithLower", "Ctrl+Shift+F3"}, {"actionRemoveEmptyLayers", "Ctrl+Shift+F4"},
             {"actionShowAllLayers", "Ctrl+Shift+F5"},       {"actionHideAllLayers", "Ctrl+Shift+F6"},
             {"actionHideLayersExcept", "Ctrl+Shift+F7"},    {"actionLockAllLayers", "Ctrl+Shift+F8"},
             {"actionUnlockAllLayers", "Ctrl+Shift+F9"}};

bool inked(QRgb pixel)
{
    return qGreen(pixel) > 120 && qRed(pixel) < 100 && qBlue(pixel) < 100;
}
} // namespace

class TestHeldStrokeLayersEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;
    MTestFolder m_folder;
    int m_saved = 0;

    MMainWindow *window() const { return m_painting.window(); }
    MWidget *view() const { return m_painting.view(); }
    MCanvas *canvas() const { return m_painting.canvas(); }
    MUndoStack *history() const { return canvas()->undoStack(); }

    QPoint corner() const { return canvas()->paper()->paintedRect().toRect().topLeft(); }
    QPoint redPoint() const { return corner() + QPoint(20, 20); }
    QPoint bluePoint() const { return canvas()->paper()->paintedRect().toRect().bottomRight() - QPoint(20, 20); }

    void mouse(QEvent::Type type, const QPointF &doc, Qt::MouseButtons buttons)
    {
        MTestMainWindow::mouse(view(), type, view()->transform()->map(doc), Qt::LeftButton, buttons);
    }

    void dragOn(const QPointF &from, const QPointF &to)
    {
        for (int i = 1; i <= 20; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * (i / 20.0), Qt::LeftButton);
    }

    QList<QImage> images() const { return MTestSavedDocument::layers(canvas()); }

    // One word per layer, bottom first: "r" or "b" for the lower or upper
    // layer's own mark, "s" and "S" for the stroke's first and second half.
    QString words() const
    {
        QStringList list;
        for (const QImage &image : images()) {
            QString word;
            if (image.pixel(redPoint() - corner()) == red)
                word += QLatin1Char('r');
            if (image.pixel(bluePoint() - corner()) == blue)
                word += QLatin1Char('b');
            if (inked(image.pixel((firstHalf - corner()).toPoint())))
                word += QLatin1Char('s');
            if (inked(image.pixel((secondHalf - corner()).toPoint())))
                word += QLatin1Char('S');
            list << (word.isEmpty() ? QStringLiteral("-") : word);
        }
        return list.join(QLatin1Char(' '));
    }

    // The lower layer marked red, the upper one blue, the one the stroke
    // begins on current, an empty history.
    void twoLayers(int current)
    {
        canvas()->reset();
        QVERIFY(canvas()->makeCurrent());
        MTestCanvas::paintRect(canvas()->layers()->at(0), QRect(redPoint() - QPoint(5, 5), QSize(10, 10)), red);
        QVERIFY(canvas()->layerEdits()->appendLayer());
        MTestCanvas::paintRect(canvas()->layers()->at(1), QRect(bluePoint() - QPoint(5, 5), QSize(10, 10)), blue);
        canvas()->layers()->setCurrentRow(current);
        history()->clear();
        QCOMPARE(words(), QStringLiteral("r b"));
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_painting.prepare(QSize(W, H)));
        {
            QSettings store;
            for (const auto &key : bound)
                store.setValue(QStringLiteral("Action/%1").arg(QLatin1String(key.action)), QLatin1String(key.key));
        }
        QVERIFY(m_painting.show(QSize(1000, 700)));
        m_painting.paintWith(4.0, 1.0, ink);
    }

    void cleanupTestCase() { m_painting.close(); }

    void layerCommandDuringAHeldStroke_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("began");
        // The command has something to do where it is pressed: a step of its own.
        QTest::addColumn<bool>("acts");
        const struct
        {
            const char *action;
            bool onBottom;
            bool onTop;
        } commands[] = {{"actionNewLayer", true, true},
                        {"actionPrependLayer", true, true},
                        {"actionRemoveLayer", true, true},
                        {"actionDuplicateLayer", true, true},
                        {"actionMergeLayerWithUpper", true, false},
                        {"actionMergeLayerWithLower", false, true},
                        {"actionMoveLayerUp", true, false},
                        {"actionMoveLayerDown", false, true},
                        {"actionRemoveEmptyLayers", false, false},
                        {"actionShowLayer", true, true},
                        {"actionLockLayer", true, true},
                        {"actionShowAllLayers", false, false},
                        {"actionHideAllLayers", true, true},
                        {"actionHideLayersExcept", true, true},
                        {"actionLockAllLayers", true, true},
                        {"actionUnlockAllLayers", false, false},
                        {"actionNextLayer", false, false},
                        {"actionPreviousLayer", false, false}};
        for (const auto &command : commands) {
            for (const int began : {0, 1})
                QTest::newRow(qPrintable(QStringLiteral("%1 on %2")
                                             .arg(QLatin1String(command.action).mid(6),
                                                  began == 0 ? QStringLiteral("Bottom") : QStringLiteral("Top"))))
                    << QString::fromLatin1(command.action) << began << (began == 0 ? command.onBottom : command.onTop);
        }
    }

    void layerCommandDuringAHeldStroke()
    {
        QFETCH(QString, action);
        QFETCH(int, began);
        QFETCH(bool, acts);
        auto *command = window()->findChild<QAction *>(action);
        QVERIFY(command);
        QVERIFY2(!command->shortcut().isEmpty(), "the command has no key");
        twoLayers(began);
        const QString before = words();
        const QList<QImage> untouched = images();
        const QString mark = began == 0 ? QStringLiteral("r") : QStringLiteral("b");

        mouse(QEvent::MouseButtonPress, sFrom, Qt::LeftButton);
        dragOn(sFrom, sMiddle);
        QVERIFY(canvas()->strokeInProgress());
        const QPointF shown = view()->transform()->map(QPointF(0, 0));
        const int key = command->shortcut()[0];
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        // A key with nothing to do moves nothing either.
        QCOMPARE(view()->transform()->map(QPointF(0, 0)), shown);
        dragOn(sMiddle, sTo);
        mouse(QEvent::MouseButtonRelease, sTo, Qt::NoButton);
        QVERIFY(!canvas()->strokeInProgress());
        MTestScreenshot::keep(window()->grab(),
                              QStringLiteral("%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));

        // The stroke first, then the command, and nothing else.
        QCOMPARE(history()->count(), acts ? 2 : 1);
        QCOMPARE(history()->index(), history()->count());
        QVERIFY2(history()->text(0).startsWith(QLatin1String("Brush stroke")), qPrintable(history()->text(0)));
        const QString after = words();
        const QList<QImage> done = images();
        // On the layer it began on, wherever that went (merged, copied or
        // gone), and there only. A command that acts ends it as its release
        // would: what the pen drew after lands nowhere.
        for (const QString &word : after.split(QLatin1Char(' ')))
            QVERIFY2(word.contains(QLatin1Char('s')) == word.contains(mark)
                         && word.contains(QLatin1Char('S')) == (!acts && word.contains(mark)),
                     qPrintable(after));

        // The command undone: the layers as they were with the stroke alone,
        // on its own layer; the stroke undone: as they were before.
        if (acts) {
            history()->undo();
            QString expected = before;
            expected.replace(mark, mark + QStringLiteral("s"));
            QCOMPARE(words(), expected);
        }
        history()->undo();
        QCOMPARE(words(), before);
        QVERIFY(images() == untouched);
        while (history()->canRedo())
            history()->redo();
        QCOMPARE(words(), after);
        QVERIFY(images() == done);

        // The file holds the same layers, and no tile the stroke left empty.
        const QString path = m_folder.filePath(QStringLiteral("held %1.kxd").arg(++m_saved));
        QVERIFY(MTestSavedDocument::saveAs(window(), path));
        QVERIFY(canvas()->loadFromFile(path));
        QCOMPARE(words(), after);
        QVERIFY(images() == done);
        QCOMPARE(MTestCanvas::transparentTiles(canvas()), QStringList());
    }
};

QTEST_MAIN(TestHeldStrokeLayersEndToEnd)
#include "tst_heldstrokelayersendtoend.moc"
