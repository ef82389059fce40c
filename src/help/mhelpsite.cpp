/*
 * Builds the static help site from the engine's topic tree. Every page is first composed from the
 * header and footer templates around its source body, with the navigation and variables filled in.
 * Only then are the pages and the copied resource folders written into a hidden staging folder
 * beside the published one, which is swapped into place only after every step has succeeded. Each
 * source read goes through placeRefusal, which refuses real locations outside the help root or
 * inside the published site. m_pageCounter is reset by build and advanced by writePage. Failures
 * are logged, and the logged line is handed back through why.
 */
#include "mhelpsite.h"

#include "mhelpengine.h"
#include "mhelpitem.h"
#include "mlogger.h"
#include "mregularfile.h"
#include "msavefile.h"
#include "mutility.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// A missing part is an empty one.
bool readPart(QString &text, const QString &path, QString *why)
{
    // The reason is filled by the read and then judged by readOrAbsent. Clearing the text first
    // makes a missing part read as an empty one.
    QString reason;
    text.clear();
    return MHelpEngine::readOrAbsent(MUtility::readTextFile(text, path, &reason), path, reason, why);
}

QString indentation(int depth)
{
    // For example, depth 2 gives two tabs, and depth 0 gives an empty string.
    return depth > 0 ? QString(depth, QLatin1Char('\t')) : QString();
}

bool failed(const QString &line, QString *why)
{
    // This lets callers write return failed(MLogger::log(...), why), logging and failing in one
    // statement.
    if (why)
        *why = line;
    return false;
}

// A page or file of the site, written whole or not at all; the system's
// reason when not.
bool writeSiteFile(const QByteArray &bytes, const QString &path, QString &reason)
{
    MSaveFile file(path, MSaveFile::ReplaceLink);
    // A short write counts as a failure just as a failed open or commit does.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    // The reason is taken before the write is cancelled.
    reason = file.errorString();
    file.cancelWriting();
    return false;
}

// The built folder takes the published one's place and the published one
// the built one's, in one step where the system can: the published folder
// is never missing or half made.
bool exchangeFolders(const QString &built, const QString &published, QString &reason)
{
    const QByteArray from = QFile::encodeName(built);
    const QByteArray to = QFile::encodeName(published);
    // RENAME_EXCHANGE swaps the two names in one step, so both folders must exist.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    // EINVAL or ENOSYS means the system or the filesystem offers no exchange, so the three renames
    // below are tried. Any other error ends the build.
    if (errno != EINVAL && errno != ENOSYS) {
        reason = qt_error_string(errno);
        return false;
    }
    // Without the exchange: the published folder stands aside for a moment.
    const QByteArray aside = QFile::encodeName(built + QStringLiteral("-published"));
    if (::rename(to.constData(), aside.constData()) != 0) {
        reason = qt_error_string(errno);
        return false;
    }
    // If this rename fails, the published folder is moved back from aside.
    if (::rename(from.constData(), to.constData()) != 0) {
        reason = qt_error_string(errno);
        ::rename(aside.constData(), to.constData());
        return false;
    }
    // The old site could not take the built folder's name, so it is deleted from aside rather than
    // left beside the site. The new site is in place either way.
    if (::rename(aside.constData(), from.constData()) != 0)
        QDir(QFile::decodeName(aside)).removeRecursively();
    return true;
}

// The suffix every generated page and every link to one carries.
const QString pageSuffix = QStringLiteral(".html");
} // namespace

MHelpSite::MHelpSite(const MHelpEngine &engine)
    : m_engine(engine)
{
}

