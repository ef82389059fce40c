/*
 * Runs MDialog, whose message box is reached through box(), and checks the number exec() returns
 * for each way the box is closed. Buttons from several setButtons calls add up, and the tests
 * expect the first of them to answer 1, the next ones counting on; Escape and closing answer 0.
 */
#include "mdialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestMDialog : public QObject
{
    Q_OBJECT

private:
    // Runs the box and, once it shows, does what the painter does.
    static int run(MDialog &dialog, const std::function<void(QMessageBox *)> &act)
    {
        // A zero timer fires only once exec() runs its event loop; QTRY_VERIFY then waits until
        // the box is shown before acting on it.
        QTimer::singleShot(0, [&dialog, act] {
            QTRY_VERIFY(dialog.box()->isVisible());
            act(dialog.box());
        });
        return dialog.exec();
    }

private slots:
    void result_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        // Numbering follows the order the buttons were given: Save 1, Discard 2, Later 3 from the
        // second call.
        QTest::newRow("first button") << "Save" << 1;
        QTest::newRow("second button") << "Discard" << 2;
        QTest::newRow("button of a second call") << "Later" << 3;
        QTest::newRow("escape") << "escape" << 0;
        QTest::newRow("close") << "close" << 0;
    }

    void result()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        MDialog dialog;
        dialog.setText("Save the brush?");
        dialog.setInformativeText("It was changed.");
        dialog.setButtons({"Save", "Discard"});
        dialog.setButtons({"Later"});
        // The two calls add up to three buttons instead of the second replacing the first.
        QCOMPARE(dialog.buttons().size(), 3);
        QCOMPARE(dialog.box()->text(), QString("Save the brush?"));
        QCOMPARE(dialog.box()->informativeText(), QString("It was changed."));
        const int answer = run(dialog, [action](QMessageBox *box) {
            if (action == "escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == "close")
                box->close();
            else
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == action)
                        QTest::mouseClick(button, Qt::LeftButton);
        });
        QCOMPARE(answer, result);
    }

    void onlyTheCallersButtonsShow()
    {
        MDialog dialog;
        dialog.setButtons({"One"});
        int visible = 0;
        run(dialog, [&visible](QMessageBox *box) {
            for (QAbstractButton *button : box->buttons())
                visible += button->isVisible();
            box->close();
        });
        // The box shows only the caller's button.
        QCOMPARE(visible, 1);
    }
};

QTEST_MAIN(TestMDialog)
#include "tst_mdialog.moc"
