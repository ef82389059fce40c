/*
 * Resolves the program's folders from the framework's standard locations and the program's own
 * folder, and returns each with a trailing slash through folderPath. A user-side folder is made
 * with its missing parents, each as mode 0700, before it is handed out. dataDirectory joins a
 * location's root with "datas/" and a kind's name, so each library getter is one call to it, and
 * filledPapersDirectory seeds the user's papers from the shipped ones. removeDirectory descends
 * into real subfolders and leaves links as links, while copyDirectory copies one level of regular
 * files.
 */
#include "mfolders.h"

#include "mlogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace {
const QString kVendorFolder = QStringLiteral("/Vantorel/KalmiDraw");
} // namespace

QString MFolders::standardFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

// Trims surrounding whitespace and adds a slash only when there is none: "/a/b" and "/a/b/" both
// give "/a/b/", and an empty path gives "/".
QString MFolders::folderPath(const QString &path)
{
    QString result = path.trimmed();
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QString MFolders::ensureDirectory(const QString &path)
{
    makePrivatePath(path);
    return path;
}

bool MFolders::makePrivatePath(const QString &path)
{
    // Made absolute and cleaned, so that walking up by QFileInfo::path reaches the root.
    const QString whole = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    // Walks up until a part exists, prepending each missing part, so that parents come first: for
    // /a/b/c with only /a present, missing holds /a/b then /a/b/c. The root is its own parent,
    // which ends the walk.
    for (QString at = whole; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    // Made parents first; EEXIST, as when another process made the folder in between, does not
    // fail the call.
    for (const QString &folder : qAsConst(missing)) {
        const QByteArray encoded = QFile::encodeName(folder);
        // Made narrower than the umask allows, then set: the umask may take
        // rights away, never give them.
        if (::mkdir(encoded.constData(), 0700) == 0)
            ::chmod(encoded.constData(), 0700);
        else if (errno != EEXIST)
            return false;
    }
    // False when a part of the path exists as something other than a folder.
    return QFileInfo(whole).isDir();
}

QString MFolders::userDataPath()
{
    return folderPath(ensureDirectory(standardFolder(QStandardPaths::GenericDataLocation) + kVendorFolder));
}

QString MFolders::applicationDirectory()
{
    return folderPath(QCoreApplication::applicationDirPath());
}

QString MFolders::userDocumentsPath()
{
    return folderPath(ensureDirectory(standardFolder(QStandardPaths::DocumentsLocation) + kVendorFolder));
}

QString MFolders::runtimeFolder()
{
    // Without XDG_RUNTIME_DIR the framework makes "runtime-<user>" in the
    // temporary folder, and with that folder missing, at the root.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString temporary = QDir::tempPath();
        if (temporary.isEmpty() || QDir::cleanPath(temporary) == QLatin1String("/"))
            return QString();
    }
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool MFolders::dropMissingTemporaryFolder()
{
    // Acts only when TMPDIR is set yet the framework's temporary path comes out empty; in every
    // other case nothing changes and false is returned.
    if (qEnvironmentVariableIsEmpty("TMPDIR") || !QDir::tempPath().isEmpty())
        return false;
    qunsetenv("TMPDIR");
    return true;
}

QString MFolders::directoryName(int kind)
{
    static const char *const names[] = {"brushes", "cache",    "models",    "papers",    "shaders",
                                        "shapes",  "snippets", "swatches", "templates", "textures"};
    // Kinds index the table in the enum's order, so PaperDir (3) gives "papers"; a kind outside 0
    // to 9 gives an empty name.
    if (kind < 0 || kind >= int(sizeof(names) / sizeof(names[0])))
        return QString();
    return QString::fromLatin1(names[kind]);
}

QString MFolders::dataDirectory(int location, int kind)
{
    // UserPath with PaperDir gives the user data folder plus "datas/papers"; any other location
    // value takes the program's folder.
    const QString path = (location == UserPath ? userDataPath() : applicationDirectory()) + QStringLiteral("datas/")
                         + directoryName(kind);
    ensureDirectory(path);
    return folderPath(path);
}

QString MFolders::brushesDirectory(int location) { return dataDirectory(location, BrushDir); }
QString MFolders::papersDirectory(int location) { return dataDirectory(location, PaperDir); }
QString MFolders::filledPapersDirectory()
{
    const QString folder = papersDirectory(UserPath);
    // Only files count: a papers folder holding nothing but subfolders is still filled.
    if (QDir(folder).isEmpty(QDir::Files)) {
        MLogger::log(QStringLiteral("copy paper files to user directory"));
        copyDirectory(papersDirectory(SystemPath), folder, true);
    }
    return folder;
}

QString MFolders::shadersDirectory(int location) { return dataDirectory(location, ShaderDir); }
QString MFolders::snippetsDirectory(int location) { return dataDirectory(location, SnippetDir); }
QString MFolders::swatchesDirectory(int location) { return dataDirectory(location, SwatchDir); }
QString MFolders::templatesDirectory(int location) { return dataDirectory(location, TemplateDir); }

bool MFolders::removeDirectory(const QString &path, bool removeSelf, bool recursive)
{
    // A link is never followed, to be emptied where it leads: it is removed as a link.
    const QFileInfo self(QDir::cleanPath(path));
    if (self.isSymLink())
        return removeSelf && QFile::remove(self.filePath());
    QDir dir(path);
    if (!dir.exists())
        return true;
    // Hidden and system entries are listed too, or a folder holding them could not be emptied; the
    // dot entries are left out so that the walk never climbs.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is not entered: it falls to the else branch and is removed as a link.
        if (entry.isDir() && !entry.isSymLink()) {
            if (recursive && !removeDirectory(entry.absoluteFilePath(), recursive, true))
                return false;
        } else if (!QFile::remove(entry.absoluteFilePath())) {
            return false;
        }
    }
    // rmdir fails while anything remains, as when recursive is false and a subfolder was left.
    if (removeSelf)
        return QDir().rmdir(dir.absolutePath());
    return true;
}

void MFolders::copyDirectory(const QString &source, const QString &target, bool overwrite)
{
    const QDir sourceDir(source);
    const QDir targetDir(target);
    // Copying a folder onto itself is skipped, whether the paths match as written or, when the
    // source exists, once links are resolved.
    if (sourceDir.absolutePath() == targetDir.absolutePath()
        || (sourceDir.exists() && sourceDir.canonicalPath() == targetDir.canonicalPath()))
        return;
    // Subfolders are not listed, so the copy goes one level deep.
    const QFileInfoList files = sourceDir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        // A pipe would hold the copy until something wrote to it, a device
        // feed it for ever.
        if (!file.isFile()) {
            MLogger::systemError(QStringLiteral("%1 not copied: it is not a regular file").arg(file.absoluteFilePath()));
            continue;
        }
        const QString targetFile = targetDir.absolutePath() + QLatin1Char('/') + file.fileName();
        // Without overwrite an existing target is kept; with it, the target is removed first,
        // because QFile::copy does not replace an existing file.
        if (overwrite || !QFile::exists(targetFile)) {
            QFile::remove(targetFile);
            QFile::copy(file.absoluteFilePath(), targetFile);
        }
    }
}
