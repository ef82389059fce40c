// A painter with unsaved changes closes, starts a new document, opens a file
// or quits, or a second start hands a file over, and presses Escape on the
// question "Do you want to save modifications?": the question goes, and the
// document stays open with every pixel and its unsaved mark.

#include "mcanvas.h"
#include "mhandedfiles.h"
#include "mmainwindow.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QImage>
#include <QMessageBox>
#include <QTest>

namespace {
constexpr int W = 200;
constexpr int H = 150;
} // namespace

class TestSaveQuestionEscapeEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;
    QImage m_painted;
    int m_steps = 0;

    MCanvas *canvas() const { return m_painting.canvas(); }

    // The document as painted, unsaved.
    void checkUnchanged()
    {
        QVERIFY(m_painting.window()->isVisible());
        QVERIFY(canvas()->isModified());
        QCOMPARE(canvas()->undoStack()->count(), m_steps);
        QCOMPARE(MTestMainWindow::layerPixels(canvas()), m_painted);
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_painting.open(QSize(W, H)));
        m_painting.paintWith(6.0, 1.0, QColor(200, 20, 20));
        QVERIFY(MTestMainWindow::drag(m_painting.view(), QPointF(-60, 0), QPointF(60, 20)));
        QTRY_VERIFY_WITH_TIMEOUT(canvas()->isModified(), 30000);
        m_painted = MTestMainWindow::layerPixels(canvas());
        QVERIFY(MTestMainWindow::paintedPixels(m_painted) > 100);
        m_steps = canvas()->undoStack()->count();
    }

    void cleanupTestCase() { m_painting.close(); }

    // The question each way of leaving the document asks, answered by Escape.
    void escapeCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "close";
        QTest::newRow("new") << "actionFileNew";
        QTest::newRow("open") << "actionFileOpen";
        QTest::newRow("quit") << "actionFileExit";
    }

    void escapeCancels()
    {
        QFETCH(QString, how);
        MMainWindow *window = m_painting.window();
        QString asked;
        bool gone = false;
        bool played = false;
        MTestModalDriver::onNextDialog("QMessageBox", [&](QDialog *dialog) {
            asked = static_cast<QMessageBox *>(dialog)->informativeText();
            QTest::keyClick(dialog, Qt::Key_Escape);
            gone = !dialog->isVisible();
        }, &played);
        if (how == QLatin1String("close"))
            QVERIFY(!window->close());
        else
            window->findChild<QAction *>(how)->trigger();
        QVERIFY(played);
        QCOMPARE(asked, QStringLiteral("Do you want to save modifications?"));
        QVERIFY2(gone, "Escape left the question open");
        checkUnchanged();
    }

    // The same question about a file a second start handed over.
    void escapeCancelsAHandedFile()
    {
        const MTestFolder folder;
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::green);
        const QString path = folder.filePath(QStringLiteral("handed.png"));
        QVERIFY(image.save(path));
        MMainWindow *window = m_painting.window();
        auto *handed = new MHandedFiles(window);
        emit window->shown();
        handed->open(path);
        QTRY_VERIFY_WITH_TIMEOUT(handed->question() && handed->question()->isVisible(), 30000);
        QTest::keyClick(handed->question(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!handed->question(), 30000);
        checkUnchanged();
        delete handed;
    }
};

QTEST_MAIN(TestSaveQuestionEscapeEndToEnd)
#include "tst_savequestionescapeendtoend.moc"
