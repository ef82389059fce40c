/*
 * Builds a QFileDialog with a caption, side-bar places and start folder from the settings, and
 * name filters and a default suffix chosen by the Location. getFileName runs it through
 * MWidgetUtility::chooseFile and stores the chosen file's folder as the next start folder.
 */
#include "mfiledialog.h"

#include "mfolders.h"
#include "msettings.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {
QUrl place(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist, so such a path is used as given.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QUrl::fromLocalFile(canonical.isEmpty() ? path : canonical);
}
} // namespace

MFileDialog::MFileDialog(const QString &caption, Location location, QWidget *parent)
    : QFileDialog(parent)
    , m_location(location)
{
    setWindowTitle(caption);
    setSidebarUrls({place(MUtility::lastFilesDirectory()), place(MUtility::picturesDirectory()),
                    place(MFolders::userDocumentsPath()),
                    place(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
                    QUrl::fromLocalFile(QStringLiteral("My Computer"))});
    const QString start = MSettings::instance()->lastFilesDir();
    // An empty setting keeps QFileDialog's own start folder.
    if (!start.isEmpty())
        setDirectory(start);
    switch (location) {
    case ImageLocation:
        setNameFilters(MUtility::imageFileFilter(false));
        setDefaultSuffix(QStringLiteral("png"));
        break;
    case ModelLocation:
        setNameFilters(MUtility::modelFileFilters());
        setDefaultSuffix(QStringLiteral("obj"));
        break;
    // FileLocation and any other value get the document filters.
    default:
        setNameFilters(MUtility::documentFileFilters());
        setDefaultSuffix(QStringLiteral("kxd"));
        break;
    }
}

QString MFileDialog::getFileName()
{
    QString fileName;
    // A cancelled dialog returns empty text and leaves the stored folder as it was.
    if (!MWidgetUtility::chooseFile(this, fileName))
        return QString();
    MSettings::instance()->set_lastFilesDir(QFileInfo(fileName).absolutePath());
    return fileName;
}
