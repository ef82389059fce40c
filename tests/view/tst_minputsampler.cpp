#include "minputsampler.h"
#include "mtablet.h"

#include <QMouseEvent>
#include <QTabletEvent>
#include <QTest>

namespace {
// One thing the view is told: a mouse event (view and canvas coordinates
// alike here), a tablet event the framework makes it from, the pointer
// resting, or the gesture dropped.
struct Step
{
    enum Kind { Press, Move, Release, DoubleClick, PenDown, PenMove, PenUp, Rest, Drop };
    Kind kind = Move;
    QPointF position;
    qint64 ms = 0; // on the sampler's clock
    double pressure = 0.0;
    double toolSize = 0.0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct Sample
{
    int type = MEvent::Move;
    QPointF position;
    double pressure = 1.0;
    int source = 1;
};

Step at(Step::Kind kind, double x, double y, qint64 ms = 0)
{
    Step s;
    s.kind = kind;
    s.position = QPointF(x, y);
    s.ms = ms;
    return s;
}

Step pen(Step::Kind kind, double x, double y, double pressure)
{
    Step s = at(kind, x, y);
    s.pressure = pressure;
    return s;
}

Step sized(Step step, double toolSize)
{
    step.toolSize = toolSize;
    return step;
}

Sample sample(int type, double x, double y = 0.0, double pressure = 1.0, int source = 1)
{
    return {type, QPointF(x, y), pressure, source};
}

QString describe(const QVector<Sample> &samples)
{
    QStringList lines;
    for (const Sample &s : samples)
        lines << QStringLiteral("%1 (%2, %3) p%4 s%5")
                     .arg(s.type)
                     .arg(s.position.x(), 0, 'f', 3)
                     .arg(s.position.y(), 0, 'f', 3)
                     .arg(s.pressure, 0, 'f', 3)
                     .arg(s.source);
    return lines.join(QLatin1Char('\n'));
}

bool same(const QVector<Sample> &a, const QVector<Sample> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type || a[i].source != b[i].source || qAbs(a[i].pressure - b[i].pressure) > 1e-6
            || QLineF(a[i].position, b[i].position).length() > 1e-3)
            return false;
    }
    return true;
}

// Feeds the steps as the view does: the press, hover and release samples the
// sampler returns and the drag samples it delivers, in the order they come.
class Rig
{
public:
    Rig()
        : sampler([this](MEvent *e) { record(*e); })
    {
        sampler.setClock([this] { return now * 1000000; });
        sampler.setTablet(&tablet);
    }

    void feed(const Step &s)
    {
        now = s.ms;
        const Qt::MouseButton button = Qt::LeftButton;
        switch (s.kind) {
        case Step::Press: {
            sampler.pressButton(button);
            const QMouseEvent e(QEvent::MouseButtonPress, s.position, s.position, s.position, button, button,
                                s.modifiers);
            record(*sampler.press(&e, s.position));
            break;
        }
        case Step::Move: {
            const Qt::MouseButtons buttons = sampler.buttonDown() ? button : Qt::NoButton;
            const QMouseEvent e(QEvent::MouseMove, s.position, s.position, s.position, Qt::NoButton, buttons,
                                s.modifiers);
            if (sampler.buttonDown())
                sampler.drag(&e, s.position, s.toolSize);
            else if (sampler.fill(&e, s.position, s.toolSize))
                record(sampler.sample());
            break;
        }
        case Step::Release: {
            const QMouseEvent e(QEvent::MouseButtonRelease, s.position, s.position, s.position, button,
                                Qt::NoButton, s.modifiers);
            record(*sampler.release(&e, s.position, s.toolSize));
            sampler.releaseButton();
            break;
        }
        case Step::DoubleClick: {
            const QMouseEvent e(QEvent::MouseButtonDblClick, s.position, s.position, s.position, button, button,
                                s.modifiers);
            if (sampler.fill(&e, s.position, s.toolSize))
                record(sampler.sample());
            break;
        }
        case Step::PenDown:
        case Step::PenMove:
        case Step::PenUp: {
            const QEvent::Type type = s.kind == Step::PenDown ? QEvent::TabletPress
                : s.kind == Step::PenUp                     ? QEvent::TabletRelease
                                                            : QEvent::TabletMove;
            QTabletEvent e(type, s.position, s.position, QTabletEvent::Stylus, QTabletEvent::Pen, s.pressure, 0, 0,
                           0.0, 0.0, 0, s.modifiers, 1, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
            // The view lets tablet events through untouched, so that the
            // framework makes their mouse twins.
            QVERIFY(!tablet.eventFilter(nullptr, &e));
            break;
        }
        case Step::Rest:
            sampler.reachRestingPointer();
            break;
        case Step::Drop:
            sampler.clear();
            break;
        }
    }

    void record(const MEvent &e)
    {
        samples.append({e.type, e.canvasPosition(), e.inputs[MEnum::biPressure], e.inputSource});
        timeToPrevious.append(e.inputs[MEnum::biTimeToPrevious]);
    }

    MTablet tablet;
    MInputSampler sampler;
    qint64 now = 0;
    QVector<Sample> samples;
    QVector<double> timeToPrevious;
};
} // namespace

