/*
 * Builds a file name of exactly 4000 bytes, doubles Qt's scale factor, then runs the main window
 * once with an appended layer as the unsaved change. Inside the run it hands the name over through
 * the single-instance message, waits for the question box, records its geometry, its label's
 * widest unbreakable run, its visible buttons and its details, and answers Cancel. Every value is
 * checked only after the run returns.
 */
#include "mcanvas.h"
#include "mlayeredits.h"
#include "mmainwindow.h"
#include "msingleinstance.h"
#include "mtestfolder.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

// A later start hands over a file name of thousands of bytes while the
// document holds unsaved changes: the question about it fits the screen,
// its buttons on it, the name cut in its middle there and whole in the
// box's details. The whole application in this process.
namespace {
// The first visible message box among the top-level widgets, or null while none is shown.
QMessageBox *shownBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}
} // namespace

class TestBoxesFitEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void longHandedNameFitsTheScreen()
    {
        MTestFolder folder;
        QString path = folder.path();
        // Whole 200-character directories are appended until the name reaches 3800 characters,
        // then M's pad it so that ".kxd" ends it at 4000. For example, a 40-character folder takes
        // 19 segments of 201 characters each, reaching 3859, then 137 M's and the 4 characters of
        // ".kxd" make 4000.
        while (path.size() < 3800)
            path += QString(200, QLatin1Char('W')) + QLatin1Char('/');
        path += QString(4000 - path.size() - 4, QLatin1Char('M')) + QStringLiteral(".kxd");
        QCOMPARE(QFile::encodeName(path).size(), 4000);

        // A screen of 960 x 540 pixels as the boxes see it.
        qputenv("QT_SCALE_FACTOR", "2");
        // Filled inside the callback and checked after it, since a QVERIFY inside the lambda would
        // only return from the lambda.
        QRect available;
        QRect frame;
        QList<QRect> buttons;
        QString shown;
        int widest = 0;
        int labelWidth = 0;
        QString details;
        bool asked = false;
        bool answered = false;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            canvas->layerEdits()->appendLayer();
            // A failed hand-over leaves asked false, so the check after the run fails.
            if (!MSingleInstance::sendMessage(QStringLiteral("com.vantorel.kalmidraw"), {QStringLiteral("hello"), path}, 5000))
                return;
            QMessageBox *box = nullptr;
            // Polls for up to 30 s, keeping the box it finds.
            asked = QTest::qWaitFor([&box]() { return (box = shownBox()) != nullptr; }, 30000);
            if (!asked)
                return;
            // Settled where it stays.
            QTest::qWait(500);
            available = box->screen()->availableGeometry();
            frame = box->frameGeometry();
            shown = box->text();
            // Every run of the text the box cannot break fits its width.
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                // Runs split at whitespace and slashes, so each 200-W directory is one run whose
                // advance must fit the label.
                static const QRegularExpression run(QStringLiteral("[^\\s/]+"));
                QRegularExpressionMatchIterator it = run.globalMatch(label->text());
                while (it.hasNext())
                    widest = qMax(widest, label->fontMetrics().horizontalAdvance(it.next().captured()));
                labelWidth = label->width();
            }
            details = box->detailedText();
            QPushButton *cancel = nullptr;
            for (QPushButton *button : box->findChildren<QPushButton *>()) {
                if (!button->isVisible())
                    continue;
                // Mapped to global coordinates, the same space as the screen's available geometry.
                buttons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
                if (button->text() == QLatin1String("Cancel"))
                    cancel = button;
            }
            MTestScreenshot::keep(box->screen()->grabWindow(0), QStringLiteral("long-handed-name.png"));
            if (cancel)
                QTest::mouseClick(cancel, Qt::LeftButton);
            answered = QTest::qWaitFor([]() { return shownBox() == nullptr; }, 10000);
            // Marks the history clean, so that the run ends without the document counting as
            // changed.
            canvas->undoStack()->setClean();
        });
        QVERIFY(asked);
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(frame.x())
                                                            .arg(frame.y())
                                                            .arg(frame.width())
                                                            .arg(frame.height())));
        QVERIFY(buttons.size() >= 3);
        for (const QRect &button : qAsConst(buttons))
            QVERIFY(available.contains(button));
        QVERIFY(answered);
        QVERIFY2(labelWidth > 0 && widest <= labelWidth, qPrintable(QStringLiteral("%1 > %2").arg(widest).arg(labelWidth)));
        // A shorter text shows that the name was cut, while the details must hold it whole.
        QVERIFY2(shown.size() < path.size(), qPrintable(QString::number(shown.size())));
        QVERIFY(details.contains(path));
    }
};

QTEST_APPLESS_MAIN(TestBoxesFitEndToEnd)
#include "tst_boxesfitendtoend.moc"
