#pragma once

#include <QMap>
#include <QString>

#include <functional>

class QDialog;
class QMainWindow;

// File ▸ Export as image in the real main window, as a painter plays it:
// the export dialog's check boxes named in ticks set as given (the others
// left as the dialog keeps them), the proposed size kept, OK, and the file
// dialog answered with path.
namespace MTestExportDialog {

// True when the dialog showed and only the file dialog was asked after it
// (no message that the file was not written). meanwhile, when given, runs
// on the dialog once it shows, before its boxes are ticked.
bool exportTo(QMainWindow *window, const QString &path, const QMap<QString, bool> &ticks,
              const std::function<void(QDialog *)> &meanwhile = {});

} // namespace MTestExportDialog
