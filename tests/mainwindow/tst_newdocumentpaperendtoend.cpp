// New documents on a paper in the real window: in a fresh profile the papers
// dialog was never opened and the paper the new-document dialog names is
// still found and drawn; a paper that is missing, or whose picture does not
// decode, is refused at Create in words; a document opened whose paper
// picture can be had neither from the file nor from the papers folder opens
// and says so in a box, every time it is opened.

#include "mcanvas.h"
#include "mdocumentrenderer.h"
#include "mdocumentstorage.h"
#include "mlayerstack.h"
#include "menum.h"
#include "mfolders.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestjpeg.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mwidget.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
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

    // The boxes shown while the file is opened with Ctrl+O, its load ended
    // and the window idled, as "title|text"; "not opened" when it did not
    // load.
    QStringList boxesOpening(const QString &path)
    {
        MCanvas *canvas = window->view()->canvas();
        MTestDialogScript script;
        script.answerFile(path);
        if (!MTestMainWindow::focusView(window->view()))
            return {QStringLiteral("no focus")};
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        if (!QTest::qWaitFor([canvas]() { return !canvas->storage()->isLoading(); }, 60000)
            || canvas->fileName() != path)
            return {QStringLiteral("not opened")};
        // A box waits for the event loop.
        QTest::qWait(300);
        QStringList boxes;
        for (const MWidgetUtility::DialogRequest &request : script.requests().mid(1))
            boxes << request.title + QLatin1Char('|') + request.text;
        return boxes;
    }

    // The box the window shows, as "title|text", while the file it opened
    // last is opened again from the recent files, kept as the picture shot.
    QString realBoxReopening(const QString &shot)
    {
        QString box = QStringLiteral("no box");
        bool shown = false;
        MTestModalDriver::onNextDialog(
            "QMessageBox",
            [&](QDialog *dialog) {
                auto *message = qobject_cast<QMessageBox *>(dialog);
                box = message->windowTitle() + QLatin1Char('|') + message->text();
                MTestScreenshot::keep(dialog->grab(), shot);
                dialog->accept();
            },
            &shown);
        QAction *entry = window->findChild<QMenu *>(QStringLiteral("menuRecentFiles"))->actions().value(0);
        if (!entry)
            return QStringLiteral("no recent file");
        entry->trigger();
        return QTest::qWaitFor([&shown]() { return shown; }, 20000) ? box : QStringLiteral("no box");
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

    void openedPaperThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("inFolder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("held, damaged in the folder") << "held.jpg" << true << "damaged" << QString();
        QTest::newRow("not held, damaged in the folder") << "torn.jpg" << false << "damaged" << QString();
        QTest::newRow("not held, empty in the folder") << "blank.jpg" << false << "empty" << QString();
        QTest::newRow("not held, not in the folder") << "gone.jpg" << false << "none"
                                                     << "It is not in the papers folder.";
    }

    // A document on a paper saved, then its paper's picture in the papers
    // folder damaged or taken away: the picture the document holds is drawn
    // without a word; a document that holds none opens with its layers whole
    // and tells, in one box naming the paper, that its picture cannot be
    // read, and again when it is opened again.
    void openedPaperThatCannotBeRead()
    {
        QFETCH(QString, paper);
        QFETCH(bool, held);
        QFETCH(QString, inFolder);
        QFETCH(QString, reason);
        MTestFolder folder;
        QVERIFY(folder.isValid());
        MCanvas *canvas = window->view()->canvas();
        canvas->reset();
        canvas->makeCurrent();
        // A picture of its own, known apart from any shipped paper.
        QImage picture(96, 64, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(3 * x, 4 * y, 120));
        canvas->paper()->setPaperType(MEnum::Paper);
        canvas->paper()->setPaperImage(paper, held ? picture : QImage());
        MTestCanvas::paintRect(canvas->layers()->at(0), QRect(-60, -40, 50, 30),
                               MTestCanvas::premultiplied(QColor(200, 40, 40)));
        const QList<QImage> layers = MTestSavedDocument::layers(canvas);
        QCOMPARE(MTestMainWindow::paintedPixels(layers.value(0)), 50 * 30);
        const QString path = folder.filePath(QStringLiteral("on-paper.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window.get(), path));

        const QString inPapers = MFolders::papersDirectory(MFolders::UserPath) + paper;
        QFile::remove(inPapers);
        if (inFolder != QLatin1String("none")) {
            const QByteArray bytes = inFolder == QLatin1String("damaged") ? MTestJpeg::broken() : QByteArray();
            QFile file(inPapers);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }

        const QString said = QStringLiteral("Paper|The paper image \"%1\" cannot be read. ").arg(paper);
        for (int opening = 0; opening < 2; ++opening) {
            const QStringList boxes = boxesOpening(path);
            QCOMPARE(MTestSavedDocument::layers(canvas), layers);
            QCOMPARE(canvas->paper()->paperType(), int(MEnum::Paper));
            QCOMPARE(canvas->paper()->paperName(), paper);
            if (held) {
                QCOMPARE(boxes, QStringList());
                QCOMPARE(canvas->paper()->paperTile(), picture);
                continue;
            }
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.at(0).startsWith(said) && boxes.at(0).size() > said.size()
                         && (reason.isEmpty() || boxes.at(0) == said + reason),
                     qPrintable(boxes.at(0)));
        }
        if (!held) {
            const QString box = realBoxReopening(QStringLiteral("opened-paper-unreadable-%1.png").arg(inFolder));
            QVERIFY2(box.startsWith(said) && box.size() > said.size(), qPrintable(box));
            QCOMPARE(MTestSavedDocument::layers(canvas), layers);
        }
    }
};

QTEST_MAIN(TestNewDocumentPaperEndToEnd)
#include "tst_newdocumentpaperendtoend.moc"
