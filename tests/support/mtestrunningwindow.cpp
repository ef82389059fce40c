/*
 * Static helpers that look at a running main window: which message boxes are up, a stroke drawn on
 * its view, and whether a saved file reloads to the expected pixels.
 */
#include "mtestrunningwindow.h"

#include "mcanvas.h"
#include "mdocumentstorage.h"
#include "mmainwindow.h"
#include "mtestmainwindow.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTest>

QList<QMessageBox *> MTestRunningWindow::shownBoxes()
{
    QList<QMessageBox *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            shown << box;
    }
    // The active modal box is moved to the end, so the last entry is the one taking input; a modal
    // box that is not in the list stays out.
    if (auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); modal && shown.removeOne(modal))
        shown << modal;
    return shown;
}

bool MTestRunningWindow::stroke(MWidget *view)
{
    const QSizeF size = view->size();
    auto at = [view, size](double x, double y) {
        // Fractions of the view's size become document points: at(0.3, 0.4) on a 1000×500 view
        // maps the view point (300, 200).
        return view->transform()->mapFromView(QPointF(size.width() * x, size.height() * y));
    };
    return MTestMainWindow::zoomSettled(view) && MTestMainWindow::drag(view, at(0.3, 0.4), at(0.7, 0.6), 20);
}

bool MTestRunningWindow::savedAs(MMainWindow *window, const QString &path, const QImage &pixels)
{
    MCanvas *canvas = window->view()->canvas();
    return window->loadFile(path, false) && QTest::qWaitFor([canvas]() { return !canvas->storage()->isLoading(); }, Bound)
           && canvas->renderer()->flattenedImage(QStringLiteral("basic")) == pixels;
}
