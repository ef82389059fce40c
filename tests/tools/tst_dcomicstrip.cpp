/*
 * Tests the comic strip grid settings dialog. The dialog is opened through the tool, and a script
 * filled in by each test acts for the painter. The fixture builds one unshown canvas view, an
 * MTools on it and one comic strip tool, once for all tests; init puts the tool back to a 4 x 3
 * grid before each test. Tests check the dialog's boxes and ranges, what Ok and Cancel change on
 * the tool, refusals shown in message boxes, and the resulting cell rectangles and lines.
 */
#include "dcomicstrip.h"
#include "mcanvas.h"
#include "mcomicstriptool.h"
#include "mtestdocumentview.h"
#include "mtestdialogscript.h"
#include "mtestglcontext.h"
#include "mtestmodaldriver.h"
#include "mtestview.h"
#include "mtools.h"
#include "mwidget.h"

#include <QMetaProperty>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

// The grid settings dialog over the registry's comic-strip tool on a canvas
// view of 500 x 600 that is never shown.
namespace {
// Property names in a fixed order. spies() makes its spies in this order, field_data's property
// column indexes into it, and the box names in noRoom follow it.
const char *const kProperties[] = {"topMargin", "leftMargin", "bottomMargin", "rightMargin",
                                   "rowGap",    "colGap",     "rows",         "columns"};
} // namespace

