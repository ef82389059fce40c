/*
 * Drives the colour controls of the real main window: the colour dock's picker and sliders, the
 * gradient dock, the screen picker, the colour converter dialog and the paper colour in Settings.
 * One window is opened in initTestCase and shared by every slot, which QTest runs in declaration
 * order, so the current colour, the colour history, the shown palette and the settings paper
 * colour carry over from one test to the next. Modal dialogs are driven by MTestModalDriver
 * callbacks that run while the dialog is open. MTestDialogScript answers the dialog requests the
 * window makes and keeps each request, so a test can count them and inspect their kind, colour,
 * alpha flag, icon and text.
 */
#include "dcolorutility.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mcolorgradientwidget.h"
#include "mcoloredit.h"
#include "mcolorlist.h"
#include "mcolorpickerbutton.h"
#include "mcolorlistwidget.h"
#include "mcolorpalettewidget.h"
#include "mcolorpickertool.h"
#include "mcolorslider.h"
#include "mcolorwidget.h"
#include "mgradientpalette.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "menum.h"
#include "mpalette.h"
#include "mpalettelist.h"
#include "mpaper.h"
#include "msettings.h"
#include "msettingsformat.h"
#include "mtestdialogscript.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

// The colour choosers in the real window: a colour chosen in the colour dock
// is the colour a stroke paints with; the gradient dock, the screen picker
// command and the colour converter set the colour a painter paints with next.
namespace {
// Page size handed to MTestMainWindow::open and, in paperColourKeepsItsAlpha, to newDocument, so
// every document here has the same page.
constexpr int W = 400;
constexpr int H = 300;

// Layer pixels are read as premultiplied; dividing the alpha back out gives channels that can be
// compared with the chosen colour. For the nearly opaque pixels checked in chosenColourPaints,
// this changes a channel by only a step or two.
QColor unpremultiplied(QRgb p)
{
    return QColor::fromRgba(qUnpremultiply(p));
}
} // namespace

// Each slot uses the single window built in initTestCase, and several read what an earlier slot
// left behind, so the slots are order-dependent.
class TestColorChoosers : public QObject
{
    Q_OBJECT

private:
    // Owned by the test; destroying it in cleanupTestCase also takes down every child widget, the
    // armed screen picker among them.
    std::unique_ptr<MMainWindow> window;
    // The screen picker the window armed; it goes with the window.
    QPointer<MColorPickerTool> armedPicker;

    // Looks a child up by object name anywhere under the window; findChild gives null when nothing
    // matches, and most callers dereference the result directly.
    template <class T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    // Start and end are document coordinates. A failed QVERIFY2 here returns only from this
    // helper: the failure is recorded, but the calling test goes on.
    void stroke(const QPointF &docFrom, const QPointF &docTo)
    {
        QVERIFY2(MTestMainWindow::drag(window->view(), docFrom, docTo), "the document is out of the view");
    }

    QImage layerPixels() const { return MTestMainWindow::layerPixels(window->view()->canvas()); }

