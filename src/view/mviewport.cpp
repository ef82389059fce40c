#include "mviewport.h"

#include "mwidgetutility.h"

#include <QCoreApplication>
#include <QMessageBox>

MViewPort::~MViewPort() = default;

void MViewPort::refuseDrawing(const QString &why)
{
    // The words are the tools' own.
    MWidgetUtility::showMessage(QMessageBox::Critical, QCoreApplication::translate("MTool", "Layer"),
                                QCoreApplication::translate("MTool", "Can't draw: layer is locked or canvas is empty"),
                                QMessageBox::Ok, QMessageBox::NoButton, why);
}
