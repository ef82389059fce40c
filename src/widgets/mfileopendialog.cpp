/*
 * Sets an MFileDialog to open mode, accepting one file that already exists.
 */
#include "mfileopendialog.h"

MFileOpenDialog::MFileOpenDialog(const QString &caption, Location location, QWidget *parent)
    : MFileDialog(caption, location, parent)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
}
