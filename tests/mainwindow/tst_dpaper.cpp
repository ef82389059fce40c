// The paper dialogs: the paper of the open document, the papers folder, and
// the conversion of standard paper sizes to pixels.

#include "dpaper.h"
#include "dpaperlist.h"
#include "dpapersize.h"
#include "mcanvas.h"
#include "menum.h"
#include "mfolders.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mpaper.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestscreenshot.h"
#include "mundostack.h"
#include "mutility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <memory>

// Qt Test runs each private slot below as one test, calling initTestCase once first and init and
// cleanup around every other slot, so each test meets a fresh document and cleared paper settings.
class TestPaper : public QObject
{
    Q_OBJECT

private:
    // Made in init as a 1000 x 500 document and dropped in cleanup, so sizes, colours and undo
    // steps from one test never reach the next.
    std::unique_ptr<MCanvas> canvas;
    // Replaced in every init; listAddsAndRemoves builds its source file path inside it, outside
    // the papers folder.
    std::unique_ptr<MTestFolder> folder;

    // findChild searches the dialog's whole widget tree by object name and type and gives null
    // when nothing matches, so the names used below must match the dialogs' own widget names.
    template <class T>
    static T *child(QWidget &dialog, const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }

    // Saves an 8 x 8 dark yellow PNG at path and returns that path, or an empty string when saving
    // fails, so callers check the result with isEmpty.
    static QString image(const QString &path)
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        return picture.save(path, "PNG") ? path : QString();
    }