    // Settings > Document: the paper colour typed, its colour button
    // clicked, then Ok; the text the field showed goes to shownText.
    bool pickTypedPaperColour(const QString &typed, QString *shownText = nullptr)
    {
        // The first lambda opens Settings; the second runs while that dialog is modal. The bool
        // returned is whileOpen's, and every caller checks it with QVERIFY.
        return MTestModalDriver::whileOpen(
            [this]() { child<QAction>("actionEditSettings")->trigger(); },
            [&](QDialog *dialog) {
                auto *paper = dialog->findChild<MColorEdit *>(QStringLiteral("editpaperColor"));
                // Without the paper colour editor, nothing is typed and Ok is not clicked.
                if (!paper)
                    return;
                MTestModalDriver::typeOver(paper->findChild<QLineEdit *>(), typed);
                // The colour editor holds a screen picker button as well as its swatch button;
                // only the non-picker buttons are clicked, which is what asks for the colour
                // dialog that the script or the modal driver then answers.
                for (QToolButton *button : paper->findChildren<QToolButton *>()) {
                    if (!qobject_cast<MColorPickerButton *>(button))
                        button->click();
                }
                // Read after the colour dialog has answered, so the text is what the editor took
                // back from it, not just what was typed.
                if (shownText)
                    *shownText = paper->findChild<QLineEdit *>()->text();
                // Ok closes Settings and applies the paper colour, which the callers then read
                // from MSettings.
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            });
    }

public:
    // QTEST_MAIN calls initMain before it builds the application object, so the shared GL contexts
    // are prepared before any window or canvas exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        // A W by H page shown in a 1400 by 900 window; later slots rely on this page holding the
        // strokes they draw.
        window = MTestMainWindow::open(QSize(W, H), QSize(1400, 900));
        QVERIFY(window);
    }

    void cleanupTestCase()
    {
        // The picker is a child of the window, so resetting the window destroys it and the
        // QPointer drops to null; the check fails if the picker outlived the window.
        window.reset();
        QVERIFY(armedPicker.isNull());
    }

    void docksHoldThePanels()
    {
        auto *colorDock = child<QDockWidget>("colorDockWidget");
        auto *gradientDock = child<QDockWidget>("gradientDockWidget");
        // Each panel must sit inside its own dock's content widget, not merely exist somewhere in
        // the window.
        QCOMPARE(window->colorWidget()->parentWidget(), colorDock->widget());
        QCOMPARE(window->gradientPalette()->parentWidget(), gradientDock->widget());
        for (const char *name : {"actionColorPickerTool", "actionColor_converter"}) {
            QVERIFY(child<QAction>(name)->isEnabled());
        }
    }

    // A colour chosen on the picker of the colour dock is the colour of the
    // next stroke's pixels.
    void chosenColourPaints()
    {
        // The dock may be hidden; QTRY_VERIFY waits until the picker is shown and has drawn its
        // image, since the colour is read from that image.
        window->showPanel(child<QDockWidget>("colorDockWidget"));
        MColorWidget *panel = window->colorWidget();
        MColorGradientWidget *picker = panel->gradientWidget();
        QTRY_VERIFY(picker->isVisible() && !picker->image().isNull());
        // Index 0 is the picker layout described next; the pixel read below depends on it.
        panel->typeCombo()->setCurrentIndex(0);
        // Panel 1: hue across, value down; a third across and a quarter down
        // is a strong green-cyan.
        const QPoint at(picker->width() / 3, picker->height() / 4);
        // The colour is read from the picker's own image at the clicked point, so the test does
        // not need the exact hue mapping; only a rough green-cyan is checked.
        QColor chosen = picker->image().pixelColor(at);
        QVERIFY2(chosen.green() > 150 && chosen.red() < 60, qPrintable(chosen.name()));
        // A click at that very point must make the pixel's colour current and move the green
        // slider to match.
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, at);
        MColorList *list = window->colors();
        QCOMPARE(list->currentColor(), chosen);
        QCOMPARE(panel->greenSlider()->value(), chosen.green());
        // The red slider's drag moves it a little further, keeping the rest.
        panel->redSlider()->setValue(chosen.red() + 20);
        chosen.setRed(chosen.red() + 20);
        QCOMPARE(list->currentColor(), chosen);

        MBrushList *brushes = window->libraries()->brushes();
        // Selects by description; with several matches the last one wins, and the QCOMPARE after
        // the loop fails if none matched.
        for (int i = 0; i < brushes->rowCount(); ++i) {
            if (brushes->brush(i)->description() == QLatin1String("round brush"))
                brushes->setCurrentRow(i);
        }
        QCOMPARE(brushes->currentBrush()->description(), QString("round brush"));

        MCanvas *canvas = window->view()->canvas();
        // Counts taken before the stroke so that exactly one new undo step and one new history
        // colour can be checked afterwards.
        const int before = canvas->undoStack()->count();
        const int historyBefore = list->count();
        stroke(QPointF(-120, -30), QPointF(120, 30));
        QCOMPARE(canvas->undoStack()->count(), before + 1);
        // The undo step's text names both the brush and the chosen colour, so a stroke in another
        // colour would show here as well.
        QCOMPARE(canvas->undoStack()->text(before), QString("Brush stroke: round brush, %1").arg(chosen.name()));

        const QImage painted = layerPixels();
        int opaque = 0;
        // Every pixel with alpha of at least 250 must be within 2 of the chosen colour in each
        // channel; fainter edge pixels are skipped, since unpremultiplying them loses precision.
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb p = painted.pixel(x, y);
                if (qAlpha(p) < 250)
                    continue;
                ++opaque;
                const QColor c = unpremultiplied(p);
                QVERIFY2(qAbs(c.red() - chosen.red()) <= 2 && qAbs(c.green() - chosen.green()) <= 2
                             && qAbs(c.blue() - chosen.blue()) <= 2,
                         qPrintable(QString("%1 at %2,%3 instead of %4").arg(c.name()).arg(x).arg(y).arg(chosen.name())));
            }
        }
        // Asking for more than 500 nearly opaque pixels keeps the loop above from passing on an
        // empty layer.
        QVERIFY2(opaque > 500, qPrintable(QString::number(opaque)));
        // The stroke's colour went into the history strip, once.
        QCOMPARE(list->count(), historyBefore + 1);
        QCOMPARE(list->colorAt(list->count() - 1), chosen);
    }

    void gradientDockChoosesTheColour()
    {
        auto *dock = child<QDockWidget>("gradientDockWidget");
        window->showPanel(dock);
        MGradientPalette *palette = window->gradientPalette();
        QTRY_VERIFY(palette->isVisible() && palette->width() > 40 && palette->height() > 40);
        // Clicks the palette's middle; the expected colour uses the same fractions with y counted
        // from the bottom, so on a 200 pixel high palette y 100 gives 0.5 and the top row gives 1.
        const QPoint at(palette->width() / 2, palette->height() / 2);
        QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, at);
        const double hm = palette->height();
        const QColor expected = palette->blendAt(at.x() / double(palette->width()), (hm - at.y()) / hm);
        QCOMPARE(window->colors()->currentColor(), expected);
        // The colour dock follows.
        QCOMPARE(window->colorWidget()->color(), expected);
        QCOMPARE(window->colorWidget()->blueSlider()->value(), expected.blue());

        QWidget *colors = window->colorWidget();
        QTRY_VERIFY(colors->isVisible());
        // The dock is widened to 200 and the test waits until the palette is over 150 wide, so the
        // screenshot kept below shows the palette at a readable size.
        window->resizeDocks({dock}, {200}, Qt::Horizontal);
        QTRY_VERIFY(palette->width() > 150);
        const QImage shot = window->grab().toImage();
        MTestScreenshot::keep(shot, QStringLiteral("kalmidraw-colour-docks.png"));
    }

    void pickerCommand()
    {
        QAction *action = child<QAction>("actionColorPickerTool");
        // Arming the picker shows its widget; armedPicker keeps a guarded pointer so
        // cleanupTestCase can check it is gone with the window.
        action->trigger();
        MColorPickerTool *tool = window->colorPicker();
        QVERIFY(tool);
        armedPicker = tool;
        QVERIFY(tool->isVisible());
        // A left-button release sent to the picker ends the pick: it must hide, and its colour
        // must become current in the colour list and the dock. Whatever colour lay under the
        // point, only agreement with tool->color() is checked.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(tool->mapToGlobal(QPoint(10, 10))),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tool, &release);
        QVERIFY(!tool->isVisible());
        QCOMPARE(window->colors()->currentColor(), tool->color());
        QCOMPARE(window->colorWidget()->color(), tool->color());
    }

    void converterCommand()
    {
        QString title;
        // The converter runs modally and trigger does not return until it closes, so this
        // zero-delay timer fires inside the dialog's event loop and sets the fields there.
        QTimer::singleShot(0, this, [&title]() {
            auto *dialog = qobject_cast<DColorUtility *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            dialog->findChild<QSpinBox *>("sbRGB_R")->setValue(12);
            dialog->findChild<QSpinBox *>("sbRGB_G")->setValue(34);
            dialog->findChild<QSpinBox *>("sbRGB_B")->setValue(56);
            // The colour reaches the brush through this button; the reject that follows closes the
            // dialog without any other effect.
            dialog->findChild<QPushButton *>("setBrushColorBtn")->click();
            dialog->reject();
        });
        child<QAction>("actionColor_converter")->trigger();
        QCOMPARE(title, QString("Color converter"));
        QCOMPARE(window->colors()->currentColor(), QColor(12, 34, 56));
        QCOMPARE(window->colorWidget()->redSlider()->value(), 12);
        // Once closed, no converter remains under the window.
        QVERIFY(!window->findChild<DColorUtility *>());
    }

    // "Add color to palette" puts the colour first in the painter's palette
    // shown by the palette dock, and in its file.
    void converterAddsToThePalette()
    {
        MColorPaletteWidget *panel = window->colorPaletteWidget();
        const int shown = window->libraries()->palettes()->currentRow();
        // The script answers the name prompt that the New button raises with "Converted"; it is
        // the only scripted request, as checked at the end.
        MTestDialogScript script;
        script.answerText(QStringLiteral("Converted"));
        panel->findChild<QToolButton *>(QStringLiteral("tbNew"))->click();
        MPalette *palette = window->libraries()->palettes()->current();
        // The new palette becomes the current one, and it must be the painter's own, not a system
        // palette.
        QVERIFY(palette && !palette->isSystem());
        const int count = palette->count();
        MTestModalDriver::onNextDialog("DColorUtility", [](QDialog *dialog) {
            dialog->findChild<QSpinBox *>("sbRGB_R")->setValue(3);
            dialog->findChild<QSpinBox *>("sbRGB_G")->setValue(141);
            dialog->findChild<QSpinBox *>("sbRGB_B")->setValue(59);
            dialog->findChild<QPushButton *>("addColorToPaletteBtn")->click();
            dialog->reject();
        });
        child<QAction>("actionColor_converter")->trigger();
        // The added colour goes to index 0, ahead of the rest, and the count grows by one.
        QCOMPARE(palette->colorAt(0), QColor(3, 141, 59));
        QCOMPARE(palette->count(), count + 1);
        QCOMPARE(window->libraries()->palettes()->current(), palette);
        // A fresh palette reads the file back, which shows the colour was written to disk, not
        // only held in memory.
        MPalette kept;
        QVERIFY(kept.readPaletteFile(palette->filePath()));
        QCOMPARE(kept.colorAt(0), QColor(3, 141, 59));
        QCOMPARE(script.requests().size(), 1);
        // The next tests find the palette shown before.
        panel->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(shown);
    }

    // The converter's hue boxes reach 360, a full turn: hue 0, typed or
    // stepped up to from 359, in HSV and in HSL.
    void converterHueFullTurn_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("typed");
        QTest::newRow("HSV typed") << "HSV" << true;
        QTest::newRow("HSV stepped up") << "HSV" << false;
        QTest::newRow("HSL typed") << "HSL" << true;
        QTest::newRow("HSL stepped up") << "HSL" << false;
    }

    void converterHueFullTurn()
    {
        QFETCH(QString, group);
        QFETCH(bool, typed);
        const bool hsv = group == QLatin1String("HSV");
        // Hue 360 is a full turn, so both rows must give the same colour as hue 0 with full
        // saturation and value, or full saturation and half lightness.
        const QColor expected = hsv ? QColor::fromHsv(0, 255, 255) : QColor::fromHsl(0, 255, 128);
        QString hex;
        int hueShown = -1;
        MTestModalDriver::onNextDialog("DColorUtility", [&](QDialog *dialog) {
            // The boxes are named after their group, such as sbHSV_H, so one lambda serves both
            // HSV and HSL.
            const QString prefix = QStringLiteral("sb%1_").arg(group);
            auto box = [dialog, &prefix](const char *part) {
                return dialog->findChild<QSpinBox *>(prefix + QLatin1String(part));
            };
            MTestModalDriver::typeOver(box("S"), QStringLiteral("255"));
            MTestModalDriver::typeOver(box(hsv ? "V" : "L"), hsv ? QStringLiteral("255") : QStringLiteral("128"));
            QSpinBox *hue = box("H");
            // Typed rows enter 360 directly; stepped rows enter 359 and press Up once, which must
            // also reach 360, not wrap to 0.
            MTestModalDriver::typeOver(hue, typed ? QStringLiteral("360") : QStringLiteral("359"));
            if (!typed)
                QTest::keyClick(hue, Qt::Key_Up);
            hueShown = hue->value();
            // Read before Set is clicked, so it shows the colour the converter itself took from
            // the boxes.
            hex = dialog->findChild<MColorEdit *>(QStringLiteral("hexEdit"))->color().name();
            dialog->findChild<QPushButton *>(QStringLiteral("setBrushColorBtn"))->click();
            dialog->reject();
        });
        child<QAction>("actionColor_converter")->trigger();
        QCOMPARE(hueShown, 360);
        QCOMPARE(hex, expected.name());
        QCOMPARE(window->colors()->currentColor().name(), expected.name());
    }

    // The colour dock's hue, saturation and value sliders make the colour
    // they read, from black and in either order: a grey keeps the hue the
    // hue slider shows.
    void slidersFromBlack_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("saturation, then value") << QStringList{"saturation", "value"};
        QTest::newRow("value, then saturation") << QStringList{"value", "saturation"};
    }

    void slidersFromBlack()
    {
        QFETCH(QStringList, order);
        window->showPanel(child<QDockWidget>("colorDockWidget"));
        MColorWidget *panel = window->colorWidget();
        QTRY_VERIFY(panel->isVisible());
        // Red first sets the hue slider to 0; black has no hue of its own, so the hue slider must
        // keep that 0 when black is set.
        window->colors()->setColor(QColor(Qt::red));
        window->colors()->setColor(QColor(Qt::black));
        QCOMPARE(panel->hueSlider()->value(), 0);
        for (const QString &name : order) {
            MColorSlider *slider = name == QLatin1String("saturation") ? panel->saturationSlider() : panel->valueSlider();
            slider->setFocus();
            // End moves a slider to its top, which must be 255 whichever slider goes first.
            QTest::keyClick(slider, Qt::Key_End);
            QCOMPARE(slider->value(), 255);
        }
        // Hue 0 with saturation and value at 255 reads as #ff0000, and the current colour and the
        // RGB sliders must agree with it.
        const QColor read = QColor::fromHsv(panel->hueSlider()->value(), panel->saturationSlider()->value(),
                                            panel->valueSlider()->value());
        QCOMPARE(read.name(), QStringLiteral("#ff0000"));
        QCOMPARE(window->colors()->currentColor().name(), read.name());
        QCOMPARE(panel->redSlider()->value(), 255);
        QCOMPARE(panel->greenSlider()->value(), 0);
    }

    // Settings > Document > Paper color keeps the alpha chosen in the colour
    // dialog, alpha 0 included, and a new document's paper takes it; a
    // colour that cannot hold alpha is not offered it.
    void paperColourKeepsItsAlpha_data()
    {
        QTest::addColumn<QColor>("chosen");
        QTest::newRow("alpha 128") << QColor(0, 0, 255, 128);
        QTest::newRow("alpha 0") << QColor(0, 0, 255, 0);
    }

    void paperColourKeepsItsAlpha()
    {
        QFETCH(QColor, chosen);
        QString paperText, gridText;
        QList<MWidgetUtility::DialogRequest> requests;
        {
            MTestDialogScript script;
            // Answers come in order: the first colour dialog, for the paper, gets the row's
            // colour; the second, for the grid, gets half-transparent blue.
            script.answerColor(chosen).answerColor(QColor(0, 0, 255, 128));
            // Finds an editor's swatch button: the first tool button that is not a screen picker
            // button, or null if there is none.
            auto swatchOf = [](MColorEdit *edit) {
                for (QToolButton *button : edit->findChildren<QToolButton *>()) {
                    if (!qobject_cast<MColorPickerButton *>(button))
                        return button;
                }
                return static_cast<QToolButton *>(nullptr);
            };
            const bool ran = MTestModalDriver::whileOpen(
                [this]() { child<QAction>("actionEditSettings")->trigger(); },
                [&](QDialog *dialog) {
                    auto *paper = dialog->findChild<MColorEdit *>(QStringLiteral("editpaperColor"));
                    auto *grid = dialog->findChild<MColorEdit *>(QStringLiteral("editgridColor"));
                    if (!paper || !grid)
                        return;
                    swatchOf(paper)->click();
                    swatchOf(grid)->click();
                    paperText = paper->findChild<QLineEdit *>()->text();
                    gridText = grid->findChild<QLineEdit *>()->text();
                    MTestScreenshot::keep(paper->parentWidget()->grab(), QStringLiteral("kalmidraw-paper-colour-alpha.png"));
                    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
                });
            QVERIFY(ran);
            requests = script.requests();
        }
        QCOMPARE(requests.size(), 2);
        QCOMPARE(MSettings::instance()->paperColor(), chosen);
        // The field shows the alpha too; alpha 128 blue, for example, reads #800000ff.
        QCOMPARE(paperText, chosen.name(QColor::HexArgb));
        QVERIFY(requests.at(0).alpha);
        // The grid colour cannot hold alpha: it is not offered.
        QVERIFY(!requests.at(1).alpha);
        // The half-transparent blue answer reaches the grid as opaque blue, alpha dropped.
        QCOMPARE(gridText, QStringLiteral("#0000ff"));
        QCOMPARE(MSettings::instance()->gridColor(), QColor(0, 0, 255));

        // A new document must take the settings' paper colour, alpha included, as a coloured
        // paper.
        QVERIFY(MTestMainWindow::newDocument(window.get(), QSize(W, H)));
        MPaper *paper = window->view()->canvas()->paper();
        QCOMPARE(paper->paperType(), int(MEnum::Colored));
        QCOMPARE(paper->paperColor(), chosen);
    }

    // A paper colour typed transparent opens the colour dialog as it is,
    // and the dialog's Ok, untouched, keeps it: alpha 0 whatever the RGB.
    void typedPaperColourOpensAsHeld_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("transparent black") << "#00000000";
        QTest::newRow("transparent blue") << "#000000ff";
    }

    void typedPaperColourOpensAsHeld()
    {
        QFETCH(QString, typed);
        // QColor reads eight hex digits as alpha first, so #000000ff is blue with alpha 0 and
        // #00000000 is black with alpha 0.
        const QColor held(typed);
        QVERIFY(held.isValid() && held.alpha() == 0);
        // White before and after, so the check sees a real change and later tests start from a
        // white paper colour.
        MSettings::instance()->set_paperColor(QColor(Qt::white));
        QString paperText;
        QList<MWidgetUtility::DialogRequest> requests;
        {
            MTestDialogScript script;
            script.answer(1); // the colour dialog's Ok, nothing touched
            QVERIFY(pickTypedPaperColour(typed, &paperText));
            requests = script.requests();
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().kind, MWidgetUtility::ColorDialog);
        QVERIFY(requests.first().alpha);
        // The dialog must open on the typed colour, alpha 0 included, not on an opaque version of
        // it.
        QCOMPARE(requests.first().color, held);
        QCOMPARE(paperText, typed);
        QCOMPARE(MSettings::instance()->paperColor(), held);
        MSettings::instance()->set_paperColor(QColor(Qt::white));
    }

    // The colour dialog itself, Ok pressed on it untouched, returns the
    // colour it opened on, alpha included: the settings file holds the paper
    // colour as typed.
    void untouchedColourDialogKeepsAlpha_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("transparent black") << "#00000000";
        QTest::newRow("half transparent") << "#80123456";
        QTest::newRow("transparent blue") << "#000000ff";
    }

    void untouchedColourDialogKeepsAlpha()
    {
        QFETCH(QString, typed);
        MSettings::instance()->set_paperColor(QColor(Qt::white));
        bool shown = false;
        // No script is installed here, so the real colour dialog opens; shown records that the
        // handler ran, and Ok is clicked with nothing changed.
        MTestModalDriver::onNextDialog(
            "QColorDialog",
            [&](QDialog *colors) {
                MTestScreenshot::keep(colors->grab(), QStringLiteral("colour-dialog-untouched-%1.png").arg(QTest::currentDataTag()));
                auto *buttons = colors->findChild<QDialogButtonBox *>();
                if (buttons && buttons->button(QDialogButtonBox::Ok))
                    buttons->button(QDialogButtonBox::Ok)->click();
            },
            &shown);
        QVERIFY(pickTypedPaperColour(typed));
        QVERIFY(shown);
        // The file's bytes, as the next start reads them.
        MSettings::instance()->sync();
        QFile file(MSettings::instance()->fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QColor stored = MSettingsFormat::fromText(file.readAll()).value(QStringLiteral("paperColor")).value<QColor>();
        // Compared as alpha-first hex text, so #80123456 must come back exactly as typed.
        QCOMPARE(stored.name(QColor::HexArgb), typed);
        MSettings::instance()->set_paperColor(QColor(Qt::white));
    }

    // Tools > Color converter: each text typed in the hex field and
    // entered sets the brush colour the field then shows, or is refused in
    // words with the field showing the colour still held.
    void converterHexSetsWhatItShows_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("applied");
        QTest::addColumn<int>("told");
        // Three digits expand, #fff becoming #ffffff; an alpha-first text is taken only when fully
        // opaque, so #ffabcdef gives #abcdef; #80abcdef and five digits are refused with one
        // warning, and the colour held stays #123456.
        QTest::newRow("six digits, then three") << QStringList{"#123456", "#fff"} << QStringList{"#123456", "#ffffff"} << 0;
        QTest::newRow("alpha first, opaque") << QStringList{"#123456", "#ffabcdef"} << QStringList{"#123456", "#abcdef"} << 0;
        QTest::newRow("alpha first, refused") << QStringList{"#123456", "#80abcdef"} << QStringList{"#123456", "#123456"} << 1;
        QTest::newRow("five digits, refused") << QStringList{"#123456", "#12345"} << QStringList{"#123456", "#123456"} << 1;
    }

    void converterHexSetsWhatItShows()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, applied);
        QFETCH(int, told);
        // Starts from black so the first text in each row makes a visible change.
        window->colors()->setColor(QColor(Qt::black));
        QStringList brush, shown;
        MTestDialogScript script;
        const bool ran = MTestModalDriver::whileOpen(
            [this]() { child<QAction>("actionColor_converter")->trigger(); },
            [&](QDialog *dialog) {
                auto *line = dialog->findChild<MColorEdit *>(QStringLiteral("hexEdit"))->findChild<QLineEdit *>();
                // After each text and Return, both the brush colour and the field's text are
                // recorded; the test expects the two lists to match each other and the expected
                // list.
                for (const QString &text : typed) {
                    line->setFocus();
                    MTestModalDriver::typeOver(line, text);
                    QTest::keyClick(line, Qt::Key_Return);
                    brush << window->colors()->currentColor().name();
                    shown << line->text();
                }
                MTestScreenshot::keep(dialog->grab(), QStringLiteral("converter-hex-%1.png").arg(QTest::currentDataTag()));
                dialog->reject();
            });
        QVERIFY(ran);
        QCOMPARE(brush, applied);
        QCOMPARE(shown, applied);
        QCOMPARE(script.requests().size(), told);
        if (told) {
            // The warning must be a warning box whose text opens with the refused text followed by
            // " is not ".
            QCOMPARE(script.requests().first().icon, QMessageBox::Warning);
            QVERIFY2(script.requests().first().text.startsWith(typed.last() + QStringLiteral(" is not ")),
                     qPrintable(script.requests().first().text));
        }
    }

    // The converter opens on the colour the painter paints with; a hex text
    // left with Tab or Shift+Tab is taken as Return takes it, one that names
    // no colour is refused in the same words and the colour held stays.
    void converterStartsOnTheColourAndTakesHexLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<int>("refusals");
        QTest::newRow("tab") << "#0a1b2c" << int(Qt::Key_Tab) << "#0a1b2c" << 0;
        QTest::newRow("shift+tab, three digits") << "#fa0" << int(Qt::Key_Backtab) << "#ffaa00" << 0;
        QTest::newRow("tab, five digits") << "#12345" << int(Qt::Key_Tab) << "#c86432" << 1;
    }

    void converterStartsOnTheColourAndTakesHexLeft()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, taken);
        QFETCH(int, refusals);
        // Painting colour 200, 100, 50 is #c86432; the refused five-digit row expects exactly that
        // colour to stay held.
        const QColor painting(200, 100, 50);
        window->colors()->setColor(painting);
        QColor opened, held;
        QString openedText, shown;
        MTestDialogScript script;
        const bool ran = MTestModalDriver::whileOpen(
            [this]() { child<QAction>("actionColor_converter")->trigger(); },
            [&](QDialog *dialog) {
                auto *converter = qobject_cast<DColorUtility *>(dialog);
                auto *line = dialog->findChild<MColorEdit *>(QStringLiteral("hexEdit"))->findChild<QLineEdit *>();
                opened = converter->color();
                openedText = line->text();
                // The framework's own activation: focus moves between the
                // dialog's fields whichever window the X server made active.
                QApplication::setActiveWindow(dialog);
                line->setFocus();
                MTestModalDriver::typeOver(line, typed);
                // Backtab is sent with Shift held, as a real Shift+Tab would arrive.
                QTest::keyClick(line, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                held = converter->color();
                shown = line->text();
                // Set sends the held colour to the brush, so the brush ends on the taken colour,
                // or on the painting colour when the text was refused.
                dialog->findChild<QPushButton *>(QStringLiteral("setBrushColorBtn"))->click();
                dialog->reject();
            });
        QVERIFY(ran);
        QCOMPARE(opened, painting);
        QCOMPARE(openedText, painting.name());
        QCOMPARE(held.name(), taken);
        QCOMPARE(shown, taken);
        QCOMPARE(window->colors()->currentColor().name(), taken);
        // One refusal warning for the five-digit row and none for the others.
        QCOMPARE(script.requests().size(), refusals);
    }

    void clearHistoryEmptiesTheStrip()
    {
        MColorList *list = window->colors();
        // Earlier slots, chosenColourPaints among them, left colours in the history, so the strip
        // starts non-empty.
        QVERIFY(list->count() > 0);
        MColorListWidget *strip = window->colorWidget()->colorListWidget();
        // The bottom-left cell belongs to the history row while the history holds colours; once it
        // is cleared, the generated row takes that cell, and the current colour falls back to
        // black.
        QCOMPARE(strip->cellAt(QPointF(2, strip->height() - 2)).first, int(MColorListWidget::HistoryRow));
        child<QAction>("actionClearColorHisto")->trigger();
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->currentColor(), QColor(Qt::black));
        QCOMPARE(window->colorWidget()->color(), QColor(Qt::black));
        QCOMPARE(strip->cellAt(QPointF(2, strip->height() - 2)).first, int(MColorListWidget::GeneratedRow));
    }
};

// QTEST_MAIN calls initMain, builds the application and runs the private slots in the order they
// are declared, which the carried-over state depends on.
QTEST_MAIN(TestColorChoosers)
#include "tst_colorchoosers.moc"
