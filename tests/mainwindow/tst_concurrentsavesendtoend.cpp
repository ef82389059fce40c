#include "mcanvas.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlibraries.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestotherprogram.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTest>

#include <algorithm>
#include <memory>

// Two programs, each in a home of its own, have one document open, each a
// stroke of its own on it, and save it: at the same instant or one after the
// other. Each either saves what it shows or says it could not; the one that
// would replace what the other saved meanwhile asks first, naming the file;
// and the file holds exactly what the save that reported success last wrote.
namespace {
const QSize kPage(400, 300);
const char kDocument[] = "shared.kxd";
// What the two programs tell each other, as files in the shared folder.
const char kReady[] = "ready";
const char kGo[] = "go";
const char kOutcome[] = "outcome";
constexpr int kWaitMs = 120000;

enum Order { Together, ThisFirst, OtherFirst };
// ReturnKey: the real box answered with Return, which must not overwrite.
enum Answer { Overwrite = 0, Cancel = 2, ReturnKey = 3 };

// This program's stroke lies in the page's left half, the other's in its right.
QPointF strokeFrom(bool left)
{
    return left ? QPointF(-150, -80) : QPointF(50, -80);
}

QPointF strokeTo(bool left)
{
    return left ? QPointF(-50, 80) : QPointF(150, 80);
}

void tell(const QString &folder, const char *name, const QByteArray &what = QByteArray())
{
    QSaveFile file(folder + QLatin1String(name));
    if (file.open(QIODevice::WriteOnly) && file.write(what) == what.size())
        file.commit();
}

bool told(const QString &folder, const char *name, int timeoutMs = kWaitMs)
{
    return QTest::qWaitFor([&]() { return QFileInfo::exists(folder + QLatin1String(name)); }, timeoutMs);
}

// How a program's save ended: saved (its title clean), and the questions it asked.
struct Outcome
{
    bool saved = false;
    QStringList questions;

    QByteArray toBytes() const
    {
        return (QStringList{saved ? QStringLiteral("saved") : QStringLiteral("unsaved")} + questions)
            .join(QLatin1Char('\n'))
            .toUtf8();
    }
    static Outcome fromBytes(const QByteArray &bytes)
    {
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        return {lines.value(0) == QLatin1String("saved"), lines.mid(1)};
    }
};

// A box's buttons, whatever order the style lays them out in.
QStringList sorted(QStringList labels)
{
    std::sort(labels.begin(), labels.end());
    return labels;
}

// File > Save, as Ctrl+S does; the two windows would take the keyboard
// focus from each other. A question comes in a real box, its button clicked.
Outcome saveInRealBoxes(MMainWindow *window, Answer answer)
{
    QStringList questions;
    MTestModalDriver::onNextDialog("QMessageBox", [&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QStringList labels;
        for (QAbstractButton *button : box->buttons())
            labels << button->text();
        questions << sorted(labels).join(QLatin1Char('/')) + QLatin1Char(' ') + box->text();
        MTestScreenshot::keep(box->grab(), QStringLiteral("concurrent-save-question.png"));
        if (answer == ReturnKey) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        const QString wanted = answer == Overwrite ? QStringLiteral("Overwrite") : QStringLiteral("Cancel");
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == wanted)
                MTestModalDriver::click(button);
        }
    });
    window->findChild<QAction *>(QStringLiteral("actionFileSave"))->trigger();
    Outcome outcome;
    outcome.saved = !window->view()->canvas()->isModified()
                    && !window->windowTitle().endsWith(QStringLiteral(" - Modified"));
    outcome.questions = questions;
    return outcome;
}

Outcome save(MMainWindow *window, Answer answer)
{
    MTestDialogScript script;
    script.answer(answer);
    window->findChild<QAction *>(QStringLiteral("actionFileSave"))->trigger();
    Outcome outcome;
    outcome.saved = !window->view()->canvas()->isModified()
                    && !window->windowTitle().endsWith(QStringLiteral(" - Modified"));
    for (const MWidgetUtility::DialogRequest &request : script.requests())
        outcome.questions << (request.kind == MWidgetUtility::ChoiceDialog
                                  ? QString(sorted(request.buttons).join(QLatin1Char('/')) + QLatin1Char(' ')
                                            + request.text)
                                  : QString(QStringLiteral("message ") + request.text + QLatin1Char(' ')
                                            + request.informativeText));
    return outcome;
}

// The document opened in a fresh window, with the program's stroke on it.
std::unique_ptr<MMainWindow> openAndPaint(const QString &path, bool left)
{
    std::unique_ptr<MMainWindow> window(new MMainWindow(MTestLibraries::forWindow()));
    MCanvas *canvas = window->view()->canvas();
    if (!MTestMainWindow::show(window.get(), QSize(900, 700)) || !window->loadFile(path, false)
        || !QTest::qWaitFor([canvas]() { return !canvas->storage()->isLoading(); }, kWaitMs)
        || !MTestMainWindow::zoomSettled(window->view()))
        return nullptr;
    const int steps = canvas->undoStack()->index();
    if (!MTestMainWindow::drag(window->view(), strokeFrom(left), strokeTo(left))
        || !QTest::qWaitFor([&]() { return canvas->undoStack()->index() == steps + 1; }, kWaitMs))
        return nullptr;
    return window;
}

