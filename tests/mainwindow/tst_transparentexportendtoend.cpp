// A painter makes the paper transparent, paints a stroke and exports the
// picture: the file holds the stroke over transparent pixels where the format
// keeps alpha, over white where it does not, and never the view's
// checkerboard, with the paper exported or not.

#include "mcanvas.h"
#include "menum.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestexportdialog.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mwidget.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QImageWriter>
#include <QPushButton>
#include <QTest>

namespace {
constexpr int W = 240;
constexpr int H = 160;
// The stroke runs across the middle, at y = 0 of a document centred on the origin.
constexpr double strokeY = 0.0;
constexpr double radius = 8.0;
const QColor ink(30, 60, 200);
} // namespace

class TestTransparentExportEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;

    MCanvas *canvas() const { return m_painting.canvas(); }

    QAction *action(const char *name) const { return m_painting.window()->findChild<QAction *>(name); }

    // File ▸ Export as image, the paper ticked or not, written to path.
    bool exportTo(const QString &path, bool paper)
    {
        return MTestExportDialog::exportTo(m_painting.window(), path, {{QStringLiteral("cbExportPaper"), paper}});
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_painting.prepare(QSize(W, H)));
        // The painter sees the checkerboard on screen: it must stay there.
        MSettings::instance()->set_showEmptyPaper(true);
        QVERIFY(m_painting.show());
        // Edit ▸ Change paper ▸ "Transparent".
        bool played = false;
        MTestModalDriver::onNextDialog("DPaper", [](QDialog *dialog) {
            auto *type = dialog->findChild<QComboBox *>(QStringLiteral("cbPaperType"));
            type->setCurrentIndex(type->findData(int(MEnum::Transparent)));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        }, &played);
        action("actionChangePaper")->trigger();
        QVERIFY(played);
        QCOMPARE(canvas()->paper()->paperType(), int(MEnum::Transparent));
        m_painting.paintWith(radius, 1.0, ink);
        QVERIFY(MTestMainWindow::drag(m_painting.view(), QPointF(-80, strokeY), QPointF(80, strokeY)));
        QTRY_VERIFY_WITH_TIMEOUT(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())) > 1000,
                                 30000);
        // The view shows the checkerboard beside the stroke.
        const QColor shown = MTestMainWindow::shownAt(m_painting.view(), QPointF(-100, -60));
        QVERIFY2(shown == QColor(255, 255, 255) || shown == QColor(204, 204, 204), qPrintable(shown.name()));
        MTestScreenshot::keep(m_painting.window()->grab(), QStringLiteral("transparentexport-window.png"));
    }

    void cleanupTestCase() { m_painting.close(); }

    // Off the stroke: transparent where the format keeps alpha, white where it
    // does not; on it, the ink.
    void exportShowsThePaper_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("paper");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("png") << "png" << true << true;
        QTest::newRow("png, paper unticked") << "png" << false << true;
        QTest::newRow("webp") << "webp" << true << true;
        QTest::newRow("tiff") << "tiff" << true << true;
        QTest::newRow("jpeg") << "jpg" << true << false;
        QTest::newRow("jpeg, paper unticked") << "jpg" << false << false;
        QTest::newRow("bmp") << "bmp" << true << false;
    }

    void exportShowsThePaper()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, paper);
        QFETCH(bool, alpha);
        if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
            QSKIP("No writer for the format here");
        const MTestFolder folder;
        const QString path = folder.filePath(QStringLiteral("picture.") + suffix);
        QVERIFY(exportTo(path, paper));
        QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(W, H));
        image = image.convertToFormat(QImage::Format_ARGB32);
        // JPEG rings round the stroke's edge: the rows compared lie well away
        // from it, and lossy pixels get a margin, far short of the
        // checkerboard's grey (204).
        const bool lossy = suffix == QLatin1String("jpg");
        const int tolerance = lossy ? 20 : 0;
        int offStroke = 0;
        for (int y = 0; y < H; ++y) {
            if (qAbs(y - H / 2) < radius + (lossy ? 16 : 6))
                continue;
            for (int x = 0; x < W; ++x, ++offStroke) {
                const QRgb pixel = image.pixel(x, y);
                if (alpha) {
                    QVERIFY2(qAlpha(pixel) == 0, qPrintable(QStringLiteral("(%1, %2) has alpha %3")
                                                                .arg(x).arg(y).arg(qAlpha(pixel))));
                } else {
                    const bool white = qAlpha(pixel) == 255 && qRed(pixel) >= 255 - tolerance
                                       && qGreen(pixel) >= 255 - tolerance && qBlue(pixel) >= 255 - tolerance;
                    QVERIFY2(white, qPrintable(QStringLiteral("(%1, %2) is #%3, not white")
                                                   .arg(x).arg(y).arg(pixel, 8, 16, QLatin1Char('0'))));
                }
            }
        }
        QVERIFY(offStroke > W * H / 2);
        // The middle of the stroke holds the ink, whole.
        const QColor middle = image.pixelColor(W / 2, H / 2);
        QCOMPARE(middle.alpha(), 255);
        QVERIFY2(qAbs(middle.red() - ink.red()) <= tolerance + 2 && qAbs(middle.green() - ink.green()) <= tolerance + 2
                     && qAbs(middle.blue() - ink.blue()) <= tolerance + 2,
                 qPrintable(middle.name()));
    }
};

QTEST_MAIN(TestTransparentExportEndToEnd)
#include "tst_transparentexportendtoend.moc"