public:
    // QTEST_MAIN calls this static before it creates the application object, so the shared
    // contexts are prepared before any window or canvas exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        // Every test builds a canvas, so a failed initialization here stops the whole run rather
        // than failing each test on its own.
        QVERIFY(MOpenGL::instance()->initialize());
    }

    void init()
    {
        // The size dialog keeps its choices under PaperSize, so clearing them here makes
        // defaultsAndEdits and the paperSize rows start from the defaults whatever ran before.
        MSettings::instance()->clear();
        QSettings().remove(QStringLiteral("PaperSize"));
        QSettings().remove(QStringLiteral("Paper"));
        folder.reset(new MTestFolder);
        // The 1000 x 500 size is what ratioLock, okAppliesThePaper and the undo checks compare
        // against.
        canvas = MTestCanvas::createDocument(QSize(1000, 500));
        QVERIFY(canvas);
    }

    // Only the canvas goes here; the folder lives until the next init replaces it.
    void cleanup() { canvas.reset(); }

    void ratioLock_data()
    {
        // Locked keeps the ratio 2: width 600 gives height 300, then height 100 gives width 200.
        // Unlocked, the ratio 600 / 500 = 1.2 is kept, so height 100 gives width 120.
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("second");
        // Locked: 1000 x 500 edited to width 600, then height 100.
        QTest::newRow("locked") << true << QSize(600, 300) << QSize(200, 100);
        // Unlocked: the edit sets a new ratio of 600 / 500, which the later locked edit keeps.
        QTest::newRow("unlocked") << false << QSize(600, 500) << QSize(120, 100);
    }

    void ratioLock()
    {
        QFETCH(bool, locked);
        QFETCH(QSize, first);
        QFETCH(QSize, second);
        DPaper dialog(canvas->paper());
        auto *width = child<QSpinBox>(dialog, "widthSpinBox");
        auto *height = child<QSpinBox>(dialog, "heightSpinBox");
        QCOMPARE(QSize(width->value(), height->value()), QSize(1000, 500));
        child<QCheckBox>(dialog, "cbLock")->setChecked(locked);
        width->setValue(600);
        QCOMPARE(QSize(width->value(), height->value()), first);
        // Locking after the free edit takes the ratio from the values shown then, 600 x 500, not
        // from the paper the dialog opened with.
        if (!locked)
            child<QCheckBox>(dialog, "cbLock")->setChecked(true);
        height->setValue(100);
        QCOMPARE(QSize(width->value(), height->value()), second);
    }

    // Ok applies the paper as one undo step, the size with it when it changed.
    void okAppliesThePaper_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("size untouched") << 0;
        QTest::newRow("size edited") << 600;
    }

    void okAppliesThePaper()
    {
        QFETCH(int, width);
        // Taken before the dialog opens, so the check after Ok shows that the resize kept the
        // paper's centre.
        const QPointF centre = canvas->paper()->paintedRect().center();
        const QColor colour = canvas->paper()->paperColor();
        DPaper dialog(canvas->paper());
        // The window records the wanted paper as the document's undo step.
        connect(&dialog, &DPaper::paperWanted, canvas.get(), &MCanvas::updatePaper);
        // Width 0 leaves the size as it was; cbLock is left as the dialog set it, and the expected
        // 600 x 300 shows it starts checked.
        if (width)
            child<QSpinBox>(dialog, "widthSpinBox")->setValue(width);
        child<QCheckBox>(dialog, "cbAutoExtent")->setChecked(true);
        child<QSpinBox>(dialog, "sbExtent")->setValue(33);
        // The script must exist before the click, since the colour dialog opened by btnEditColor
        // takes its answer from it.
        MTestDialogScript script;
        script.answerColor(QColor(200, 10, 10));
        child<QPushButton>(dialog, "btnEditColor")->click();
        child<QPushButton>(dialog, "btnOk")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Picking a colour also switches the paper type to Colored.
        QCOMPARE(canvas->paper()->paperType(), int(MEnum::Colored));
        QCOMPARE(canvas->paper()->paperColor(), QColor(200, 10, 10));
        QVERIFY(canvas->paper()->autoExtent());
        QCOMPARE(canvas->paper()->paintMargin(), 33.0);
        // Colour, extent, margin and size all go into this one step, so a single undo must restore
        // every one of them.
        QCOMPARE(canvas->undoStack()->count(), 1);
        QCOMPARE(canvas->undoStack()->text(0), QStringLiteral("Change paper"));
        QCOMPARE(canvas->paper()->paintedRect().size(), width ? QSizeF(600, 300) : QSizeF(1000, 500));
        QCOMPARE(canvas->paper()->paintedRect().center(), centre);
        // Undo returns the size, colour and extent flag together, and redo puts the new colour and
        // size back.
        canvas->undoStack()->undo();
        QCOMPARE(canvas->paper()->paintedRect().size(), QSizeF(1000, 500));
        QCOMPARE(canvas->paper()->paperColor(), colour);
        QVERIFY(!canvas->paper()->autoExtent());
        canvas->undoStack()->redo();
        QCOMPARE(canvas->paper()->paperColor(), QColor(200, 10, 10));
        QCOMPARE(canvas->paper()->paintedRect().size(), width ? QSizeF(600, 300) : QSizeF(1000, 500));
    }

    // The size keeps the paper's centre: far out, the dialog says how large
    // the paper can be there and takes no more, and Ok gives that paper
    // about the same centre.
    void sizeBoundedByWhatTheDocumentHolds_data()
    {
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QSize>("largest");
        // 100000 x 100000 is the spin boxes' own maximum and means no bound. Far out, a side is
        // twice the room left from the centre to the edge the document holds, so moving right
        // narrows only the width and moving up lowers only the height.
        QTest::newRow("centred") << QPointF(0, 0) << QSize(100000, 100000);
        QTest::newRow("far right") << QPointF(1000000, 0) << QSize(97152, 100000);
        QTest::newRow("far up") << QPointF(0, -1040000) << QSize(100000, 17152);
    }

    void sizeBoundedByWhatTheDocumentHolds()
    {
        QFETCH(QPointF, centre);
        QFETCH(QSize, largest);
        QRectF paper(0, 0, 1000, 500);
        paper.moveCenter(centre);
        canvas->paper()->setPaintedRect(paper);
        DPaper dialog(canvas->paper());
        connect(&dialog, &DPaper::paperWanted, canvas.get(), &MCanvas::updatePaper);
        auto *width = child<QSpinBox>(dialog, "widthSpinBox");
        auto *height = child<QSpinBox>(dialog, "heightSpinBox");
        auto *label = child<QLabel>(dialog, "largestLabel");
        // Any side below 100000 means the centre limits the size, and only then is the label
        // shown.
        const bool bounded = largest != QSize(100000, 100000);
        QCOMPARE(QSize(width->maximum(), height->maximum()), largest);
        QCOMPARE(label->isVisibleTo(&dialog), bounded);
        if (bounded) {
            QVERIFY2(label->text().contains(QStringLiteral("at most %1 x %2 pixels").arg(largest.width()).arg(largest.height())),
                     qPrintable(label->text()));
            // The screenshot is kept only in the bounded rows, where the label is visible.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            MTestScreenshot::keep(dialog.grab(), QStringLiteral("paper-largest.png"));
        }
        // Unlocked, each side can be pushed to 100000 on its own; QSpinBox clamps the value to its
        // maximum, so the paper applied is the largest shown.
        child<QCheckBox>(dialog, "cbLock")->setChecked(false);
        width->setValue(100000);
        height->setValue(100000);
        child<QPushButton>(dialog, "btnOk")->click();
        QCOMPARE(canvas->paper()->paintedRect().size(), QSizeF(largest));
        QCOMPARE(canvas->paper()->paintedRect().center(), centre);
    }

    void paperMustExist()
    {
        DPaper dialog(canvas->paper());
        auto *type = child<QComboBox>(dialog, "cbPaperType");
        // The type is found by its data, not its position, so reordering the combo's items does
        // not change what this test picks.
        type->setCurrentIndex(type->findData(int(MEnum::Paper)));
        child<QLineEdit>(dialog, "editPaperName")->setText(QStringLiteral("none.jpg"));
        // The script records each message box, so the single request checked below shows that Ok
        // raised one error and closed nothing.
        MTestDialogScript script;
        child<QPushButton>(dialog, "btnOk")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, QStringLiteral("Please choose a valid paper name."));
        // A rejected Ok leaves the document's paper type untouched.
        QVERIFY(canvas->paper()->paperType() != int(MEnum::Paper));
    }

    // The first run fills the empty user papers folder from the system one.
    void listCopiesTheSystemPapers()
    {
        const QString user = MFolders::papersDirectory(MFolders::UserPath);
        const QString system = MFolders::papersDirectory(MFolders::SystemPath);
        // An empty user folder is what makes the list treat this as its first run.
        QDir(user).removeRecursively();
        QDir().mkpath(user);
        // A system paper is written only when none is there and removed again at the end, so an
        // existing installation is left as it was.
        const bool made = !QFile::exists(system + "paper-01.jpg");
        if (made)
            QVERIFY(!image(system + "paper-01.jpg").isEmpty());
        // Building the list does the copy; the check right after needs no further step.
        DPaperList list(QStringLiteral("paper-01.jpg"));
        QVERIFY(QFile::exists(user + "paper-01.jpg"));
        // QTRY_COMPARE keeps retrying until its timeout, since the current item may not be set at
        // once.
        QTRY_COMPARE(child<QListView>(list, "listView")->currentIndex().data().toString(),
                     QStringLiteral("paper-01.jpg"));
        child<QPushButton>(list, "btnChoose")->click();
        QCOMPARE(list.result(), int(QDialog::Accepted));
        QCOMPARE(list.fileName(), QStringLiteral("paper-01.jpg"));
        if (made)
            QFile::remove(system + "paper-01.jpg");
    }

    // Adding copies a new file in, under its own name; a taken name copies nothing.
    void listAddsAndRemoves()
    {
        const QString user = MFolders::papersDirectory(MFolders::UserPath);
        // keep.png is a bystander: it must survive the removal of the added file.
        QVERIFY(!image(user + "keep.png").isEmpty());
        const QString source = image(folder->filePath("Fine-Grain.png"));
        DPaperList list(QString{});
        {
            MTestDialogScript script;
            // The script answers the file dialog opened by btnAdd with source.
            script.answerFile(source);
            child<QPushButton>(list, "btnAdd")->click();
            QVERIFY(QFile::exists(user + "Fine-Grain.png"));
            QCOMPARE(list.fileName(), QStringLiteral("Fine-Grain.png"));
            // Adding also stores the folder of the chosen file as the last files folder.
            QCOMPARE(MSettings::instance()->lastFilesDir(), MUtility::fileDirectory(source));
        }
        {
            // Same name, new red content: a copy would change the bytes compared below.
            QFile::remove(source);
            QImage other(2, 2, QImage::Format_RGB32);
            other.fill(Qt::red);
            QVERIFY(other.save(source, "PNG"));
            const QByteArray before = [&] { QFile f(user + "Fine-Grain.png"); f.open(QIODevice::ReadOnly); return f.readAll(); }();
            MTestDialogScript script;
            script.answerFile(source);
            child<QPushButton>(list, "btnAdd")->click();
            // Two requests, the file dialog and a message titled Papers, while the stored file
            // keeps its earlier bytes.
            QCOMPARE(script.requests().size(), 2);
            QCOMPARE(script.requests().last().title, QStringLiteral("Papers"));
            QFile f(user + "Fine-Grain.png");
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        {
            QTRY_COMPARE(child<QListView>(list, "listView")->currentIndex().data().toString(),
                         QStringLiteral("Fine-Grain.png"));
            MTestDialogScript script;
            // Button 1 answers the confirmation; the checks below show that it removes only the
            // selected file.
            script.answer(1);
            child<QPushButton>(list, "btnRemove")->click();
            QVERIFY(!QFile::exists(user + "Fine-Grain.png"));
            QVERIFY(QFile::exists(user + "keep.png"));
        }
    }

    void paperSize_data()
    {
        // type, unit and orientation are combo indexes: 4 is A4, 6 is A6, unit 0 inches and 1
        // millimetres, orientation 1 landscape.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("ppi");
        QTest::addColumn<QSizeF>("paper");
        QTest::addColumn<QSize>("pixels");

        // Pixels are truncated, not rounded: 8.27 x 96 = 793.92 gives 793, and 11.69 x 96 =
        // 1122.24 gives 1122. At 300 dpi, 297 mm gives 3507.87, which becomes 3507.
        QTest::newRow("A4 96 dpi inches") << 4 << 0 << 0 << "96" << QSizeF(8.27, 11.69) << QSize(793, 1122);
        QTest::newRow("A4 landscape 300 dpi mm") << 4 << 1 << 1 << "300" << QSizeF(297, 210) << QSize(3507, 2480);
        QTest::newRow("A6 72 dpi mm") << 6 << 1 << 0 << "72" << QSizeF(105, 148) << QSize(297, 419);
        // A typed resolution counts as typed.
        QTest::newRow("typed 200") << 4 << 0 << 0 << "200" << QSizeF(8.27, 11.69) << QSize(1654, 2338);
    }

    void paperSize()
    {
        QFETCH(int, type);
        QFETCH(int, unit);
        QFETCH(int, orientation);
        QFETCH(QString, ppi);
        QFETCH(QSizeF, paper);
        QFETCH(QSize, pixels);
        DPaperSize dialog;
        child<QComboBox>(dialog, "typeComboBox")->setCurrentIndex(type);
        child<QComboBox>(dialog, "unitComboBox")->setCurrentIndex(unit);
        child<QComboBox>(dialog, "orientationComboBox")->setCurrentIndex(orientation);
        // setEditText puts the value in the editable line, so a resolution that is not in the list
        // is still used.
        child<QComboBox>(dialog, "ppiComboBox")->setEditText(ppi);
        QCOMPARE(child<QDoubleSpinBox>(dialog, "widthDoubleSpinBox")->value(), paper.width());
        QCOMPARE(child<QDoubleSpinBox>(dialog, "heightDoubleSpinBox")->value(), paper.height());
        QCOMPARE(QSize(dialog.pixelWidth(), dialog.pixelHeight()), pixels);
    }

    void defaultsAndEdits()
    {
        {
            DPaperSize dialog;
            // The defaults are A4 in inches at 96 dpi.
            QCOMPARE(QSize(dialog.pixelWidth(), dialog.pixelHeight()), QSize(793, 1122));
            child<QComboBox>(dialog, "ppiComboBox")->setCurrentIndex(3);
            child<QDoubleSpinBox>(dialog, "widthDoubleSpinBox")->setValue(10);
            // Index 3 gives 150 ppi: width 10 x 150 = 1500, and 11.69 x 150 = 1753.5 truncates to
            // 1753.
            QCOMPARE(QSize(dialog.pixelWidth(), dialog.pixelHeight()), QSize(1500, 1753));
            // The dialog is destroyed at the closing brace, and the next one reads these choices
            // back.
            child<QComboBox>(dialog, "typeComboBox")->setCurrentIndex(3);
        }
        // The choices are kept for the next opening.
        DPaperSize again;
        QCOMPARE(child<QComboBox>(again, "typeComboBox")->currentIndex(), 3);
        QCOMPARE(child<QComboBox>(again, "ppiComboBox")->currentIndex(), 3);
    }

    // Choices edited by hand out of their lists: each box shows one of its
    // items, and the size is a page's.
    void storedChoicesOutOfTheirLists_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::newRow("type below") << "type" << -5;
        QTest::newRow("type above") << "type" << 999;
        QTest::newRow("resolution below") << "ppi" << -1;
        QTest::newRow("orientation above") << "orientation" << 7;
        // int(0x80000000) is the lowest int, so any range check that negates or subtracts from it
        // must not wrap.
        QTest::newRow("unit far below") << "unit" << int(0x80000000);
    }

    void storedChoicesOutOfTheirLists()
    {
        QFETCH(QString, key);
        QFETCH(int, stored);
        {
            QSettings settings;
            // The settings object is closed by the brace before the dialog is built.
            settings.setValue(QStringLiteral("PaperSize/") + key, stored);
        }
        QStringList blank;
        QSize pixels;
        {
            DPaperSize dialog;
            // An index of -1 would mean a box showing no item; every box must show one.
            for (const QComboBox *box : dialog.findChildren<QComboBox *>()) {
                if (box->currentIndex() < 0)
                    blank << box->objectName();
            }
            pixels = QSize(dialog.pixelWidth(), dialog.pixelHeight());
        }
        QSettings().remove(QStringLiteral("PaperSize"));
        QCOMPARE(blank, QStringList());
        QVERIFY2(pixels.width() > 0 && pixels.height() > 0, qPrintable(QStringLiteral("%1 x %2").arg(pixels.width()).arg(pixels.height())));
    }

    // Text that is not a resolution cannot be typed in.
    void typedTextMustBeANumber()
    {
        DPaperSize dialog;
        QComboBox *ppi = child<QComboBox>(dialog, "ppiComboBox");
        ppi->lineEdit()->clear();
        QTest::keyClicks(ppi->lineEdit(), QStringLiteral("abc"));
        QVERIFY(ppi->currentText().isEmpty());
        QTest::keyClicks(ppi->lineEdit(), QStringLiteral("120"));
        // Default A4 width 8.27 inches at 120 ppi is 992.4, so the letters typed before left the
        // resolution unchanged.
        QCOMPARE(dialog.pixelWidth(), int(8.27 * 120));
    }
};

// QTEST_MAIN builds main, calls initMain and then runs the slots; the moc include supplies the
// Q_OBJECT code for this class.
QTEST_MAIN(TestPaper)
#include "tst_dpaper.moc"
