#include "mcanvas.h"
#include "mcolorlist.h"
#include "mfilltool.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mquickfill.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmemory.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

// The bucket on a paper far larger than any region it can hold: the painter
// is told how large a region can be, nothing is filled, and the program's
// memory stays bounded; a large paper within that still fills whole. The
// engine is given a quarter of its usual reach: the same paths, a quarter
// of the memory.
namespace {
// A square of 20 cells' side, 10,000 pixels.
constexpr int kCells = 21 * 21;
#if defined(__SANITIZE_THREAD__)
// The thread checker keeps several bytes of shadow for each byte the program
// touches: the bound holds for the program, not for that build.
constexpr qint64 kMemoryBound = qint64(4 * 8) << 30;
#else
constexpr qint64 kMemoryBound = qint64(4) << 30;
#endif
} // namespace

class TestVastFillEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    MFillTool *bucket() const { return window->tools()->tool<MFillTool>(MTool::FillTool); }

    // The paper's width typed in Edit > Change paper, its height following
    // with the lock.
    bool changePaperWidth(int width)
    {
        QAction *command = window->findChild<QAction *>(QStringLiteral("actionChangePaper"));
        return MTestModalDriver::whileOpen([command] { command->trigger(); }, [&](QDialog *dialog) {
            QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("cbLock"))->isChecked());
            auto *field = dialog->findChild<QSpinBox *>(QStringLiteral("widthSpinBox"));
            MTestModalDriver::typeOver(field, QString::number(width));
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
    }

    void clickPaperCentre()
    {
        const QPointF at = view()->transform()->map(canvas()->paper()->paintedRect().center());
        MTestMainWindow::mouse(view(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        MTestMainWindow::mouse(view(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(400, 300), QSize(1200, 800));
        QVERIFY(window);
        window->findChild<QAction *>(QStringLiteral("actionFillTool"))->trigger();
        QCOMPARE(window->tools()->currentToolId(), int(MTool::FillTool));
        window->colors()->setColor(QColor(30, 150, 90));
        // The usual reach takes a paper of 20,000 pixels a side whole.
        const int usual = bucket()->engine()->largestSide();
        QVERIFY2(usual >= 20000, qPrintable(QString::number(usual)));
        bucket()->engine()->setMaximumCells(kCells);
        QCOMPARE(bucket()->engine()->largestSide(), 10000);
    }

    void cleanupTestCase()
    {
        canvas()->undoStack()->setClean();
        window.reset();
        qInfo("peak resident memory (VmHWM): %lld MB", MTestMemory::peakResident() >> 20);
    }

    // First in the program: the peak it reads is this fill's and the start's.
    void vastPaperIsRefusedInWordsWithinBoundedMemory()
    {
        QVERIFY(changePaperWidth(100000));
        QCOMPARE(canvas()->paper()->paintedRect().size(), QSizeF(100000, 75000));
        const int steps = canvas()->undoStack()->count();
        QString told;
        // The cell limit must end it, not the clock of a slow (checked) build.
        bucket()->engine()->setTimeLimit(600000);
        QVERIFY(MTestModalDriver::whileOpen([this] { clickPaperCentre(); }, [&](QDialog *dialog) {
            MTestScreenshot::keep(dialog->grab(), QStringLiteral("vast-fill-refused.png"));
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            told = box->text();
            box->accept();
        }));
        bucket()->engine()->setTimeLimit(20000);
        const int side = bucket()->engine()->largestSide();
        QVERIFY2(told.contains(QStringLiteral("at most %1 x %1 pixels").arg(side)), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Nothing was filled")), qPrintable(told));
        QCOMPARE(bucket()->engine()->lastResult(), int(MQuickFill::TooLarge));
        QCOMPARE(canvas()->undoStack()->count(), steps);
        QCOMPARE(canvas()->layers()->current()->tileCount(), 0);
        const qint64 peak = MTestMemory::peakResident();
        QVERIFY(peak > 0);
        QVERIFY2(peak < kMemoryBound, qPrintable(QStringLiteral("%1 MB at the peak").arg(peak >> 20)));
    }

    void largePaperWithinTheBoundFillsWhole()
    {
        QVERIFY(changePaperWidth(bucket()->engine()->largestSide()));
        const QRect paper = canvas()->paper()->paintedRect().toRect();
        QCOMPARE(paper.size(), QSize(10000, 7500));
        const int steps = canvas()->undoStack()->count();
        // Whether the machine is fast is not what this checks.
        bucket()->engine()->setTimeLimit(600000);
        clickPaperCentre();
        bucket()->engine()->setTimeLimit(20000);
        QCOMPARE(bucket()->engine()->lastResult(), int(MQuickFill::Filled));
        QCOMPARE(canvas()->undoStack()->count(), steps + 1);
        QCOMPARE(canvas()->undoStack()->text(steps), QStringLiteral("Fill"));
        QCOMPARE(bucket()->engine()->resultRect(), QRectF(paper));
        canvas()->makeCurrent();
        MTextureLayer *layer = canvas()->layers()->current();
        const QColor green(30, 150, 90);
        for (const QPoint &corner : {paper.topLeft(), paper.topRight() - QPoint(1, 0), paper.bottomLeft() - QPoint(0, 1),
                                     paper.bottomRight() - QPoint(1, 1), paper.center()}) {
            const QImage pixels = MTestCanvas::layerImage(layer, QRect(corner, QSize(2, 2)));
            QCOMPARE(pixels.pixelColor(0, 0), green);
            QCOMPARE(pixels.pixelColor(1, 1), green);
        }
        // Nothing beyond the paper.
        QCOMPARE(MTestCanvas::layerImage(layer, QRect(paper.topLeft() - QPoint(2, 2), QSize(2, 2))).pixelColor(1, 1).alpha(), 0);
        MTestScreenshot::keepSettled([&] { return window->grab(); }, QStringLiteral("large-fill.png"));
    }
};

QTEST_MAIN(TestVastFillEndToEnd)
#include "tst_vastfillendtoend.moc"
