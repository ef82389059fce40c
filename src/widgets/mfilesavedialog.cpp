/*
 * Sets an MFileDialog to save mode, with the overwrite question explicitly turned on.
 */
#include "mfilesavedialog.h"

MFileSaveDialog::MFileSaveDialog(const QString &caption, Location location, QWidget *parent)
    : MFileDialog(caption, location, parent)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setOption(QFileDialog::DontConfirmOverwrite, false);
}