Q_DECLARE_METATYPE(QVector<Step>)
Q_DECLARE_METATYPE(QVector<Sample>)

class TestMInputSampler : public QObject
{
    Q_OBJECT

private slots:
    void samples_data();
    void samples();
    void time();
};

void TestMInputSampler::samples_data()
{
    QTest::addColumn<QVector<Step>>("steps");
    QTest::addColumn<QVector<Sample>>("expected");

    const int P = MEvent::Press, H = MEvent::Hover, M = MEvent::Move, R = MEvent::Release,
              D = MEvent::DoubleClick;
    using S = Step;

    QTest::newRow("a click gives its press and its release")
        << QVector<Step>{at(S::Press, 10, 20), at(S::Release, 10, 20)}
        << QVector<Sample>{sample(P, 10, 20), sample(R, 10, 20)};

    QTest::newRow("a double click gives its own sample")
        << QVector<Step>{at(S::Press, 4, 4), at(S::Release, 4, 4), at(S::DoubleClick, 4, 4), at(S::Release, 4, 4)}
        << QVector<Sample>{sample(P, 4, 4), sample(R, 4, 4), sample(D, 4, 4), sample(R, 4, 4)};

    // Under a fifth of a pixel is no move at all.
    QTest::newRow("hovering skips moves shorter than the minimum")
        << QVector<Step>{at(S::Move, 5, 5), at(S::Move, 5.1, 5), at(S::Move, 8, 5)}
        << QVector<Sample>{sample(H, 5, 5), sample(H, 8, 5)};

    QTest::newRow("a sized tool hears only moves of its size")
        << QVector<Step>{sized(at(S::Move, 10, 0), 4), sized(at(S::Move, 12, 0), 4), sized(at(S::Move, 15, 0), 4)}
        << QVector<Sample>{sample(H, 10, 0), sample(H, 15, 0)};

    // The first drag event is only the spline's start; the release delivers
    // the segment held back and the way to the release point, the short
    // steps as they are.
    QTest::newRow("a short drag")
        << QVector<Step>{at(S::Press, 0, 0), at(S::Move, 5, 0), at(S::Release, 5, 0)}
        << QVector<Sample>{sample(P, 0, 0), sample(M, 0), sample(M, 5), sample(M, 5), sample(M, 5), sample(R, 5)};

    // A press whose moves never came (they queued up behind a busy window
    // and only the release is left) still has its way to the release point.
    QTest::newRow("a press released elsewhere gets the way there")
        << QVector<Step>{at(S::Press, 0, 0), at(S::Release, 30, 0)}
        << QVector<Sample>{sample(P, 0), sample(M, 0), sample(M, 11.1111), sample(M, 22.2222), sample(M, 30),
                           sample(R, 30)};

    // A release and the next press in one go: the second stroke starts at
    // its own press, nothing of the first carried over.
    QTest::newRow("the next press starts afresh")
        << QVector<Step>{at(S::Press, 0, 0), at(S::Move, 30, 0), at(S::Release, 30, 0), at(S::Press, 100, 0),
                         at(S::Release, 130, 0)}
        << QVector<Sample>{sample(P, 0),        sample(M, 0),   sample(M, 11.1111), sample(M, 22.2222),
                           sample(M, 30),       sample(M, 30),  sample(M, 30),      sample(R, 30),
                           sample(P, 100),      sample(M, 100), sample(M, 111.111), sample(M, 122.222),
                           sample(M, 130),      sample(R, 130)};

    // Steps of ten pixels or more are drawn along the spline, in thirds; the
    // second drag position is smoothed halfway (from 30 to 45).
    QTest::newRow("a long drag follows the spline")
        << QVector<Step>{at(S::Press, 0, 0), at(S::Move, 30, 0), at(S::Move, 60, 0), at(S::Release, 60, 0)}
        << QVector<Sample>{sample(P, 0),      sample(M, 0),      sample(M, 10.5556), sample(M, 21.1111),
                           sample(M, 30),     sample(M, 30),     sample(M, 36.1111), sample(M, 40.5556),
                           sample(M, 45),     sample(M, 45),     sample(M, 50.5556), sample(M, 56.1111),
                           sample(M, 60),     sample(R, 60)};

    // Moves that queued up while the program was busy arrive at once: each is
    // a position of the stroke, none merged into the last.
    QTest::newRow("coalesced moves each count")
        << QVector<Step>{at(S::Press, 0, 0), at(S::Move, 3, 0), at(S::Move, 6, 0), at(S::Move, 9, 0),
                         at(S::Move, 12, 0), at(S::Release, 12, 0)}
        << QVector<Sample>{sample(P, 0),      sample(M, 0),      sample(M, 3),     sample(M, 3),
                           sample(M, 4.5),    sample(M, 4.5),    sample(M, 6.75),  sample(M, 6.75),
                           sample(M, 9.375),  sample(M, 9.375),  sample(M, 12),    sample(R, 12)};

    QTest::newRow("a drag held still reaches the pointer")
        << QVector<Step>{at(S::Press, 0, 0), at(S::Move, 30, 0), at(S::Move, 60, 0), at(S::Rest, 60, 0)}
        << QVector<Sample>{sample(P, 0),  sample(M, 0),      sample(M, 10.5556), sample(M, 21.1111),
                           sample(M, 30), sample(M, 30),     sample(M, 36.1111), sample(M, 40.5556),
                           sample(M, 45), sample(M, 45),     sample(M, 50.5556), sample(M, 56.1111),
                           sample(M, 60)};

    // Each tablet event is followed by the mouse event the framework makes of
    // it: one sample each, with the pen's pressure (smoothed on the drag).
    // The lifted pen's release is the mouse's, the stroke's end keeps the pen's.
    QTest::newRow("a pen stroke carries its pressure")
        << QVector<Step>{pen(S::PenDown, 0, 0, 0.3), at(S::Press, 0, 0),  pen(S::PenMove, 4, 0, 0.7),
                         at(S::Move, 4, 0),          pen(S::PenUp, 4, 0, 0.0), at(S::Release, 4, 0)}
        << QVector<Sample>{sample(P, 0, 0, 0.3, 2), sample(M, 0, 0, 0.3, 2), sample(M, 4, 0, 0.7, 2),
                           sample(M, 4, 0, 0.7, 2), sample(M, 4, 0, 0.7, 2), sample(R, 4, 0, 1.0, 1)};

    QTest::newRow("a hovering pen is the mouse")
        << QVector<Step>{pen(S::PenMove, 3, 3, 0.0), at(S::Move, 3, 3)} << QVector<Sample>{sample(H, 3, 3)};

    // The context panel took the release.
    QTest::newRow("a dropped gesture leaves the pointer hovering")
        << QVector<Step>{at(S::Press, 0, 0), at(S::Drop, 0, 0), at(S::Move, 7, 0)}
        << QVector<Sample>{sample(P, 0, 0), sample(H, 7, 0)};
}