bool MHelpSite::build(QString *why)
{
    if (m_engine.helpRoot().isEmpty())
        return failed(MLogger::log(QStringLiteral("Help build refused: no help folder")), why);
    // Replaced whole: through a link it would be some other folder.
    const QString exportFolder = m_engine.helpDir(MHelpEngine::ExportMode, MHelpEngine::PagesKind);
    if (!m_engine.staysInHelpRoot(exportFolder))
        return failed(
            MLogger::log(QStringLiteral("Help build refused: the export folder %1 is a link").arg(exportFolder)), why);
    // All pages are composed before anything is written, so an unreadable source stops the build
    // before any staging folder exists.
    const QList<MHelpItem *> topics = m_engine.allTopics();
    QStringList pages;
    for (const MHelpItem *item : topics) {
        QString page;
        if (!composePage(item, page, why))
            return false;
        pages.append(page);
    }
    // Beside the published folder, in the same filesystem, so that it can
    // take that folder's place; removed with what it holds when the build
    // ends early.
    const QString published = QDir::cleanPath(exportFolder);
    // For example, a published /h/export gives /h/.export-building-XXXXXX, where QTemporaryDir
    // fills in the Xs. On every early return below, its destructor deletes the folder with what it
    // holds.
    QTemporaryDir staging(QStringLiteral("%1/.%2-building-XXXXXX")
                              .arg(QFileInfo(published).path(), QFileInfo(published).fileName()));
    if (!staging.isValid()) {
        return failed(MLogger::log(QStringLiteral("Unable to write the help site %1: %2")
                                       .arg(exportFolder, staging.errorString())),
                      why);
    }
    // The staging folder takes the published folder's permission bits (07777 keeps the setuid,
    // setgid and sticky bits too), so the swapped-in site keeps them.
    struct stat status {};
    if (::stat(QFile::encodeName(published).constData(), &status) == 0)
        ::chmod(QFile::encodeName(staging.path()).constData(), status.st_mode & 07777);
    // The trailing slash is needed because writePage and copyResources append names directly.
    const QString built = staging.path() + QLatin1Char('/');
    m_pageCounter = 0;
    // The range is the number of topics. A minimum duration of 0 shows the dialog at once.
    QProgressDialog progress(tr("Build in progress..."), tr("Cancel"), 0, topics.size(), QApplication::activeWindow());
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    for (int i = 0; i < topics.size(); ++i) {
        // A cancel also returns false here, which leaves the published folder untouched.
        if (!writePage(topics.at(i), pages.at(i), built, &progress, why))
            return false;
    }
    QStringList holders;
    // An empty relative path starts at the pages' source folder itself. The holders list starts
    // empty.
    if (!copyResources(QString(), built, holders, why))
        return false;
    progress.close();
    QString reason;
    // After the exchange, staging.path() holds the old site, which remove deletes.
    if (!exchangeFolders(staging.path(), published, reason)) {
        return failed(MLogger::log(QStringLiteral("Unable to write the help site %1: %2").arg(exportFolder, reason)),
                      why);
    }
    // The old site now stands where the new one was made.
    if (!staging.remove())
        MLogger::log(QStringLiteral("Unable to remove the earlier help site, left in %1").arg(staging.path()));
    return true;
}

bool MHelpSite::createPage(const MHelpItem *item, QProgressDialog *progress)
{
    QString page;
    // There is no staging here: the one page overwrites its file in the published folder directly.
    // With why set to nullptr, failures are reported only through the log.
    return item && !m_engine.exportPagePath(item).isEmpty() && composePage(item, page, nullptr)
        && writePage(item, page, m_engine.helpDir(MHelpEngine::ExportMode, MHelpEngine::PagesKind), progress, nullptr);
}

QString MHelpSite::placeRefusal(const QString &path) const
{
    // The canonical path resolves every link. It is empty when nothing stands at the path.
    const QString place = QFileInfo(path).canonicalFilePath();
    // What is not there is read as missing, or refused as reading it says.
    if (place.isEmpty())
        return QString();
    // The trailing slash keeps a sibling such as /h/help2 from passing as inside /h/help.
    const QString root = QDir(m_engine.helpRoot()).canonicalPath() + QLatin1Char('/');
    if (!place.startsWith(root))
        return tr("It is a link out of the help folder %1.").arg(m_engine.helpRoot());
    // The site being built lies there: copying it into itself never ends.
    if (QString(place + QLatin1Char('/')).startsWith(root + QStringLiteral("export/")))
        return tr("It is a link into the published help site.");
    return QString();
}

bool MHelpSite::readSource(QString &text, const QString &path, QString *why) const
{
    text.clear();
    const QString refusal = placeRefusal(path);
    if (!refusal.isEmpty())
        return MHelpEngine::readOrAbsent(false, path, refusal, why);
    return readPart(text, path, why);
}