// How many pixels are painted in the page's left or right half.
int paintedIn(const QImage &layer, bool left)
{
    const int half = layer.width() / 2;
    return MTestMainWindow::paintedPixels(layer.copy(left ? 0 : half, 0, half, layer.height()));
}
} // namespace

class TestConcurrentSavesEndToEnd : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void twoProgramsSaveOneDocument_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("answer");
        QTest::newRow("at the same instant, the one asked cancels") << int(Together) << int(Cancel);
        QTest::newRow("at the same instant, the one asked overwrites") << int(Together) << int(Overwrite);
        QTest::newRow("this one first, the other cancels") << int(ThisFirst) << int(Cancel);
        QTest::newRow("this one first, the other overwrites") << int(ThisFirst) << int(Overwrite);
        QTest::newRow("the other first, this one cancels") << int(OtherFirst) << int(Cancel);
        QTest::newRow("the other first, this one presses Return") << int(OtherFirst) << int(ReturnKey);
    }

    void twoProgramsSaveOneDocument()
    {
        QFETCH(int, order);
        QFETCH(int, answer);
        QVERIFY(MTestMainWindow::prepare(kPage));
        if (MTestOtherProgram::isOther()) {
            otherProgram(Answer(answer));
            return;
        }
        MTestFolder folder;
        const QString path = folder.filePath(QLatin1String(kDocument));
        {
            std::unique_ptr<MMainWindow> maker = MTestMainWindow::open(kPage, QSize(900, 700));
            QVERIFY(maker);
            QVERIFY(MTestSavedDocument::saveAs(maker.get(), path));
        }
        MTestOtherProgram other;
        QVERIFY(other.start(QString::fromLatin1(QTest::currentTestFunction()),
                            QString::fromLatin1(QTest::currentDataTag()), folder.path()));
        std::unique_ptr<MMainWindow> window = openAndPaint(path, true);
        QVERIFY(window);
        MCanvas *canvas = window->view()->canvas();
        QVERIFY(told(folder.path(), kReady));

        Outcome mine;
        QByteArray savedFirst;
        if (order == ThisFirst) {
            mine = save(window.get(), Answer(answer));
            savedFirst = folder.readFile(QLatin1String(kDocument));
            tell(folder.path(), kGo);
            QVERIFY(told(folder.path(), kOutcome));
        } else if (order == OtherFirst) {
            tell(folder.path(), kGo);
            QVERIFY(told(folder.path(), kOutcome));
            savedFirst = folder.readFile(QLatin1String(kDocument));
            mine = saveInRealBoxes(window.get(), Answer(answer));
        } else {
            tell(folder.path(), kGo);
            mine = save(window.get(), Answer(answer));
        }
        MTestScreenshot::keep(window->grab(), QStringLiteral("concurrent-save-%1-%2.png").arg(order).arg(answer));
        QString output;
        QVERIFY2(other.passes(kWaitMs, output), qPrintable(output));
        const Outcome theirs = Outcome::fromBytes(folder.readFile(QLatin1String(kOutcome)));
        const QByteArray held = folder.readFile(QLatin1String(kDocument));

        // The one that saved second was asked, with the file named; the
        // other was not.
        const bool iAmAsked = !mine.questions.isEmpty();
        QCOMPARE(int(iAmAsked) + int(!theirs.questions.isEmpty()), 1);
        const QStringList questions = iAmAsked ? mine.questions : theirs.questions;
        QCOMPARE(questions, QStringList{QStringLiteral("Cancel/Overwrite/Save as %1 has changed on disk since it "
                                                       "was opened or saved.")
                                            .arg(path)});
        if (order != Together)
            QCOMPARE(iAmAsked, order == OtherFirst);
        // Each saved what it shows, or says it did not: the one asked as it
        // answered, the other in any case.
        QCOMPARE(mine.saved, !iAmAsked || answer == Overwrite);
        QCOMPARE(theirs.saved, iAmAsked || answer == Overwrite);
        QCOMPARE(canvas->isModified(), !mine.saved);
        // The file holds what the last save that succeeded wrote: the
        // answer Cancel, or Return, kept the first save's file byte for byte.
        const bool mineLast = iAmAsked ? mine.saved : !theirs.saved;
        if (answer != Overwrite && order != Together)
            QVERIFY(held == savedFirst);
        QCOMPARE(MTestFolder::saveTemporaries(folder.path()), QStringList());

        canvas->undoStack()->setClean();
        QVERIFY(window->loadFile(path, false));
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->storage()->isLoading(), kWaitMs);
        const QImage layer = MTestMainWindow::layerPixels(canvas);
        QCOMPARE(paintedIn(layer, true) > 0, mineLast);
        QCOMPARE(paintedIn(layer, false) > 0, !mineLast);
    }

private:
    // The other program's part: the document opened, a stroke in the right
    // half, and File > Save once the test says go.
    void otherProgram(Answer answer)
    {
        const QString folder = MTestOtherProgram::sharedFolder();
        std::unique_ptr<MMainWindow> window = openAndPaint(folder + QLatin1String(kDocument), false);
        QVERIFY(window);
        tell(folder, kReady);
        QVERIFY(told(folder, kGo));
        const Outcome outcome = save(window.get(), answer);
        tell(folder, kOutcome, outcome.toBytes());
        window->view()->canvas()->undoStack()->setClean();
    }
};

QTEST_MAIN(TestConcurrentSavesEndToEnd)
#include "tst_concurrentsavesendtoend.moc"