void TestMInputSampler::samples()
{
    QFETCH(QVector<Step>, steps);
    QFETCH(QVector<Sample>, expected);
    Rig rig;
    for (const Step &step : steps)
        rig.feed(step);
    QVERIFY2(same(rig.samples, expected),
             qPrintable(QStringLiteral("got\n%1\nexpected\n%2").arg(describe(rig.samples), describe(expected))));
}

// The time to the sample before is the drag's own, from the press or the
// last move that counted; the spline's samples between two events share it out.
void TestMInputSampler::time()
{
    Rig rig;
    rig.feed(at(Step::Press, 0, 0, 100));
    rig.feed(at(Step::Move, 0.1, 0, 104)); // too short: its time goes to the next
    rig.feed(at(Step::Move, 20, 0, 110));
    rig.feed(at(Step::Move, 40, 0, 125));
    rig.feed(at(Step::Release, 40, 0, 125));
    QCOMPARE(rig.samples.size(), 14);
    QCOMPARE(rig.samples.first().type, int(MEvent::Press));
    QCOMPARE(rig.timeToPrevious.first(), 0.0);
    // From the press to the first move, in thirds.
    QCOMPARE(rig.timeToPrevious.at(1), 0.0);
    QCOMPARE(rig.timeToPrevious.at(2), 10.0 / 3.0);
    QCOMPARE(rig.timeToPrevious.at(4), 10.0);
    QCOMPARE(rig.timeToPrevious.at(8), 15.0);
    QCOMPARE(rig.samples.last().type, int(MEvent::Release));
    QCOMPARE(rig.timeToPrevious.last(), 0.0);
}

QTEST_GUILESS_MAIN(TestMInputSampler)
#include "tst_minputsampler.moc"
