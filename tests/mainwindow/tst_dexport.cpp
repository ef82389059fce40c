/*
 * Exercises the export dialog against one shared 200 x 100 document of two layers on green paper:
 * its size fields and their lock, the selection limit, the pixels of the written file, the refusal
 * of sizes and of unwritable files, and the choices it remembers. initTestCase builds and paints
 * the canvas once. init restores its painted rectangle, drops any clip path and removes the
 * "Export" settings group, so every case meets the form's defaults. Cases find the widgets by
 * object name through formOf and drive them with edit. MTestDialogScript answers the file dialog
 * and records each dialog or message asked for. compareExport checks a saved image against a
 * colour function fitted and centred in the output.
 */
#include "dexport.h"
#include "mcanvas.h"
#include "menum.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtexturelayer.h"
#include "mundostack.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainterPath>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

using namespace MTestCanvas;

namespace {
// A 200 x 100 document: red over its left half on the first layer, blue over
// its right quarter on the second (current) layer, green paper.
constexpr int W = 200;
constexpr int H = 100;
const QRgb red = qRgba(220, 30, 30, 255);
const QRgb blue = qRgba(20, 40, 230, 255);
const QColor green(0, 160, 0);
// Fully transparent; compareExport accepts any pixel of zero alpha where this is expected,
// whatever its colour channels.
constexpr QRgb none = 0;

// Any of these pointers is null when no child of that object name and type exists.
struct Form
{
    QSpinBox *width;
    QSpinBox *height;
    QCheckBox *lock;
    QCheckBox *allLayers;
    QCheckBox *limitToSelection;
    QCheckBox *exportPaper;
    QPushButton *ok;
};

Form formOf(DExport &dialog)
{
    return {dialog.findChild<QSpinBox *>(QStringLiteral("widthSpinBox")),
            dialog.findChild<QSpinBox *>(QStringLiteral("heightSpinBox")),
            dialog.findChild<QCheckBox *>(QStringLiteral("cbLock")),
            dialog.findChild<QCheckBox *>(QStringLiteral("cbAllLayers")),
            dialog.findChild<QCheckBox *>(QStringLiteral("cbLimitToSelection")),
            dialog.findChild<QCheckBox *>(QStringLiteral("cbExportPaper")),
            dialog.findChild<QPushButton *>(QStringLiteral("okButton"))};
}

// Edits as the user makes them: "w500" and "h30" type a size, "lock" and
// "unlock" set the check box, "selection" and "painted" toggle the limit.
void edit(const Form &form, const QStringList &edits)
{
    // Steps apply in order, so a lock or unlock affects only the size steps after it.
    for (const QString &step : edits) {
        // Any step starting with 'w' or 'h' is a size. Of the rest, only "lock" and "unlock" touch
        // the lock. Every other word unchecks the limit, except "selection", which checks it.
        if (step.startsWith(QLatin1Char('w')))
            form.width->setValue(step.midRef(1).toInt());
        else if (step.startsWith(QLatin1Char('h')))
            form.height->setValue(step.midRef(1).toInt());
        else if (step == QLatin1String("lock") || step == QLatin1String("unlock"))
            form.lock->setChecked(step == QLatin1String("lock"));
        else
            form.limitToSelection->setChecked(step == QLatin1String("selection"));
    }
}

// The expected picture of the source rectangle (in document pixels from the
// painted rectangle's corner, colour by position) fitted and centred in the
// output. Pixels whose neighbours expect another colour lie on an edge the
// filtering blends; they are not compared.
bool compareExport(const QImage &actual, const QSizeF &source, const std::function<QRgb(double, double)> &colour,
                   QString *message)
{
    const int w = actual.width();
    const int h = actual.height();
    // The source is scaled to fit the output in both directions. For a 300 x 50 output of a 200 x
    // 100 source, scale is min(1.5, 0.5) = 0.5, so 100 x 50 is drawn with ox = 100 and oy = 0.
    const double scale = qMin(w / source.width(), h / source.height());
    const double ox = (w - source.width() * scale) / 2;
    const double oy = (h - source.height() * scale) / 2;
    auto expected = [&](int x, int y) -> QRgb {
        // Pixel centres are mapped back to source coordinates, so pixel (100, 0) above gives u = 1
        // and v = 1.
        const double u = (x + 0.5 - ox) / scale;
        const double v = (y + 0.5 - oy) / scale;
        // Outside the fitted source, in the bands, transparency is expected whatever the paper.
        if (u < 0 || v < 0 || u >= source.width() || v >= source.height())
            return none;
        return colour(u, v);
    };
    // pixel() then returns unpremultiplied ARGB values, comparable with the qRgba constants.
    const QImage image = actual.convertToFormat(QImage::Format_ARGB32);
    int compared = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb want = expected(x, y);
            // Neighbours outside the image map to none, so when the source fills the output its
            // outer ring of pixels is skipped as edge.
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = expected(x + dx, y + dy) != want;
            if (edge)
                continue;
            ++compared;
            const QRgb got = image.pixel(x, y);
            // For an expected transparent pixel only the alpha is checked; otherwise each of the
            // four channels may differ by at most 2.
            const bool same = qAlpha(want) == 0
                ? qAlpha(got) == 0
                : qAbs(qRed(got) - qRed(want)) <= 2 && qAbs(qGreen(got) - qGreen(want)) <= 2
                    && qAbs(qBlue(got) - qBlue(want)) <= 2 && qAbs(qAlpha(got) - qAlpha(want)) <= 2;
            // The first mismatch ends the comparison, naming the pixel and both colours as eight
            // hex digits.
            if (!same) {
                *message = QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                               .arg(x)
                               .arg(y)
                               .arg(got, 8, 16, QLatin1Char('0'))
                               .arg(want, 8, 16, QLatin1Char('0'));
                return false;
            }
        }
    }
    // At least half of the pixels must have been compared, so an image that is nearly all edge
    // cannot pass. For 100 x 50 that is 2500 pixels.
    if (compared < w * h / 2) {
        *message = QStringLiteral("only %1 of %2 pixels away from edges").arg(compared).arg(w * h);
        return false;
    }
    return true;
}
} // namespace

