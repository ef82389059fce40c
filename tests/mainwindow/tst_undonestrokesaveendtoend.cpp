#include "mcanvas.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// A stroke that is undone leaves nothing in the document, and so nothing in
// its file: a painter grows the paper with a wide stroke near its edge,
// undoes it and saves; the file weighs what it weighed before the stroke and
// opens to the same pixels.
namespace {
constexpr int W = 1200;
constexpr int H = 800;
// What the file may differ by: a few header fields, not a tile (1 MB each).
constexpr qint64 kSlack = 4096;
} // namespace

class TestUndoneStrokeSaveEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;

    MMainWindow *window() const { return m_painting.window(); }
    MWidget *view() const { return m_painting.view(); }
    MCanvas *canvas() const { return m_painting.canvas(); }
    QAction *action(const char *name) const { return window()->findChild<QAction *>(QLatin1String(name)); }

    bool stroke(const QPointF &from, const QPointF &to)
    {
        const int steps = canvas()->undoStack()->index();
        return MTestMainWindow::drag(view(), from, to, 20) && canvas()->undoStack()->index() == steps + 1;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase() { QVERIFY(m_painting.open(QSize(W, H))); }

    void cleanupTestCase()
    {
        canvas()->undoStack()->setClean();
        m_painting.close();
    }

    void undoneStrokeWeighsNothingInTheFile_data()
    {
        QTest::addColumn<bool>("autoExtent");
        // The paper grows with the stroke and shrinks back with its undo.
        QTest::newRow("auto extension") << true;
        QTest::newRow("fixed paper") << false;
    }

    void undoneStrokeWeighsNothingInTheFile()
    {
        QFETCH(bool, autoExtent);
        MTestFolder folder;
        // The widest paint margin, and auto extension as the row says, set
        // in Edit > Change paper.
        QVERIFY(MTestModalDriver::whileOpen([this] { action("actionChangePaper")->trigger(); }, [&](QDialog *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("cbAutoExtent"))->setChecked(autoExtent);
            dialog->findChild<QSpinBox *>(QStringLiteral("sbExtent"))->setValue(999);
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        }));
        QCOMPARE(canvas()->paper()->autoExtent(), autoExtent);
        QCOMPARE(canvas()->paper()->paintMargin(), 999.0);

        // Something painted, saved: the file to compare with.
        m_painting.paintWith(8, 1.0, QColor(40, 90, 200));
        QVERIFY(stroke(QPointF(-100, -50), QPointF(100, 50)));
        const QString before = folder.filePath(QStringLiteral("before.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), before));
        const QRectF paper = canvas()->paper()->paintedRect();
        const QList<QImage> painted = MTestSavedDocument::layers(canvas());
        const QImage picture = MTestSavedDocument::shown(view());

        // A wide stroke along the paper's edge, which grows the paper when
        // it may; undone with the keyboard.
        m_painting.paintWith(999, 1.0, QColor(200, 60, 30));
        QVERIFY(stroke(QPointF(-W / 2 + 20, H / 2 - 20), QPointF(W / 2 - 20, H / 2 - 20)));
        QCOMPARE(canvas()->paper()->paintedRect() != paper, autoExtent);
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(canvas()->paper()->paintedRect(), paper);
        QCOMPARE(MTestSavedDocument::layers(canvas()), painted);

        const QString after = folder.filePath(QStringLiteral("after.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), after));
        const qint64 weighed = QFileInfo(before).size(), weighs = QFileInfo(after).size();
        QVERIFY2(qAbs(weighs - weighed) <= kSlack,
                 qPrintable(QStringLiteral("%1 bytes before the stroke, %2 after its undo").arg(weighed).arg(weighs)));

        QVERIFY(canvas()->loadFromFile(after));
        QCOMPARE(canvas()->paper()->paintedRect(), paper);
        QCOMPARE(MTestSavedDocument::layers(canvas()), painted);
        const QImage reopened = MTestSavedDocument::shown(view());
        MTestScreenshot::keep(reopened, QStringLiteral("undone-stroke-reopened.png"));
        QVERIFY(reopened == picture);

        // Redo still has the stroke's pixels to give back.
        QVERIFY(canvas()->loadFromFile(before));
        QVERIFY(stroke(QPointF(-W / 2 + 20, H / 2 - 20), QPointF(W / 2 - 20, H / 2 - 20)));
        const QList<QImage> stroked = MTestSavedDocument::layers(canvas());
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(MTestSavedDocument::layers(canvas()), stroked);
        const QString redone = folder.filePath(QStringLiteral("redone.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), redone));
        QVERIFY2(QFileInfo(redone).size() > weighed + 1024 * 1024,
                 qPrintable(QStringLiteral("%1 bytes before the stroke, %2 with it").arg(weighed).arg(QFileInfo(redone).size())));
        QVERIFY(canvas()->loadFromFile(redone));
        QCOMPARE(MTestSavedDocument::layers(canvas()), stroked);
        // The next row starts from the document before the wide stroke.
        QVERIFY(canvas()->loadFromFile(before));
        QCOMPARE(MTestSavedDocument::layers(canvas()), painted);
    }
};

QTEST_MAIN(TestUndoneStrokeSaveEndToEnd)
#include "tst_undonestrokesaveendtoend.moc"
