#include "mcanvas.h"
#include "mdocumentgate.h"
#include "mdocumentstorage.h"
#include "mtestcanvas.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtexturetile.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QTabletEvent>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>

namespace {

// Writes down the input it gets, by kind.
class Recorder : public QWidget
{
public:
    QStringList got;

protected:
    void mousePressEvent(QMouseEvent *) override { got << QStringLiteral("press"); }
    void mouseMoveEvent(QMouseEvent *) override { got << QStringLiteral("move"); }
    void mouseReleaseEvent(QMouseEvent *) override { got << QStringLiteral("release"); }
    void keyPressEvent(QKeyEvent *event) override { got << QStringLiteral("key ") + event->text(); }
    void wheelEvent(QWheelEvent *) override { got << QStringLiteral("wheel"); }
};

// A widget that leaves all its input to its parent, as a button's label or
// a list's viewport edge does.
class Passer : public QWidget
{
public:
    using QWidget::QWidget;
};

// Takes the pen's input itself, so that no mouse input is made of it.
class PenTaker : public Recorder
{
protected:
    void tabletEvent(QTabletEvent *event) override
    {
        got << QStringLiteral("pen");
        event->accept();
    }
};

void pen(QWidget *target, QEvent::Type type, const QPointF &at)
{
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent event(type, at, target->mapToGlobal(at.toPoint()), QTabletEvent::Stylus, QTabletEvent::Pen, 0.5, 0,
                       0, 0, 0, 0, Qt::NoModifier, 1, button, buttons);
    QApplication::sendEvent(target, &event);
}

void send(QWidget *target, QEvent::Type type, const QPointF &at = QPointF(50, 50))
{
    if (type == QEvent::KeyPress) {
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(target, &event);
    } else if (type == QEvent::Wheel) {
        QWheelEvent event(at, target->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    } else {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, target->mapToGlobal(at.toPoint()), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

void shortcut(QAction *action)
{
    QShortcutEvent event(action->shortcut(), 0);
    QApplication::sendEvent(action, &event);
}

} // namespace

// While a document's tiles come in the painter's input goes through at once;
// only while a command waits for the last tiles is input to the window held,
// then given back in the order it came, or dropped with a load given up.
class TestMDocumentGate : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MCanvas> canvas;
    std::unique_ptr<MTestFolder> folder;
    QString path;
    // Tiles at or past this place in the load's order are not read yet.
    std::atomic<int> readable{INT_MAX};
    std::unique_ptr<QMainWindow> window;
    Recorder *target = nullptr;
    QAction *undo = nullptr;
    QAction *quit = nullptr;
    QStringList triggered;

    // Opens the fixture with its reads held after the first few tiles.
    bool startHeldLoad()
    {
        readable = 4;
        return canvas->startLoading(path) && canvas->storage()->isLoading();
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        canvas = MTestCanvas::createDocument(QSize(3000, 2000));
        QVERIFY(canvas);
        canvas->makeCurrent();
        canvas->layerEdits()->appendLayer();
        // Two full layers: more tiles than load at once.
        for (int row = 0; row < 2; ++row)
            MTestCanvas::paintRect(canvas->layers()->at(row), canvas->paper()->paintedRect().toRect(), qRgba(20, 40 * row, 60, 255));
        folder.reset(new MTestFolder());
        path = folder->filePath(QStringLiteral("gate.kxd"));
        QVERIFY(canvas->saveToFile(path));
        // A test that never lets the reads go on fails, rather than hangs, once
        // a minute has passed.
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        canvas->storage()->setLoadingReadHold([this, since](int index) { return index < readable || since->elapsed() > 60000; });
    }

    void init()
    {
        window.reset(new QMainWindow());
        target = new Recorder();
        target->resize(200, 200);
        window->setCentralWidget(target);
        // Commands belong to the window, as the window's form makes them.
        undo = new QAction(QStringLiteral("Undo"), window.get());
        quit = new QAction(QStringLiteral("Quit"), window.get());
        window->menuBar()->addMenu(QStringLiteral("Edit"))->addAction(undo);
        window->menuBar()->addMenu(QStringLiteral("File"))->addAction(quit);
        triggered.clear();
        connect(undo, &QAction::triggered, this, [this] { triggered << QStringLiteral("undo"); });
        connect(quit, &QAction::triggered, this, [this] { triggered << QStringLiteral("quit"); });
        auto *gate = new MDocumentGate(canvas->parts().events, canvas->storage(), window.get());
        gate->letThrough(quit);
        window->resize(300, 300);
    }

    void cleanup()
    {
        canvas->storage()->cancelLoading();
        window.reset();
    }

    void cleanupTestCase() { canvas.reset(); }

    // Nothing waits: press, keys and commands act at once and leave the tiles coming.
    void inputGoesThroughWhileLoading_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("got");
        QTest::newRow("press") << int(QEvent::MouseButtonPress) << QStringLiteral("press");
        QTest::newRow("pointer move") << int(QEvent::MouseMove) << QStringLiteral("move");
        QTest::newRow("key") << int(QEvent::KeyPress) << QStringLiteral("key a");
        QTest::newRow("wheel") << int(QEvent::Wheel) << QStringLiteral("wheel");
    }

    void inputGoesThroughWhileLoading()
    {
        QFETCH(int, type);
        QFETCH(QString, got);
        QVERIFY(startHeldLoad());
        send(target, QEvent::Type(type));
        shortcut(undo);
        QCOMPARE(target->got, QStringList{got});
        QCOMPARE(triggered, QStringList{QStringLiteral("undo")});
        QVERIFY(canvas->storage()->isLoading());
    }

    // A command waits for the last tiles: what the painter does meanwhile
    // comes after it, in order, while the commands let through and the
    // wheel act at once, and the window says that it waits.
    void heldWhileACommandWaitsThenGivenBackInOrder()
    {
        QVERIFY(startHeldLoad());
        bool checked = false;
        QTimer::singleShot(0, this, [&] {
            send(target, QEvent::MouseButtonPress);
            send(target, QEvent::MouseMove, QPointF(60, 60));
            shortcut(undo);
            send(target, QEvent::MouseButtonRelease, QPointF(60, 60));
            send(target, QEvent::KeyPress);
            send(target, QEvent::Wheel);
            shortcut(quit);
            QCOMPARE(target->got, QStringList{QStringLiteral("wheel")});
            QCOMPARE(triggered, QStringList{QStringLiteral("quit")});
            QCOMPARE(window->statusBar()->currentMessage(),
                     QStringLiteral("Waiting for the document to finish loading..."));
            QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
            checked = true;
            readable = INT_MAX;
        });
        QVERIFY(canvas->storage()->finishLoading());
        QVERIFY(checked);
        QVERIFY(!canvas->storage()->isLoading());
        QTRY_COMPARE(triggered, (QStringList{QStringLiteral("quit"), QStringLiteral("undo")}));
        QCOMPARE(target->got, (QStringList{QStringLiteral("wheel"), QStringLiteral("press"), QStringLiteral("move"),
                                           QStringLiteral("release"), QStringLiteral("key a")}));
        QVERIFY(window->statusBar()->currentMessage().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        // Input after it goes through at once again.
        send(target, QEvent::KeyPress);
        QCOMPARE(target->got.last(), QStringLiteral("key a"));
        QCOMPARE(target->got.size(), 6);
    }

    // What asks the gate while a command waits for the last tiles (a handed
    // file, the time line's tick) and the painter's input meanwhile go on
    // after the command, in the order they came; one that asks again keeps
    // its place with its latest wish. A close is not held up by a load.
    void askersAndInputGoOnInTheOrderTheyCame()
    {
        QVERIFY(startHeldLoad());
        auto *gate = window->findChild<MDocumentGate *>();
        QVERIFY(gate);
        QObject handed, ticking;
        bool closeHeld = true;
        QStringList gotThen;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(gate->waits(&handed, [&] { triggered << QStringLiteral("handed, first wish"); }));
            send(target, QEvent::KeyPress);
            QVERIFY(gate->waits(&ticking, [&] {
                gotThen = target->got;
                triggered << QStringLiteral("tick");
            }));
            shortcut(undo);
            QVERIFY(gate->waits(&handed, [&] { triggered << QStringLiteral("handed"); }));
            closeHeld = gate->waits(window.get(), [] {}, MDocumentGate::NotHeldByALoad);
            QCOMPARE(gate->heldCount(), 2);
            readable = INT_MAX;
        });
        QVERIFY(canvas->storage()->finishLoading());
        QVERIFY(!closeHeld);
        QTRY_COMPARE(triggered, (QStringList{QStringLiteral("handed"), QStringLiteral("tick"), QStringLiteral("undo")}));
        QCOMPARE(gotThen, QStringList{QStringLiteral("key a")});
        QCOMPARE(gate->heldCount(), 0);
        // Free again: nothing waits.
        QVERIFY(!gate->waits(&handed, [] {}));
    }