class TestDExport : public QObject
{
    Q_OBJECT

private:
    // One canvas for all cases, created in initTestCase and released in cleanupTestCase.
    std::unique_ptr<MCanvas> canvas;
    // The painted rectangle as created, put back by init after cases that change it.
    QRectF painted;

    // The document's colour at (u, v) pixels from the painted rectangle's corner.
    static QRgb documentColour(double u, bool allLayers, bool paper)
    {
        // The blue layer is the current one and is exported in every case, so it shows whether or
        // not all layers are. v is ignored because each band spans the full height. For example, u
        // = 120 with paper gives green.
        if (u >= 150)
            return blue;
        // Red lies on the first layer, so it shows only when all layers are exported.
        if (allLayers && u < 100)
            return red;
        return paper ? green.rgba() : none;
    }

    bool runExport(DExport &dialog, const QString &path)
    {
        // The dialog is shown first, so the click on Ok reaches a visible button.
        dialog.show();
        MTestDialogScript script;
        script.answerFile(path);
        QTest::mouseClick(formOf(dialog).ok, Qt::LeftButton);
        // An export counts as done only if the dialog was accepted and closed after exactly one
        // request, the file dialog. A later error message would make two.
        return dialog.result() == QDialog::Accepted && !dialog.isVisible() && script.requests().size() == 1;
    }

public:
    // QTEST_MAIN calls initMain before the application object exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        canvas = createDocument(QSize(W, H));
        QVERIFY(canvas);
        painted = canvas->paper()->paintedRect();
        // The fitting in compareExport assumes the painted rectangle is exactly the document size.
        QCOMPARE(painted.size(), QSizeF(W, H));
        // The layers are painted next, with the canvas's context made current first.
        canvas->makeCurrent();
        // Rectangles are placed from the painted rectangle's corner, which need not be the origin.
        const QPoint corner = painted.topLeft().toPoint();
        paintRect(canvas->layers()->at(0), QRect(corner, QSize(100, H)), red);
        // The new layer becomes current (row 1), which documentColour relies on for blue.
        canvas->layerEdits()->appendLayer();
        QCOMPARE(canvas->layers()->count(), 2);
        QCOMPARE(canvas->layers()->currentRow(), 1);
        paintRect(canvas->layers()->at(1), QRect(corner + QPoint(150, 0), QSize(50, H)), blue);
        // Coloured paper makes the paper choice visible as green in the export.
        canvas->paper()->setPaperType(MEnum::Colored);
        canvas->paper()->setPaperColor(green);
    }

    void init()
    {
        // sizeFields sets another rectangle and the selection cases set a clip path; both would
        // leak into later cases.
        canvas->paper()->setPaintedRect(painted);
        canvas->resetClipPath();
        // Each case starts from the form's own choices.
        QSettings().remove(QStringLiteral("Export"));
    }

    void cleanupTestCase()
    {
        // Released here, while the application and its shared contexts still exist.
        canvas.reset();
    }

    // The size fields after a series of edits, for a painted rectangle.
    void sizeFields_data()
    {
        QTest::addColumn<QSizeF>("document");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QSize>("fields");
        QTest::newRow("as built") << QSizeF(2000, 1000) << QStringList() << QSize(2000, 1000);
        // A fractional size is cut down, not rounded: 640.9 x 480.6 gives 640 x 480.
        QTest::newRow("fractional size is truncated") << QSizeF(640.9, 480.6) << QStringList() << QSize(640, 480);
        QTest::newRow("locked width") << QSizeF(2000, 1000) << QStringList{"w500"} << QSize(500, 250);
        QTest::newRow("locked height") << QSizeF(2000, 1000) << QStringList{"h250"} << QSize(500, 250);
        // The partner is rounded: 333 * 1000 / 2000 = 166.5 gives 167.
        QTest::newRow("locked width rounds the height") << QSizeF(2000, 1000) << QStringList{"w333"} << QSize(333, 167);
        // 100 * 300 / 900 = 33.3 gives 33.
        QTest::newRow("locked height of a tall document") << QSizeF(300, 900) << QStringList{"h100"} << QSize(33, 100);
        // 100 * 10 / 3000 = 0.33 is raised to 1.
        QTest::newRow("locked partner never below one pixel") << QSizeF(3000, 10) << QStringList{"w100"}
                                                              << QSize(100, 1);
        // 2000 * 1000 / 10 = 200000 is held at the field's maximum of 100000.
        QTest::newRow("locked partner stays within the field") << QSizeF(1000, 10) << QStringList{"h2000"}
                                                               << QSize(100000, 2000);
        QTest::newRow("unlocked fields are free") << QSizeF(2000, 1000) << QStringList{"unlock", "w1000", "h1000"}
                                                  << QSize(1000, 1000);
        // Locking again takes the ratio of the fields at that moment, 1:1 here, so w300 makes the
        // height 300.
        QTest::newRow("locking again keeps the new ratio")
            << QSizeF(2000, 1000) << QStringList{"unlock", "w1000", "h1000", "lock", "w300"} << QSize(300, 300);
        // With a zero document height, the expected partner follows the typed width one to one.
        QTest::newRow("document without height") << QSizeF(400, 0) << QStringList{"w50"} << QSize(50, 50);
    }

    void sizeFields()
    {
        QFETCH(QSizeF, document);
        QFETCH(QStringList, edits);
        QFETCH(QSize, fields);
        // The rectangle is offset from the origin, so only its size should reach the fields.
        canvas->paper()->setPaintedRect(QRectF(QPointF(-10, -10), document));
        DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
        const Form form = formOf(dialog);
        QVERIFY(form.width && form.height && form.lock && form.limitToSelection && form.ok);
        // After init removed the settings, these are the form's own defaults.
        QVERIFY(form.lock->isChecked());
        QVERIFY(form.allLayers->isChecked());
        QVERIFY(form.exportPaper->isChecked());
        QVERIFY(!form.limitToSelection->isChecked());
        edit(form, edits);
        QCOMPARE(QSize(form.width->value(), form.height->value()), fields);
    }

    // The selection limit follows the selection's bounding box and comes back
    // to the painted rectangle.
    void limitToSelection()
    {
        {
            DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
            // With no clip path there is no selection to limit to, so the check box is disabled.
            QVERIFY(!formOf(dialog).limitToSelection->isEnabled());
        }
        QPainterPath path;
        // The ellipse's bounding box is 120 x 40; the limit uses this box, not the curve.
        path.addEllipse(QRectF(-50, -30, 120, 40));
        canvas->setClipPath(path);
        DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
        const Form form = formOf(dialog);
        QVERIFY(form.limitToSelection->isEnabled());
        edit(form, {"selection"});
        QCOMPARE(QSize(form.width->value(), form.height->value()), QSize(120, 40));
        edit(form, {"w60"});
        // The lock now keeps the selection's 3:1 ratio, so 60 gives 20.
        QCOMPARE(form.height->value(), 20);
        edit(form, {"painted"});
        // Unchecking returns both fields to the painted rectangle's size, and the lock to its 2:1
        // ratio.
        QCOMPARE(QSize(form.width->value(), form.height->value()), QSize(W, H));
        edit(form, {"h50"});
        QCOMPARE(form.width->value(), 100);
    }

    // The exported file's pixels for each size and option.
    void exportImage_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<bool>("paper");
        QTest::addColumn<bool>("allLayers");
        QTest::addColumn<QSize>("size");
        QTest::newRow("document size") << QStringList() << true << true << QSize(W, H);
        QTest::newRow("locked width") << QStringList{"w100"} << true << true << QSize(100, 50);
        // Locked at 2:1, a height of 30 gives a width of 60.
        QTest::newRow("locked height") << QStringList{"h30"} << true << true << QSize(60, 30);
        QTest::newRow("locked, enlarged") << QStringList{"w400"} << true << true << QSize(400, 200);
        // The scale is min(1, 0.5) = 0.5, so a 100 x 50 picture sits 25 pixels from the top and
        // bottom, with transparent bands there even with paper.
        QTest::newRow("unlocked square: bands above and below")
            << QStringList{"unlock", "w100", "h100"} << true << true << QSize(100, 100);
        // The scale is min(1.5, 0.5) = 0.5, so a 100 x 50 picture sits 100 pixels from each side.
        QTest::newRow("unlocked wide: bands left and right")
            << QStringList{"unlock", "w300", "h50"} << true << true << QSize(300, 50);
        QTest::newRow("without paper") << QStringList{"w100"} << false << true << QSize(100, 50);
        // The width stays 200, the scale is min(1, 1.6) = 1, and 30-pixel transparent bands lie
        // above and below.
        QTest::newRow("unlocked without paper") << QStringList{"unlock", "h160"} << false << true << QSize(W, 160);
        QTest::newRow("current layer only") << QStringList{"w100"} << true << false << QSize(100, 50);
        // Without paper and the first layer, the left 150 columns are transparent and only the
        // blue quarter remains.
        QTest::newRow("current layer only, without paper") << QStringList() << false << false << QSize(W, H);
    }

    void exportImage()
    {
        QFETCH(QStringList, edits);
        QFETCH(bool, paper);
        QFETCH(bool, allLayers);
        QFETCH(QSize, size);
        // A fresh folder per case, so no earlier file can satisfy the checks.
        const MTestFolder folder;
        const QString path = folder.filePath(QStringLiteral("export.png"));
        DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
        const Form form = formOf(dialog);
        edit(form, edits);
        // Set after the edits, as edit never touches these two boxes.
        form.exportPaper->setChecked(paper);
        form.allLayers->setChecked(allLayers);
        QVERIFY(runExport(dialog, path));
        const QImage image(path);
        QCOMPARE(image.size(), size);
        QString difference;
        QVERIFY2(compareExport(image, QSizeF(W, H),
                               [&](double u, double) { return documentColour(u, allLayers, paper); }, &difference),
                 qPrintable(difference));
        // The next dialog starts in the chosen folder.
        QCOMPARE(MSettings::instance()->lastFilesDir(), QFileInfo(path).absolutePath());
    }

    // Limited to a rectangular selection, the export holds the selected part.
    void exportSelection()
    {
        QPainterPath path;
        // The rectangle spans u from 80 to 180 and v from 20 to 60 of the painted rectangle, 100 x
        // 40.
        path.addRect(QRectF(painted.left() + 80, painted.top() + 20, 100, 40));
        canvas->setClipPath(path);
        const MTestFolder folder;
        const QString file = folder.filePath(QStringLiteral("selection.png"));
        DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
        // The lock takes the selection's 100:40 ratio, so a width of 50 gives a height of 20.
        edit(formOf(dialog), {"selection", "w50"});
        QVERIFY(runExport(dialog, file));
        const QImage image(file);
        QCOMPARE(image.size(), QSize(50, 20));
        QString difference;
        // u is shifted back into document columns: u + 80 below 100 is red, up to 150 green, and
        // beyond that blue.
        QVERIFY2(compareExport(image, QSizeF(100, 40),
                               [](double u, double) { return documentColour(u + 80, true, true); }, &difference),
                 qPrintable(difference));
    }

    // Sizes the driver cannot render or memory cannot hold are refused with a
    // message before a file is asked for, and the dialog stays open.
    void refusedSize_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("too wide") << true;
        QTest::newRow("too high") << false;
    }

    void refusedSize()
    {
        QFETCH(bool, wide);
        // The largest size the canvas's driver renders; zero would mean it cannot be asked.
        const int limit = canvas->maximumRenderSize();
        QVERIFY(limit > 0);
        // The fields stop at 100000, so a larger limit cannot be exceeded from the form.
        if (limit >= 100000)
            QSKIP("The driver renders every size the fields allow");
        DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
        dialog.show();
        const Form form = formOf(dialog);
        // Unlocking keeps the other field at its document size while this one goes one pixel past
        // the limit.
        edit(form, {"unlock", wide ? QStringLiteral("w%1").arg(limit + 1) : QStringLiteral("h%1").arg(limit + 1)});
        MTestDialogScript script;
        QTest::mouseClick(form.ok, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // The only request is the message, so no file dialog was opened.
        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest request = script.requests().first();
        QCOMPARE(int(request.kind), int(MWidgetUtility::MessageDialog));
        QCOMPARE(request.icon, QMessageBox::Critical);
        QCOMPARE(request.title, QStringLiteral("Export image"));
        QVERIFY2(request.text.contains(QString::number(limit)), qPrintable(request.text));
    }

    void sizeRefusal_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("maxRenderSize");
        QTest::addColumn<qint64>("memory");
        // An empty piece means the size is accepted and sizeRefusal must return an empty string.
        QTest::addColumn<QString>("refusal"); // a piece of the message, empty when accepted
        const qint64 mb = 1 << 20;
        QTest::newRow("within every limit") << QSize(1000, 1000) << 16384 << 100 * mb << QString();
        // A side exactly at the driver's limit is accepted; one pixel more is refused.
        QTest::newRow("at the driver's limit") << QSize(16384, 10) << 16384 << 100 * mb << QString();
        QTest::newRow("one pixel too wide") << QSize(16385, 10) << 16384 << 100 * mb << QStringLiteral("at most 16384");
        QTest::newRow("one pixel too high") << QSize(10, 16385) << 16384 << 100 * mb << QStringLiteral("at most 16384");
        // A memory of -1 is treated as unknown, so only the driver's limit refuses, and the
        // message names the size asked for.
        QTest::newRow("beyond a small driver") << QSize(4097, 4096) << 4096 << qint64(-1) << QStringLiteral("4097 x 4096");
        // These two rows put the estimate at 16 bytes a pixel: 1024 x 1024 pixels need 16 MB, and
        // one byte less is refused.
        QTest::newRow("memory just enough") << QSize(1024, 1024) << 16384 << 16 * mb << QString();
        QTest::newRow("memory one byte short") << QSize(1024, 1024) << 16384 << 16 * mb - 1
                                               << QStringLiteral("needs about 16 MB");
        // 100000 x 100000 is 1e10 pixels, beyond a 32-bit int. At 16 bytes each that is 1.6e11
        // bytes, about 152588 MB, which the message must show.
        QTest::newRow("largest fields, no overflow") << QSize(100000, 100000) << 200000 << 1000 * mb
                                                     << QStringLiteral("needs about 152588 MB");
        // A maximum render size of 0 refuses every size.
        QTest::newRow("no context to ask") << QSize(10, 10) << 0 << 100 * mb << QStringLiteral("cannot render the image");
        // With memory unknown, only the driver's limit applies, and 16000 is within it.
        QTest::newRow("memory unknown") << QSize(16000, 16000) << 16384 << qint64(-1) << QString();
    }

    void sizeRefusal()
    {
        QFETCH(QSize, size);
        QFETCH(int, maxRenderSize);
        QFETCH(qint64, memory);
        QFETCH(QString, refusal);
        // The refusal is a static function of the size and the two limits, so it is checked here
        // without a dialog.
        const QString text = DExport::sizeRefusal(size.width(), size.height(), maxRenderSize, memory);
        if (refusal.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        else
            QVERIFY2(text.contains(refusal), qPrintable(text));
    }

    // A file that cannot be written is reported, the dialog stays open and a
    // file already there keeps its content.
    void writeFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        // The file dialog is answered with a path whose folder does not exist.
        QTest::newRow("missing folder") << QStringLiteral("no such folder/out.png") << false;
        QTest::newRow("unknown format over an existing file") << QStringLiteral("keep.unknownformat") << true;
        QTest::newRow("no suffix") << QStringLiteral("plain") << false;
    }

    void writeFailure()
    {
        QFETCH(QString, name);
        QFETCH(bool, existing);
        const MTestFolder folder;
        const QByteArray before("the painter's own file");
        // For the existing case, a file with known bytes is written first, so any change to it
        // shows.
        const QString path = existing ? folder.writeFile(name, before) : folder.filePath(name);
        DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
        dialog.show();
        MTestDialogScript script;
        script.answerFile(path);
        QTest::mouseClick(formOf(dialog).ok, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.result() != QDialog::Accepted);
        // Two requests: the file dialog, then the error message.
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(int(script.requests().at(0).kind), int(MWidgetUtility::FileDialog));
        QCOMPARE(script.requests().at(0).title, QStringLiteral("Export image"));
        const MWidgetUtility::DialogRequest message = script.requests().at(1);
        QCOMPARE(message.icon, QMessageBox::Critical);
        QCOMPARE(message.text, QStringLiteral("Cannot export the image to %1.").arg(path));
        QVERIFY(!message.informativeText.isEmpty());
        // A failed export must leave an existing file's bytes untouched.
        if (existing)
            QCOMPARE(folder.readFile(name), before);
        else
            QVERIFY(!QFileInfo::exists(path));
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), existing ? 1 : 0);
    }

    // The next export starts with the last one's layers and paper choices and
    // proposes the document's name in its folder and format; a cancelled one
    // leaves them as they were.
    void remembersTheLastExport()
    {
        const MTestFolder folder;
        {
            DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
            // The name the next file dialog proposes, joined to the last export's suffix.
            dialog.setDocumentName(QStringLiteral("sketch"));
            const Form form = formOf(dialog);
            form.exportPaper->setChecked(false);
            form.allLayers->setChecked(false);
            // A successful export stores the unchecked paper and layers choices.
            QVERIFY(runExport(dialog, folder.filePath(QStringLiteral("first.jpg"))));
        }
        // With no file answered, each round is cancelled. The second round checks that the first
        // round's checked paper was not stored.
        for (int round = 0; round < 2; ++round) {
            DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
            dialog.setDocumentName(QStringLiteral("sketch"));
            const Form form = formOf(dialog);
            QVERIFY(!form.exportPaper->isChecked());
            QVERIFY(!form.allLayers->isChecked());
            QVERIFY(form.lock->isChecked());
            form.exportPaper->setChecked(true);
            dialog.show();
            QString proposed;
            QString suffix;
            MTestDialogScript script;
            // The observer reads the file dialog's proposed file and default suffix while the
            // dialog is still open.
            script.observe([&](const MWidgetUtility::DialogRequest &request) {
                if (request.fileDialog) {
                    proposed = request.fileDialog->selectedFiles().value(0);
                    suffix = request.fileDialog->defaultSuffix();
                }
            });
            QTest::mouseClick(form.ok, Qt::LeftButton);
            // Canonical paths are compared, so a temporary folder reached through a link still
            // matches.
            QCOMPARE(QDir(QFileInfo(proposed).absolutePath()).canonicalPath(), QDir(folder.path()).canonicalPath());
            QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("sketch.jpg"));
            QCOMPARE(suffix, QStringLiteral("jpg"));
        }
    }

    // No file chosen: nothing is written and the dialog waits.
    void noFileChosen()
    {
        DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer());
        dialog.show();
        // With no file chosen, the remembered folder must stay as it was.
        const QString before = MSettings::instance()->lastFilesDir();
        MTestDialogScript script;
        QTest::mouseClick(formOf(dialog).ok, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(int(script.requests().first().kind), int(MWidgetUtility::FileDialog));
        QCOMPARE(MSettings::instance()->lastFilesDir(), before);
        // Only Cancel closes the dialog, with a Rejected result.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestDExport)
#include "tst_dexport.moc"