class TestDComicStrip : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MWidget> view;
    std::unique_ptr<MTools> tools;
    // Created with tools as parent and installed as its tool. It is not deleted here, and
    // cleanupTestCase only resets tools.
    MComicStripTool *tool = nullptr;

    // Runs the dialog from the tool, as its bar's "Settings" does, with the
    // script playing the painter.
    void settings(const std::function<void(QDialog *)> &script)
    {
        bool ran = false;
        // The driver is armed before reset(), because the modal dialog runs its own event loop and
        // test code after the call would run only once the dialog had closed.
        MTestModalDriver::onNextDialog("DComicStrip", script, &ran);
        tool->reset();
        // ran stays false unless the driver ran the script, so a missing dialog fails the test
        // instead of passing quietly.
        QVERIFY(ran);
    }

    static QSpinBox *box(QDialog *dialog, const QString &name) { return dialog->findChild<QSpinBox *>(name); }
    static void press(QDialog *dialog, const char *button)
    {
        // The click is a real mouse click on the named push button, so the dialog's own button
        // handling runs.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }

    // One spy per change signal, in the order of kProperties.
    std::vector<std::unique_ptr<QSignalSpy>> spies() const
    {
        std::vector<std::unique_ptr<QSignalSpy>> list;
        for (const char *name : kProperties) {
            // Each property is looked up by name on the tool's meta-object, and the spy watches
            // that property's notify signal.
            const QMetaProperty property = tool->metaObject()->property(tool->metaObject()->indexOfProperty(name));
            // A leading "2" is the prefix Qt's SIGNAL macro puts before a signature, which the
            // string-based QSignalSpy constructor expects.
            const QByteArray signal = "2" + property.notifySignal().methodSignature();
            list.emplace_back(new QSignalSpy(tool, signal.constData()));
        }
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestView::prepare(QSize(500, 600)));
        view.reset(new MTestDocumentView);
        // The view is 800 x 800 and is never shown. The document size was set to 500 x 600 by
        // prepare before the view was made.
        view->resize(800, 800);
        tools.reset(new MTools);
        tools->set_widget(view.get());
        tool = new MComicStripTool(MTool::ComicStripTool, tools.get());
        tools->setTool(tool);
    }

    void cleanupTestCase()
    {
        // The widget is taken from the tools before the tools and then the view are destroyed.
        tools->set_widget(nullptr);
        tools.reset();
        view.reset();
    }

    // Back to the defaults and their 4 x 3 grid.
    void init()
    {
        tool->set_rows(4);
        tool->set_columns(3);
        for (const char *name : {"topMargin", "leftMargin", "bottomMargin", "rightMargin"})
            tool->setProperty(name, 100.0);
        tool->set_rowGap(30);
        tool->set_colGap(30);
        // setup lays the grid out from the values just set: 4 rows times 3 columns gives the 12
        // cells checked below.
        tool->setup();
        QCOMPARE(tool->cells().size(), 12);
    }

    void field_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("property"); // index in kProperties
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("top margin") << "editTopMargin" << 0 << 0 << 5000;
        QTest::newRow("left margin") << "editLeftMargin" << 1 << 0 << 5000;
        QTest::newRow("bottom margin") << "editBottomMargin" << 2 << 0 << 5000;
        QTest::newRow("right margin") << "editRightMargin" << 3 << 0 << 5000;
        QTest::newRow("row gap") << "editRowGap" << 4 << 0 << 5000;
        QTest::newRow("column gap") << "editColGap" << 5 << 0 << 5000;
        // Rows and columns start at 1 and stop at 100; margins and gaps run from 0 to 5000.
        QTest::newRow("rows") << "editRows" << 6 << 1 << 100;
        QTest::newRow("columns") << "editColumns" << 7 << 1 << 100;
    }

    // Each box shows its property as a whole number, keeps to its range, and
    // Ok writes what the painter typed to that property alone.
    void field()
    {
        QFETCH(QString, box);
        QFETCH(int, property);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        const char *name = kProperties[property];
        // No gaps: 23 rows or columns still leave room for their cells.
        tool->set_rowGap(0);
        tool->set_colGap(0);
        // 17.4 checks the rounding: the box must show 17.
        tool->setProperty(name, 17.4);
        // The spies are made after the setup above, so they count only changes made by the dialog.
        const auto spy = spies();
        int shown = -1, below = -1, above = -1;
        settings([&](QDialog *dialog) {
            QSpinBox *edit = ::TestDComicStrip::box(dialog, box);
            shown = edit->value();
            // Values one past each end check that the box clamps to its own range.
            edit->setValue(minimum - 1);
            below = edit->value();
            edit->setValue(maximum + 1);
            above = edit->value();
            // Typing replaces whatever the clamping left, so the value written on Ok is always 23.
            MTestModalDriver::typeOver(edit, QStringLiteral("23"));
            press(dialog, "btnOk");
        });
        QCOMPARE(shown, 17);
        QCOMPARE(below, minimum);
        QCOMPARE(above, maximum);
        QCOMPARE(tool->property(name).toDouble(), 23.0);
        // Only the spy at the edited property's index may have fired, and only once.
        for (int i = 0; i < int(spy.size()); ++i)
            QCOMPARE(spy.at(i)->count(), i == property ? 1 : 0);
    }

    // Values that leave no room for a cell on the 500 x 600 page are refused
    // in words, the dialog stays open and the tool keeps its grid; values that
    // leave a pixel are taken.
    void noRoom_data()
    {
        QTest::addColumn<QStringList>("values"); // top, left, bottom, right, row gap, column gap, rows, columns
        QTest::addColumn<QString>("refusal");   // empty: taken
        const QString words = QStringLiteral(
            "The margins and gaps leave no room for the cells: %1 rows and %2 columns with them need more than a "
            "paper of 500 x 600 pixels. Make the margins, the gaps or the number of cells smaller.");
        QTest::newRow("margins past the paper")
            << QStringList{"600", "600", "600", "600", "30", "30", "4", "3"} << words.arg(4).arg(3);
        QTest::newRow("99 x 99 cells") << QStringList{"100", "100", "100", "100", "30", "30", "99", "99"}
                                       << words.arg(99).arg(99);
        // With two columns over 500 pixels, each column is 250 wide, and a 250 gap leaves 0 for
        // the cell.
        QTest::newRow("a gap as wide as a column") << QStringList{"0", "0", "0", "0", "0", "250", "1", "2"}
                                                   << words.arg(1).arg(2);
        // 300 + 300 of vertical margin uses the whole 600 height.
        QTest::newRow("margins meeting") << QStringList{"300", "0", "300", "0", "0", "0", "1", "1"}
                                         << words.arg(1).arg(1);
        // A gap of 249 leaves each of the two columns a cell 1 pixel wide and 600 high.
        QTest::newRow("a pixel left") << QStringList{"0", "0", "0", "0", "0", "249", "1", "2"} << QString();
    }

    void noRoom()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, refusal);
        const char *const boxes[] = {"editTopMargin", "editLeftMargin", "editBottomMargin", "editRightMargin",
                                     "editRowGap",    "editColGap",     "editRows",         "editColumns"};
        // The cells are copied before the dialog so the count can be compared after a refusal.
        const QVector<MComicStripCell> before = tool->cells();
        // Made before the dialog opens, so it records the message box that a refusal shows.
        MTestDialogScript script;
        bool stayedOpen = false;
        settings([&](QDialog *dialog) {
            for (int i = 0; i < 8; ++i)
                MTestModalDriver::typeOver(box(dialog, QLatin1String(boxes[i])), values.at(i));
            press(dialog, "btnOk");
            // A refusal keeps the dialog visible after Ok, and Cancel then closes it so the modal
            // loop ends and settings() returns.
            stayedOpen = dialog->isVisible();
            if (stayedOpen)
                press(dialog, "btnCancel");
        });
        if (refusal.isEmpty()) {
            QVERIFY(!stayedOpen);
            // Taken values show no message, and the grid becomes 2 cells, the second 1 x 600 as
            // worked out in the data.
            QCOMPARE(script.requests().size(), 0);
            QCOMPARE(tool->cells().size(), 2);
            QCOMPARE(tool->cells().at(1).rect.size(), QSizeF(1, 600));
            return;
        }
        QVERIFY(stayedOpen);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().icon, QMessageBox::Warning);
        QCOMPARE(script.requests().first().title, QStringLiteral("Comic strip"));
        QCOMPARE(script.requests().first().text, refusal);
        // These are the values from init, so the typed values were not written anywhere.
        QCOMPARE(tool->rows(), 4);
        QCOMPARE(tool->topMargin(), 100.0);
        QCOMPARE(tool->cells().size(), before.size());
        for (const MComicStripCell &cell : tool->cells())
            QVERIFY(cell.rect.width() > 0 && cell.rect.height() > 0);
    }

    // Cancel, after every box was changed, leaves the tool as it was.
    void cancelChangesNothing()
    {
        // Every cell is selected first, so the test can also check that Cancel keeps the
        // selection.
        tool->select(true, -1);
        const QVector<MComicStripCell> cells = tool->cells();
        const auto spy = spies();
        QSignalSpy changed(tool, &MTool::toolChanged);
        QString title;
        settings([&](QDialog *dialog) {
            title = dialog->windowTitle();
            // Every spin box gets 7, whatever its property.
            for (QSpinBox *edit : dialog->findChildren<QSpinBox *>())
                MTestModalDriver::typeOver(edit, QStringLiteral("7"));
            press(dialog, "btnCancel");
        });
        QCOMPARE(title, QStringLiteral("Comic strip"));
        for (const auto &s : spy)
            QCOMPARE(s->count(), 0);
        // toolChanged is checked as well as each property's own signal, so a bulk change would
        // also be caught.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(tool->rows(), 4);
        QCOMPARE(tool->topMargin(), 100.0);
        QCOMPARE(tool->cells().size(), cells.size());
        for (int i = 0; i < cells.size(); ++i) {
            QCOMPARE(tool->cells().at(i).rect, cells.at(i).rect);
            QVERIFY(tool->cells().at(i).selected);
        }
    }

    // Ok lays the grid out again from the new values, and the old cells'
    // selection goes with them.
    void okLaysTheGridOut()
    {
        tool->selectAll();
        // This check makes sure there is a canvas selection before Ok, so its clearing afterwards
        // means something.
        QVERIFY(!view->canvas()->selection()->path().isEmpty());
        QSignalSpy changed(tool, &MTool::toolChanged);
        settings([&](QDialog *dialog) {
            const struct { const char *name; const char *value; } edits[] = {
                {"editTopMargin", "50"}, {"editLeftMargin", "20"}, {"editBottomMargin", "0"},
                {"editRightMargin", "80"}, {"editRowGap", "10"}, {"editColGap", "0"},
                {"editRows", "2"}, {"editColumns", "5"}};
            for (const auto &e : edits)
                MTestModalDriver::typeOver(box(dialog, QLatin1String(e.name)), QLatin1String(e.value));
            press(dialog, "btnOk");
        });
        QVERIFY(changed.count() > 0);
        // The layout area is 400 x 550: columns 80 wide, rows 275 high less the gap.
        const QPointF o = view->canvas()->paper()->paintedRect().topLeft();
        QCOMPARE(tool->cells().size(), 10);
        // Cell 0 is row 0, column 0: x 20 for the left margin, and y 50 plus half the 10 gap,
        // giving 55.
        QCOMPARE(tool->cells().at(0).rect, QRectF(o + QPointF(20, 55), QSizeF(80, 265)));
        // With five columns, cell 6 is row 1, column 1: x 20 + 80, y 50 + 275 + 5.
        QCOMPARE(tool->cells().at(6).rect, QRectF(o + QPointF(100, 330), QSizeF(80, 265)));
        QCOMPARE(tool->cells().at(9).rect, QRectF(o + QPointF(340, 330), QSizeF(80, 265)));
        // Ten vertical lines are two for each of the five columns; with a column gap of 0,
        // neighbouring lines fall at the same x.
        QCOMPARE(tool->verticalLines().size(), 10);
        // Each row's two lines are inset by half the gap from its 275-high band: 55 and 320, then
        // 330 and 595.
        QCOMPARE(tool->horizontalLines(), QVector<double>({o.y() + 55, o.y() + 320, o.y() + 330, o.y() + 595}));
        for (const MComicStripCell &cell : tool->cells())
            QVERIFY(!cell.selected);
        QVERIFY(view->canvas()->selection()->path().isEmpty());
    }
};

QTEST_MAIN(TestDComicStrip)
#include "tst_dcomicstrip.moc"
