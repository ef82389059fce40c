#include "mcanvas.h"
#include "mcoloredit.h"
#include "mcolorlist.h"
#include "mcolorlistwidget.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "msettings.h"
#include "msettingsformat.h"
#include "mtestdialogscript.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QVector3D>

#include <memory>

// A setting changed in the preferences and taken with Ok shows at once in the
// window the painter works in, on the open document and the next one.
namespace {
constexpr int W = 600, H = 400;

// The distinct colours strokes are painted in, one each.
QColor strokeColor(int i)
{
    return QColor::fromHsv((i * 29) % 360, 200 + (i % 3) * 20, 160 + (i % 4) * 25);
}
} // namespace

class TestSettingsApplyEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;
    MTestDialogScript script;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }

    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QTest::keyClick(window->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }

    // Sets each editor of the preferences as a painter would and presses Ok.
    bool changeSettings(const QVariantMap &changes)
    {
        bool ran = false;
        MTestModalDriver::onNextDialog("DSettings", [&](QDialog *dialog) {
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
                QWidget *editor = dialog->findChild<QWidget *>(QStringLiteral("edit") + it.key());
                if (auto *box = qobject_cast<QCheckBox *>(editor)) {
                    if (box->isChecked() != it.value().toBool())
                        MTestModalDriver::click(box);
                } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
                    MTestModalDriver::typeOver(spin, it.value().toString());
                } else if (auto *color = qobject_cast<MColorEdit *>(editor)) {
                    color->setColor(it.value().value<QColor>());
                } else {
                    return;
                }
            }
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            ran = true;
        });
        window->findChild<QAction *>(QStringLiteral("actionEditSettings"))->trigger();
        return ran;
    }

    bool newDocument()
    {
        // A trimmed history has lost its saved state: the work is not kept.
        if (!canvas()->undoStack()->isClean())
            script.answer(1);
        bool ran = false;
        MTestModalDriver::onNextDialog("DNewDocument", [](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("btnCreate"))->click();
        }, &ran);
        window->findChild<QAction *>(QStringLiteral("actionFileNew"))->trigger();
        return ran && MTestMainWindow::zoomSettled(view());
    }

    // Short strokes one under the other, each in a colour of its own.
    bool paintStrokes(int count, int firstColor)
    {
        for (int i = 0; i < count; ++i) {
            window->colors()->setColor(strokeColor(firstColor + i));
            const double y = -H / 2 + 10 + (i % 36) * 10;
            if (!MTestMainWindow::drag(view(), QPointF(-200, y), QPointF(-120, y), 6))
                return false;
        }
        return true;
    }

    // How many strokes Ctrl+Z takes back, one press each.
    int undoneByKeys()
    {
        int undone = 0;
        for (int i = 0; i < 80 && canvas()->undoStack()->index() > 0; ++i) {
            const int before = canvas()->undoStack()->index();
            type(Qt::Key_Z, Qt::ControlModifier);
            if (canvas()->undoStack()->index() < before)
                ++undone;
        }
        return undone;
    }

    // The grid lines the view shows across the page, in the colour given,
    // inside the page's edges: a pixel is of a line when it leaves the
    // paper's white towards that colour (thin lines are blended).
    int gridLinesShown(const QColor &color)
    {
        QApplication::processEvents();
        const QImage frame = view()->grabFramebuffer();
        MTestScreenshot::keep(frame, QStringLiteral("settings-grid.png"));
        const qreal ratio = frame.devicePixelRatio();
        const QRectF page = canvas()->paper()->paintedRect();
        const double y = page.center().y() + 13;
        const QPoint left = (view()->transform()->map(QPointF(page.left() + 5, y)) * ratio).toPoint();
        const QPoint right = (view()->transform()->map(QPointF(page.right() - 5, y)) * ratio).toPoint();
        const QVector3D towards(color.red() - 255, color.green() - 255, color.blue() - 255);
        int lines = 0;
        bool inLine = false;
        for (int x = left.x(); x <= right.x(); ++x) {
            const QColor shown = frame.pixelColor(x, left.y());
            const QVector3D away(shown.red() - 255, shown.green() - 255, shown.blue() - 255);
            const bool on = away.length() > 40
                            && QVector3D::dotProduct(away, towards) > 0.95f * away.length() * towards.length();
            if (on && !inLine)
                ++lines;
            inLine = on;
        }
        return lines;
    }

    // The history row of the colour strip: the colour at the middle of each
    // of its cells, newest first, as it shows that many.
    QList<QRgb> historyShown(int cells)
    {
        auto *strip = window->findChild<MColorListWidget *>();
        QList<QRgb> shown;
        if (!strip || cells <= 0)
            return shown;
        const QImage image = strip->grab().toImage();
        MTestScreenshot::keep(image, QStringLiteral("settings-colour-history.png"));
        const double cell = double(image.width()) / cells;
        const int y = image.height() * 5 / 6;
        for (int i = 0; i < cells; ++i)
            shown.append(image.pixel(int(cell * i + cell / 2), y));
        return shown;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1600, 1000));
        QVERIFY(window);
    }

    void cleanupTestCase() { window.reset(); }

    void settingTakesEffectAtOk_data()
    {
        QTest::addColumn<int>("before");         // strokes on a new document before the change
        QTest::addColumn<QVariantMap>("changes"); // what the preferences are given
        QTest::addColumn<bool>("nextDocument");  // a new document after Ok
        QTest::addColumn<int>("after");          // strokes after Ok
        QTest::addColumn<QString>("effect");     // what is looked at
        QTest::addColumn<int>("expected"); // undo steps, the grid's size shown (0: none), colours

        const QColor red(255, 0, 0), green(0, 200, 0);
        QTest::newRow("undo limit raised, open document")
            << 0 << QVariantMap{{"undoLimit", 64}} << false << 48 << "undo" << 48;
        QTest::newRow("undo limit lowered trims the oldest")
            << 12 << QVariantMap{{"undoLimit", 8}} << false << 0 << "undo" << 8;
        QTest::newRow("undo limit, next document")
            << 0 << QVariantMap{{"undoLimit", 10}} << true << 12 << "undo" << 10;
        QTest::newRow("grid shown in its colour and size")
            << 0 << QVariantMap{{"showGrid", true}, {"gridColor", red}, {"gridSize", 100}} << false << 0 << "grid"
            << 100;
        QTest::newRow("grid size again") << 0 << QVariantMap{{"gridSize", 50}} << false << 0 << "grid" << 50;
        QTest::newRow("grid hidden") << 0 << QVariantMap{{"showGrid", false}} << false << 0 << "grid" << 0;
        QTest::newRow("grid shown in a new colour")
            << 0 << QVariantMap{{"showGrid", true}, {"gridColor", green}} << true << 0 << "grid" << 50;
        QTest::newRow("colour history longer keeps every colour")
            << 0 << QVariantMap{{"colorListLength", 20}} << false << 12 << "history" << 12;
        QTest::newRow("colour history shorter keeps the newest")
            << 15 << QVariantMap{{"colorListLength", 6}} << false << 0 << "history" << 6;
        QTest::newRow("colour history full, one more keeps its length")
            << 6 << QVariantMap{{"colorListLength", 6}} << false << 1 << "history" << 6;
        QTest::newRow("colour history of length 0 keeps and stores none")
            << 0 << QVariantMap{{"colorListLength", 0}} << false << 6 << "history" << 0;
    }

    void settingTakesEffectAtOk()
    {
        QFETCH(int, before);
        QFETCH(QVariantMap, changes);
        QFETCH(bool, nextDocument);
        QFETCH(int, after);
        QFETCH(QString, effect);
        QFETCH(int, expected);

        QVERIFY(newDocument());
        window->colors()->clear();
        QVERIFY(paintStrokes(before, 0));
        QVERIFY(changeSettings(changes));
        if (nextDocument)
            QVERIFY(newDocument());
        QVERIFY(paintStrokes(after, before));

        if (effect == QLatin1String("undo")) {
            QCOMPARE(canvas()->undoStack()->count(), expected);
            QCOMPARE(undoneByKeys(), expected);
        } else if (effect == QLatin1String("grid")) {
            // Every line of that size inside the page's edges, or none.
            const int width = int(canvas()->paper()->paintedRect().width());
            const int lines = expected > 0 ? (width - 6) / expected : 0;
            QCOMPARE(gridLinesShown(MSettings::instance()->gridColor()), lines);
            auto *box = window->findChild<QSpinBox *>(QStringLiteral("gridSizeBox"));
            QVERIFY(box);
            QCOMPARE(box->value(), MSettings::instance()->gridSize());
            QCOMPARE(window->findChild<QAction *>(QStringLiteral("actionGridTool"))->isChecked(),
                     MSettings::instance()->showGrid());
        } else if (effect == QLatin1String("history")) {
            MColorList *colors = window->colors();
            QCOMPARE(colors->count(), expected);
            QList<QRgb> newestFirst;
            for (int i = 0; i < expected; ++i)
                newestFirst.append(strokeColor(before + after - 1 - i).rgb());
            QCOMPARE(historyShown(expected), newestFirst);
            // What the window's close keeps for the next start.
            colors->storeHistory();
            MSettingsFormat::sync(*MSettings::instance());
            QCOMPARE(MSettings::instance()->value(QStringLiteral("colorHistory")).toList().size(), expected);
            QCOMPARE(MSettings::instance()->contains(QStringLiteral("colorHistory")), expected > 0);
        }
    }
};

QTEST_MAIN(TestSettingsApplyEndToEnd)
#include "tst_settingsapplyendtoend.moc"