    // Input to any window of the program's waits with the main window's,
    // and is given back to the widget it came to, in its order, even when
    // that widget leaves it to its parent; a box the painter must answer
    // now takes it at once.
    void everyWindowWaitsAndGetsItsInputBackInOrder_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("waits");
        QTest::newRow("the main window") << QStringLiteral("main") << true;
        QTest::newRow("a floating bar") << QStringLiteral("floating") << true;
        QTest::newRow("a window of its own") << QStringLiteral("own") << true;
        QTest::newRow("a modal box") << QStringLiteral("modal") << false;
    }

    void everyWindowWaitsAndGetsItsInputBackInOrder()
    {
        QFETCH(QString, which);
        QFETCH(bool, waits);
        std::unique_ptr<QWidget> own;
        Recorder *parent = target;
        if (which == QLatin1String("floating")) {
            parent = new Recorder();
            parent->setParent(window.get(), Qt::Tool | Qt::FramelessWindowHint);
            window->show();
        } else if (which == QLatin1String("own")) {
            own.reset(parent = new Recorder());
        } else if (which == QLatin1String("modal")) {
            auto *box = new QDialog(window.get());
            box->setModal(true);
            parent = new Recorder();
            parent->setParent(box);
            own.reset(box);
        }
        auto *passer = new Passer(parent);
        passer->setGeometry(10, 10, 100, 100);
        (own ? own.get() : parent->window())->resize(200, 200);
        (own ? own.get() : parent->window())->show();
        QVERIFY(QTest::qWaitForWindowExposed(parent->window()));
        QVERIFY(startHeldLoad());
        QStringList meanwhile;
        QTimer::singleShot(0, this, [&] {
            send(passer, QEvent::MouseButtonPress);
            send(passer, QEvent::KeyPress);
            send(passer, QEvent::MouseButtonRelease);
            meanwhile = parent->got;
            readable = INT_MAX;
        });
        QVERIFY(canvas->storage()->finishLoading());
        const QStringList inOrder{QStringLiteral("press"), QStringLiteral("key a"), QStringLiteral("release")};
        QCOMPARE(meanwhile, waits ? QStringList() : inOrder);
        QTRY_COMPARE(parent->got, inOrder);
        QTest::qWait(50);
        QCOMPARE(parent->got, inOrder);
        QCOMPARE(window->findChild<MDocumentGate *>()->heldCount(), 0);
    }

    // A pen's input held through the wait comes back as it would have come:
    // the mouse input the framework makes of it where no widget takes the
    // pen, the pen alone where one does.
    void penInputHeldComesBackAsAPensWould_data()
    {
        QTest::addColumn<bool>("takesThePen");
        QTest::addColumn<QStringList>("got");
        QTest::newRow("the pen left to the mouse")
            << false << QStringList{QStringLiteral("press"), QStringLiteral("move"), QStringLiteral("release")};
        QTest::newRow("the pen taken") << true
                                       << QStringList{QStringLiteral("pen"), QStringLiteral("pen"), QStringLiteral("pen")};
    }

    void penInputHeldComesBackAsAPensWould()
    {
        QFETCH(bool, takesThePen);
        QFETCH(QStringList, got);
        Recorder *receiver = takesThePen ? new PenTaker() : new Recorder();
        receiver->setParent(target);
        receiver->setGeometry(0, 0, 150, 150);
        auto *passer = new Passer(receiver);
        passer->setGeometry(10, 10, 100, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(startHeldLoad());
        QTimer::singleShot(0, this, [&] {
            pen(passer, QEvent::TabletPress, QPointF(20, 20));
            pen(passer, QEvent::TabletMove, QPointF(40, 30));
            pen(passer, QEvent::TabletRelease, QPointF(40, 30));
            readable = INT_MAX;
        });
        QVERIFY(canvas->storage()->finishLoading());
        QTRY_COMPARE(receiver->got, got);
        QTest::qWait(50);
        QCOMPARE(receiver->got, got);
        QVERIFY(target->got.isEmpty());
    }

    // A stroke held on through a long wait: its moves are held up to a
    // bound, its press, release and the key after it all of them.
    void heldMovesAreBounded()
    {
        QVERIFY(startHeldLoad());
        QTimer::singleShot(0, this, [&] {
            send(target, QEvent::MouseButtonPress);
            for (int i = 0; i < 3 * MDocumentGate::maxHeld; ++i)
                send(target, QEvent::MouseMove, QPointF(50 + i % 100, 60));
            send(target, QEvent::MouseButtonRelease, QPointF(60, 60));
            send(target, QEvent::KeyPress);
            QVERIFY(window->findChild<MDocumentGate *>()->heldCount() <= MDocumentGate::maxHeld + 2);
            readable = INT_MAX;
        });
        QVERIFY(canvas->storage()->finishLoading());
        QTRY_COMPARE(target->got.value(target->got.size() - 1), QStringLiteral("key a"));
        QCOMPARE(target->got.first(), QStringLiteral("press"));
        QCOMPARE(target->got.value(target->got.size() - 2), QStringLiteral("release"));
        QVERIFY(target->got.count(QStringLiteral("move")) <= MDocumentGate::maxHeld);
    }

    // A load given up while a command waits (a close, another document):
    // the command is told, and the input meant for that document is dropped.
    void droppedWhenTheLoadIsGivenUp()
    {
        QVERIFY(startHeldLoad());
        QTimer::singleShot(0, this, [&] {
            send(target, QEvent::MouseButtonPress);
            shortcut(undo);
            send(target, QEvent::MouseButtonRelease);
            canvas->storage()->cancelLoading();
        });
        QVERIFY(!canvas->storage()->finishLoading());
        QVERIFY(!canvas->storage()->isLoading());
        QTest::qWait(50);
        QVERIFY(target->got.isEmpty());
        QVERIFY(triggered.isEmpty());
        send(target, QEvent::MouseButtonPress);
        QCOMPARE(target->got, QStringList{QStringLiteral("press")});
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestMDocumentGate)
#include "tst_mdocumentgate.moc"
