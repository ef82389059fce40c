/*
 * Tests the dialog and list helpers of MWidgetUtility. Most cases make an MTestDialogScript, queue
 * answers (button indices, a colour, a file name), call a helper, and then check both the returned
 * value and the last recorded request: buttons, icon, text, parent, colour, alpha, kind, title,
 * folder and filter. pickColorUntouched instead drives a real QColorDialog through a polling
 * timer. listMoves checks the four current-item moves on a QListWidget. selectionPalette checks
 * that the colour held in MSettings reaches a widget's palette.
 */
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mwidgetutility.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QWidget>

class TestMWidgetUtility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both names are set before any test reaches MSettings::instance(). The singleton is
        // released again in cleanupTestCase.
        QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
        QCoreApplication::setApplicationName(QStringLiteral("KalmiDraw"));
    }
    void cleanupTestCase() { MSettings::destroyInstance(); }

    void scriptedQuestions()
    {
        MTestDialogScript script;
        // Answers are consumed in call order: 1 for askChoice, then 0 and 1 for the two
        // askConfirmation calls. 0 yields false and 1 yields true.
        script.answer(1).answer(0).answer(1);
        QCOMPARE(MWidgetUtility::askChoice({"Save", "Discard", "Cancel"}, "Save?", "Changes"), 1);
        QCOMPARE(script.requests().last().buttons, QStringList({"Save", "Discard", "Cancel"}));
        QCOMPARE(script.requests().last().icon, QMessageBox::Question);
        QVERIFY(!MWidgetUtility::askConfirmation("Delete", "Delete it?", "For ever"));
        QVERIFY(MWidgetUtility::askConfirmation("Delete", "Delete it?", "For ever"));
        // Closed without a click.
        QCOMPARE(MWidgetUtility::askChoice({"A", "B"}, "t", "i"), -1);
        // 7 is outside the two buttons, which also gives -1.
        script.answer(7);
        QCOMPARE(MWidgetUtility::askChoice({"A", "B"}, "t", "i"), -1);
        // showMessage returns the answer as a standard button, here Ok.
        script.answer(QMessageBox::Ok);
        QCOMPARE(MWidgetUtility::showMessage(QMessageBox::Critical, "KalmiDraw", "Broken"), QMessageBox::Ok);
        QCOMPARE(script.requests().last().text, QString("Broken"));
    }

    // Every question opens over a window, so that a window manager keeps it
    // in front: the dialog that asked, else the main window.
    void questionsOpenOverTheWindowThatAsked()
    {
        MTestDialogScript script;
        MWidgetUtility::askChoice({"A"}, "t", "i");
        // With no window open the question has no parent.
        QCOMPARE(script.requests().last().parent, static_cast<QWidget *>(nullptr));

        QMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        MWidgetUtility::showMessage(QMessageBox::Information, "KalmiDraw", "Added");
        // Once the main window is shown, a message is parented to it.
        QCOMPARE(script.requests().last().parent, static_cast<QWidget *>(&main));

        QDialog dialog(&main);
        QWidget *asked = nullptr;
        // The single shot runs only after dialog.exec has entered its event loop, so the dialog is
        // the active modal window when askConfirmation runs. accept then ends exec, and the
        // captured parent is compared afterwards.
        QTimer::singleShot(0, &dialog, [&] {
            MWidgetUtility::askConfirmation("Save", "Modified", "Save it?");
            asked = script.requests().last().parent;
            dialog.accept();
        });
        dialog.exec();
        QCOMPARE(asked, static_cast<QWidget *>(&dialog));
    }

    void pickColor()
    {
        MTestDialogScript script;
        QColor color(Qt::transparent);
        // A half-transparent red is chosen without alpha. The stored colour comes out opaque red,
        // and the transparent start opens as opaque black.
        script.answerColor(QColor(255, 0, 0, 128));
        QVERIFY(MWidgetUtility::pickColor(color));
        // Without alpha the dialog shows the colour held, opaque.
        QCOMPARE(script.requests().last().color, QColor(0, 0, 0, 255));
        QCOMPARE(color, QColor(255, 0, 0, 255));

        // A cancelled dialog leaves the colour; it starts on the colour itself.
        MTestDialogScript second;
        QColor blue(Qt::blue);
        // second queues no colour, so the dialog is cancelled. pickColor returns false and blue is
        // unchanged.
        QVERIFY(!MWidgetUtility::pickColor(blue));
        QCOMPARE(blue, QColor(Qt::blue));
        QCOMPARE(second.requests().last().color, QColor(Qt::blue));
        QColor none(Qt::transparent);
        // The chosen alpha 0 is dropped because alpha is not requested, giving opaque green.
        second.answerColor(QColor(0, 255, 0, 0));
        QVERIFY(MWidgetUtility::pickColor(none));
        QCOMPARE(second.requests().last().kind, MWidgetUtility::ColorDialog);
        QVERIFY(!second.requests().last().alpha);
        QCOMPARE(none, QColor(0, 255, 0));
    }

    // A value that keeps alpha gets the colour as chosen, alpha 0 included;
    // the dialog offers alpha only then.
    void pickColorWithAlpha_data()
    {
        // With alpha requested, the dialog must open on start exactly and return chosen exactly,
        // channel and alpha alike.
        QTest::addColumn<QColor>("start");
        QTest::addColumn<QColor>("chosen");
        QTest::newRow("half") << QColor(Qt::white) << QColor(0, 0, 255, 128);
        QTest::newRow("none") << QColor(0, 0, 255, 128) << QColor(0, 0, 255, 0);
        QTest::newRow("opaque") << QColor(0, 0, 255, 0) << QColor(10, 20, 30);
        // Transparent black opens as itself, not as white.
        QTest::newRow("transparent black kept") << QColor(0, 0, 0, 0) << QColor(0, 0, 0, 0);
    }

    void pickColorWithAlpha()
    {
        QFETCH(QColor, start);
        QFETCH(QColor, chosen);
        MTestDialogScript script;
        script.answerColor(chosen);
        QColor color = start;
        // The third argument requests alpha, and the request records it.
        QVERIFY(MWidgetUtility::pickColor(color, QString(), true));
        QVERIFY(script.requests().last().alpha);
        QCOMPARE(script.requests().last().color, start);
        QCOMPARE(color, chosen);
    }

    // The colour dialog itself, Ok pressed without a touch, returns the
    // colour it opened on: with alpha when the value keeps it, opaque when not.
    void pickColorUntouched_data()
    {
        QTest::addColumn<QColor>("start");
        QTest::addColumn<bool>("withAlpha");
        QTest::addColumn<QColor>("returned");
        QTest::newRow("transparent black") << QColor(0, 0, 0, 0) << true << QColor(0, 0, 0, 0);
        QTest::newRow("half transparent") << QColor(0x12, 0x34, 0x56, 0x80) << true << QColor(0x12, 0x34, 0x56, 0x80);
        QTest::newRow("transparent blue") << QColor(0, 0, 255, 0) << true << QColor(0, 0, 255, 0);
        QTest::newRow("opaque, with alpha") << QColor(10, 20, 30) << true << QColor(10, 20, 30);
        QTest::newRow("no alpha: opaque") << QColor(10, 20, 30, 40) << false << QColor(10, 20, 30);
    }

    void pickColorUntouched()
    {
        QFETCH(QColor, start);
        QFETCH(bool, withAlpha);
        QFETCH(QColor, returned);
        // The real dialog is modal and blocks pickColor, so a 10 ms timer polls from inside the
        // dialog's own event loop until the dialog is visible.
        bool shown = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&]() {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped first, so the timer cannot fire again while the click is handled.
            poll.stop();
            shown = true;
            if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
                buttons->button(QDialogButtonBox::Ok)->click();
            // Rejects when Ok did not close the dialog, so the event loop still ends and the
            // checks below decide the result.
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        QColor color = start;
        QVERIFY(MWidgetUtility::pickColor(color, QString(), withAlpha));
        QVERIFY(shown);
        // Compared as #AARRGGBB strings, so alpha is part of the comparison and a mismatch prints
        // both values.
        QCOMPARE(color.name(QColor::HexArgb), returned.name(QColor::HexArgb));
    }

    void askOpenFileName()
    {
        MTestDialogScript script;
        const QString folder = QDir::tempPath();
        // The request must record title, folder and filter exactly as passed.
        script.answerFile(QStringLiteral("/pictures/cat.png"));
        QCOMPARE(MWidgetUtility::askOpenFileName("Open", folder, "Images (*.png)"), QString("/pictures/cat.png"));
        const MWidgetUtility::DialogRequest request = script.requests().last();
        QCOMPARE(request.kind, MWidgetUtility::FileDialog);
        QCOMPARE(request.title, QString("Open"));
        QCOMPARE(request.folder, folder);
        QCOMPARE(request.filter, QString("Images (*.png)"));

        // Cancelled, or accepted with nothing chosen: no file.
        QCOMPARE(MWidgetUtility::askOpenFileName("Open", "/pictures", QString()), QString());
        // Answer 1 with no file queued still returns an empty name.
        script.answer(1);
        QCOMPARE(MWidgetUtility::askOpenFileName("Open", "/pictures", QString()), QString());
    }

    void listMoves_data()
    {
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("newCurrent");
        // Move codes 0 to 3 map to up, down, top and bottom in the switch below. In "to bottom", b
        // at row 1 goes last ("acdb") and current follows it to row 3.
        QTest::newRow("up") << 0 << 2 << "acbd" << 1;
        // A move past the first or last row keeps the order and the current row.
        QTest::newRow("first up") << 0 << 0 << "abcd" << 0;
        QTest::newRow("down") << 1 << 1 << "acbd" << 2;
        QTest::newRow("last down") << 1 << 3 << "abcd" << 3;
        QTest::newRow("to top") << 2 << 2 << "cabd" << 0;
        QTest::newRow("to bottom") << 3 << 1 << "acdb" << 3;
    }
    void listMoves()
    {
        QFETCH(int, move);
        QFETCH(int, current);
        QFETCH(QString, expected);
        QFETCH(int, newCurrent);
        QListWidget list;
        list.addItems({"a", "b", "c", "d"});
        list.setCurrentRow(current);
        switch (move) {
        case 0: MWidgetUtility::moveCurrentItemUp(&list); break;
        case 1: MWidgetUtility::moveCurrentItemDown(&list); break;
        case 2: MWidgetUtility::moveCurrentItemToTop(&list); break;
        default: MWidgetUtility::moveCurrentItemToBottom(&list); break;
        }
        QString order;
        for (int i = 0; i < list.count(); ++i)
            order += list.item(i)->text();
        QCOMPARE(order, expected);
        QCOMPARE(list.currentRow(), newCurrent);
    }

    void selectionPalette()
    {
        QWidget widget;
        // The colour is set in the settings singleton before the palette is applied. Below, it
        // must show as the Inactive highlight, with white Active highlighted text.
        MSettings::instance()->set_tableSelectionColor(QColor("#123456"));
        MWidgetUtility::applySelectionPalette(&widget);
        QCOMPARE(widget.palette().color(QPalette::Inactive, QPalette::Highlight), QColor("#123456"));
        QCOMPARE(widget.palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
    }
};

QTEST_MAIN(TestMWidgetUtility)
#include "tst_mwidgetutility.moc"