bool MHelpSite::composePage(const MHelpItem *item, QString &page, QString *why) const
{
    const QString templates = m_engine.helpDir(MHelpEngine::SourceMode, MHelpEngine::TemplatesKind);
    QString header;
    QString body;
    QString footer;
    if (!readSource(header, templates + QStringLiteral("header.html"), why))
        return false;
    const QString source = m_engine.sourcePagePath(item);
    // A topic whose id would leave the pages' folder gets no body, but still gets header and
    // footer.
    if (!source.isEmpty() && !readSource(body, source, why))
        return false;
    if (!readSource(footer, templates + QStringLiteral("footer.html"), why))
        return false;
    page = header + QLatin1Char('\n');
    // The body and its newline are added only when the source is a regular file.
    if (!source.isEmpty() && QFileInfo(source).isFile())
        page += body + QLatin1Char('\n');
    page += footer;
    // The panel and rail are inserted before replaceVariables runs, so their text is expanded too.
    // The title, inserted last, is not.
    page = navigationPanel(item, page);
    page = navigationRail(item, page);
    page = m_engine.replaceVariables(page);
    page = MHelpEngine::replaceVariable(page, QStringLiteral("PageTitle"), item->title().toHtmlEscaped());
    return true;
}

bool MHelpSite::writePage(const MHelpItem *item, const QString &page, const QString &folder,
                          QProgressDialog *progress, QString *why)
{
    if (progress) {
        // The value is set before the increment, so the bar shows the pages already written.
        progress->setValue(m_pageCounter);
        ++m_pageCounter;
        progress->setLabelText(tr("Create page %1").arg(item->title()));
        // The short sleep and processEvents let the dialog repaint and register a click on Cancel.
        QThread::msleep(1);
        QCoreApplication::processEvents();
        if (progress->wasCanceled())
            return failed(MLogger::log(QStringLiteral("Help build cancelled: the published site is as it was")), why);
    }
    const QString path = m_engine.exportPagePath(item);
    if (path.isEmpty()) {
        MLogger::log(QStringLiteral("Help page refused: the id \"%1\" leaves the help folder").arg(item->id()));
        // The page is skipped after logging, and true is returned so the build goes on.
        return true;
    }
    // Only the file name is kept and joined to folder. That is how build writes into staging while
    // createPage writes into the published folder.
    const QString name = QFileInfo(path).fileName();
    QString reason;
    if (!writeSiteFile(page.toUtf8(), folder + name, reason))
        return failed(MLogger::log(QStringLiteral("Unable to write the help page %1: %2").arg(path, reason)), why);
    return true;
}

QString MHelpSite::navigationPanel(const MHelpItem *item, const QString &page) const
{
    QString panel;
    for (int i = 0; i < m_engine.rootItem()->childCount(); ++i) {
        const MHelpItem *top = m_engine.rootItem()->child(i);
        bool holdsPage = false;
        // Walks up from item, so holdsPage is true when item is this top-level topic or lies below
        // it.
        for (const MHelpItem *step = item; step; step = step->parentItem())
            holdsPage = holdsPage || step == top;
        if (!holdsPage) {
            panel += link(top->title().toHtmlEscaped(), top->id(), QString(), 0) + QLatin1Char('\n');
            continue;
        }
        // Only the top-level topic holding the page is highlighted and followed by its direct
        // children. For example, for a page under B in A, B, C, the panel shows A, then B in red
        // with B's children, then C.
        const QString caret = top->childCount() > 0 ? QStringLiteral("<i class=\"fa fa-caret-right\"></i> ") : QString();
        panel += link(caret + top->title().toHtmlEscaped(), top->id(), QStringLiteral("w3-red"), 0) + QLatin1Char('\n');
        for (int c = 0; c < top->childCount(); ++c) {
            const MHelpItem *child = top->child(c);
            panel += link(child->title().toHtmlEscaped(), child->id(), QStringLiteral("w3-margin-left w3-small w3-light-grey"), 0)
                + QLatin1Char('\n');
        }
    }
    return MHelpEngine::replaceVariable(page, QStringLiteral("NavigationPanel"), panel);
}

