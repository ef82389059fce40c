// New documents on a paper in the real window: in a fresh profile the papers
// dialog was never opened and the paper the new-document dialog names is
// still found and drawn; a paper that is missing, or whose picture does not
// decode, is refused at Create in words.

#include "mcanvas.h"
#include "mdocumentrenderer.h"
#include "menum.h"
#include "mfolders.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestdialogscript.h"
#include "mtestglcontext.h"
#include "mtestjpeg.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mwidget.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>

namespace {
// The mean of each channel and the spread of the grey of the picture's pixels.
struct Tone
{
    double red = 0, green = 0, blue = 0, spread = 0;
};

Tone toneOf(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    Tone tone;
    double grey = 0, greySquares = 0;
    const double count = double(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            tone.red += qRed(pixel) / count;
            tone.green += qGreen(pixel) / count;
            tone.blue += qBlue(pixel) / count;
            grey += qGray(pixel) / count;
            greySquares += double(qGray(pixel)) * qGray(pixel) / count;
        }
    }
    tone.spread = std::sqrt(qMax(0.0, greySquares - grey * grey));
    return tone;
}
} // namespace

class TestNewDocumentPaperEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    // Ctrl+N, the paper type Paper, then Create with each name in turn for
    // as long as the dialog stays (cancelled if it still does): each refusal
    // shown, as "text|informative text". The name the dialog offered goes
    // to offered. With a picture's name, the first refusal is the real box,
    // kept as that picture.
    QStringList createOnPaper(const QStringList &names, QString *offered = nullptr, const QString &shot = QString())
    {
        QStringList refusals;
        bool shown = false;
        MTestModalDriver::onNextDialog(
            "DNewDocument",
            [&](QDialog *dialog) {
                auto *type = dialog->findChild<QComboBox *>(QStringLiteral("cbPaperType"));
                type->setCurrentIndex(type->findData(int(MEnum::Paper)));
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("editPaperName"));
                if (offered)
                    *offered = name->text();
                auto *create = dialog->findChild<QPushButton *>(QStringLiteral("btnCreate"));
                for (const QString &typed : names) {
                    name->setText(typed);
                    if (!shot.isEmpty() && refusals.isEmpty()) {
                        MTestModalDriver::onNextDialog("QMessageBox", [&](QDialog *box) {
                            auto *message = qobject_cast<QMessageBox *>(box);
                            refusals << message->text() + QLatin1Char('|') + message->informativeText();
                            MTestScreenshot::keep(box->grab(), shot);
                            box->accept();
                        });
                        create->click();
                        continue;
                    }
                    MTestDialogScript script;
                    create->click();
                    for (const MWidgetUtility::DialogRequest &request : script.requests())
                        refusals << request.text + QLatin1Char('|') + request.informativeText;
                    if (!dialog->isVisible())
                        return;
                }
                dialog->reject();
            },
            &shown);
        if (!MTestMainWindow::focusView(window->view()))
            return {QStringLiteral("no focus")};
        QTest::keyClick(window->view(), Qt::Key_N, Qt::ControlModifier);
        if (!QTest::qWaitFor([&shown]() { return shown; }, 20000))
            return {QStringLiteral("no dialog")};
        return refusals;
    }

    QImage drawn() const { return window->view()->canvas()->renderer()->flattenedImage(QStringLiteral("basic")); }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(300, 200), QSize(1000, 700));
        QVERIFY(window);
    }

    void cleanupTestCase() { window.reset(); }

    // The first new document on a paper, the papers folder still empty: a
    // missing paper is refused, the one the dialog offers is drawn.
    void defaultPaperOfAFreshProfile()
    {
        QVERIFY(QDir(MFolders::papersDirectory(MFolders::UserPath)).isEmpty(QDir::Files));
        const QImage shipped(MFolders::papersDirectory(MFolders::SystemPath) + QStringLiteral("paper-01.jpg"));
        QVERIFY(!shipped.isNull());
        QString offered;
        const QStringList refusals = createOnPaper({QStringLiteral("no-such-paper.jpg"), QStringLiteral("paper-01.jpg")},
                                                   &offered);
        QCOMPARE(offered, QStringLiteral("paper-01.jpg"));
        QCOMPARE(refusals, QStringList{"Please choose a valid paper name.|"});
        MPaper *paper = window->view()->canvas()->paper();
        QCOMPARE(paper->paperType(), int(MEnum::Paper));
        QCOMPARE(paper->paperName(), offered);
        // The document is drawn on the paper's picture: its tones, not a
        // flat colour.
        const QImage picture = drawn();
        MTestScreenshot::keepSettled([this]() { return window->view()->grabFramebuffer(); },
                                     QStringLiteral("default-paper-document.png"));
        const Tone expected = toneOf(shipped);
        const Tone found = toneOf(picture);
        QVERIFY2(found.spread > expected.spread / 2 && expected.spread > 2,
                 qPrintable(QStringLiteral("%1 %2").arg(found.spread).arg(expected.spread)));
        QVERIFY2(qAbs(found.red - expected.red) < 8 && qAbs(found.green - expected.green) < 8
                     && qAbs(found.blue - expected.blue) < 8,
                 qPrintable(QStringLiteral("%1 %2 %3 / %4 %5 %6")
                                .arg(found.red).arg(found.green).arg(found.blue)
                                .arg(expected.red).arg(expected.green).arg(expected.blue)));
    }

    // Papers whose pictures do not decode, a damaged JPEG and an empty one,
    // are refused at Create in words naming them; the document stays.
    void paperThatDoesNotDecode()
    {
        const QString papers = MFolders::papersDirectory(MFolders::UserPath);
        for (const auto &[name, bytes] : {std::make_pair(QStringLiteral("broken.jpg"), MTestJpeg::broken()),
                                          std::make_pair(QStringLiteral("empty.jpg"), QByteArray())}) {
            QFile file(papers + name);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const QImage before = drawn();
        const QStringList refusals = createOnPaper({QStringLiteral("broken.jpg"), QStringLiteral("empty.jpg")}, nullptr,
                                                   QStringLiteral("paper-refusal.png"));
        QCOMPARE(refusals.size(), 2);
        QVERIFY2(refusals.at(0).startsWith(QStringLiteral("The file \"broken.jpg\" cannot be a paper.|"))
                     && refusals.at(1).startsWith(QStringLiteral("The file \"empty.jpg\" cannot be a paper.|")),
                 qPrintable(refusals.join(QLatin1Char('\n'))));
        for (const QString &refusal : refusals)
            QVERIFY2(!refusal.endsWith(QLatin1Char('|')), qPrintable(refusal));
        QCOMPARE(drawn(), before);
    }
};

QTEST_MAIN(TestNewDocumentPaperEndToEnd)
#include "tst_newdocumentpaperendtoend.moc"