QString MHelpSite::navigationRail(const MHelpItem *item, const QString &page) const
{
    QStringList lines;
    // Starts at the parent and stops before the root, so neither the page itself nor the root
    // appears. Prepending puts the outermost ancestor first: root > A > B > item gives A, then B.
    for (const MHelpItem *step = item ? item->parentItem() : nullptr; step && step != m_engine.rootItem();
         step = step->parentItem()) {
        lines.prepend(QStringLiteral("<a class=\"w3-bar-item w3-button\" href=\"%1.html\">%2</a>\n")
                          .arg(MHelpEngine::fileNameOf(step->id()).toHtmlEscaped(), step->title().toHtmlEscaped()));
    }
    return MHelpEngine::replaceVariable(page, QStringLiteral("NavigationRail"), lines.join(QString()));
}

bool MHelpSite::copyResources(const QString &relative, const QString &staging, QStringList &holders,
                              QString *why) const
{
    const QString sources = m_engine.helpDir(MHelpEngine::SourceMode, MHelpEngine::PagesKind);
    const QString published = m_engine.helpDir(MHelpEngine::ExportMode, MHelpEngine::PagesKind);
    const QString folder = sources + relative;
    // The holders list holds the canonical paths of the folders on the current recursion path. A
    // subfolder resolving to one of them is a link loop. The last entry is popped on the way out.
    holders.append(QFileInfo(folder).canonicalFilePath());
    // Hidden folders are no resources; hidden files among them are.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        const QString name = relative + entry.fileName();
        if (entry.isDir()) {
            // Hidden subfolders are skipped.
            if (entry.isHidden())
                continue;
            QString refusal = placeRefusal(path);
            if (refusal.isEmpty() && holders.contains(entry.canonicalFilePath()))
                refusal = tr("It is a link to a folder that holds it.");
            // A folder that cannot be listed or entered is refused with the system's text for
            // EACCES.
            if (refusal.isEmpty() && !(entry.isReadable() && entry.isExecutable()))
                refusal = qt_error_string(EACCES);
            // The published file would be replaced by a folder of that name.
            const QFileInfo before(published + name);
            if (refusal.isEmpty() && before.isFile() && !before.isSymLink())
                refusal = QCoreApplication::translate("MRegularFile", "It is a folder, not a file.");
            if (!refusal.isEmpty())
                return MHelpEngine::readOrAbsent(false, path, refusal, why);
            if (!QDir().mkpath(staging + name)) {
                return failed(MLogger::log(QStringLiteral("Unable to write the help folder %1").arg(published + name)),
                              why);
            }
            // The name passed down ends in a slash, so deeper entries join onto it directly.
            if (!copyResources(name + QLatin1Char('/'), staging, holders, why))
                return false;
            continue;
        }
        // The pages' own folder holds the pages' sources and the index.
        if (relative.isEmpty())
            continue;
        QString refusal = placeRefusal(path);
        QByteArray bytes;
        if (refusal.isEmpty()) {
            MRegularFile file(path);
            // A read error after a successful open also refuses the file.
            const bool opened = file.openForReading();
            if (opened)
                bytes = file.readAll();
            if (!opened || file.error() != QFileDevice::NoError)
                refusal = file.errorString();
        }
        if (!refusal.isEmpty())
            return MHelpEngine::readOrAbsent(false, path, refusal, why);
        QString reason;
        if (!writeSiteFile(bytes, staging + name, reason))
            return failed(MLogger::log(QStringLiteral("Unable to write the help file %1: %2").arg(published + name, reason)),
                          why);
    }
    holders.removeLast();
    return true;
}

QString MHelpSite::link(const QString &text, const QString &id, const QString &className, int depth)
{
    // For example, a topic whose file name is intro links to intro.html, escaped for the
    // attribute.
    const QString href = QString(MHelpEngine::fileNameOf(id) + pageSuffix).toHtmlEscaped();
    // The class attribute is written only when a class is given.
    if (!className.isEmpty())
        return indentation(depth) + QStringLiteral("<a class=\"%3\" href=\"%1\">%2</a>").arg(href, text, className);
    return indentation(depth) + QStringLiteral("<a href=\"%1\">%2</a>").arg(href, text);
}
