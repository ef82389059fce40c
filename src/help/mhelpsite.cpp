#include "mhelpsite.h"

#include "mhelpengine.h"
#include "mhelpitem.h"
#include "mlogger.h"
#include "mregularfile.h"
#include "mutility.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>

#include <sys/stat.h>

namespace {
// A missing part is an empty one.
bool readPart(QString &text, const QString &path, QString *why)
{
    QString reason;
    text.clear();
    return MHelpEngine::readOrAbsent(MUtility::readTextFile(text, path, &reason), path, reason, why);
}

QString indentation(int depth)
{
    return depth > 0 ? QString(depth, QLatin1Char('\t')) : QString();
}

const QString pageSuffix = QStringLiteral(".html");
} // namespace

MHelpSite::MHelpSite(const MHelpEngine &engine)
    : m_engine(engine)
{
}

bool MHelpSite::build(QString *why)
{
    auto refused = [why](const QString &line) {
        if (why)
            *why = line;
        return false;
    };
    if (m_engine.helpRoot().isEmpty())
        return refused(MLogger::log(QStringLiteral("Help build refused: no help folder")));
    const QList<MHelpItem *> topics = m_engine.allTopics();
    // Read whole before the old site goes: a source that cannot be read
    // would publish a page without it.
    QStringList pages;
    for (const MHelpItem *item : topics) {
        QString page;
        if (!composePage(item, page, why))
            return false;
        pages.append(page);
    }
    if (!resourcesReadable(why))
        return false;
    m_pageCounter = 0;
    QProgressDialog progress(tr("Build in progress..."), tr("Cancel"), 0, topics.size(), QApplication::activeWindow());
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    // Emptied whole: through a link it would be some other folder.
    const QString exportFolder = m_engine.helpDir(MHelpEngine::ExportMode, MHelpEngine::PagesKind);
    if (!m_engine.staysInHelpRoot(exportFolder))
        return refused(MLogger::log(QStringLiteral("Help build refused: the export folder %1 is a link").arg(exportFolder)));
    emptyFolder(exportFolder);
    for (int i = 0; i < topics.size(); ++i)
        writePage(topics.at(i), pages.at(i), &progress);
    copyResourceFolders();
    progress.close();
    return true;
}

bool MHelpSite::createPage(const MHelpItem *item, QProgressDialog *progress)
{
    QString page;
    return item && composePage(item, page, nullptr) && writePage(item, page, progress);
}

bool MHelpSite::composePage(const MHelpItem *item, QString &page, QString *why) const
{
    const QString templates = m_engine.helpDir(MHelpEngine::SourceMode, MHelpEngine::TemplatesKind);
    QString header;
    QString body;
    QString footer;
    if (!readPart(header, templates + QStringLiteral("header.html"), why))
        return false;
    const QString source = m_engine.sourcePagePath(item);
    const bool isFile = !source.isEmpty() && QFileInfo(source).isFile();
    // A link to a file out of the help root is not followed; what is no
    // file (when anything stands there) is refused as reading it would be.
    const bool hasBody = isFile && m_engine.staysInHelpRoot(source);
    if ((hasBody || (!source.isEmpty() && !isFile)) && !readPart(body, source, why))
        return false;
    if (!readPart(footer, templates + QStringLiteral("footer.html"), why))
        return false;
    page = header + QLatin1Char('\n');
    if (hasBody)
        page += body + QLatin1Char('\n');
    page += footer;
    page = navigationPanel(item, page);
    page = navigationRail(item, page);
    page = m_engine.replaceVariables(page);
    page = MHelpEngine::replaceVariable(page, QStringLiteral("PageTitle"), item->title().toHtmlEscaped());
    return true;
}

bool MHelpSite::writePage(const MHelpItem *item, const QString &page, QProgressDialog *progress)
{
    if (progress) {
        progress->setValue(m_pageCounter);
        ++m_pageCounter;
        progress->setLabelText(tr("Create page %1").arg(item->title()));
        QThread::msleep(1);
        QCoreApplication::processEvents();
        if (progress->wasCanceled())
            return false;
    }
    const QString path = m_engine.exportPagePath(item);
    if (path.isEmpty()) {
        MLogger::log(QStringLiteral("Help page refused: the id \"%1\" leaves the help folder").arg(item->id()));
        return false;
    }
    QDir().mkpath(QFileInfo(path).path());
    if (!MUtility::writeTextFile(page, path)) {
        MLogger::log(QStringLiteral("Unable to write the help page %1").arg(path));
        return false;
    }
    return true;
}

QString MHelpSite::navigationPanel(const MHelpItem *item, const QString &page) const
{
    QString panel;
    for (int i = 0; i < m_engine.rootItem()->childCount(); ++i) {
        const MHelpItem *top = m_engine.rootItem()->child(i);
        bool holdsPage = false;
        for (const MHelpItem *step = item; step; step = step->parentItem())
            holdsPage = holdsPage || step == top;
        if (!holdsPage) {
            panel += link(top->title().toHtmlEscaped(), top->id(), QString(), 0) + QLatin1Char('\n');
            continue;
        }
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
    for (const MHelpItem *step = item ? item->parentItem() : nullptr; step && step != m_engine.rootItem();
         step = step->parentItem()) {
        lines.prepend(QStringLiteral("<a class=\"w3-bar-item w3-button\" href=\"%1.html\">%2</a>\n")
                          .arg(MHelpEngine::fileNameOf(step->id()).toHtmlEscaped(), step->title().toHtmlEscaped()));
    }
    return MHelpEngine::replaceVariable(page, QStringLiteral("NavigationRail"), lines.join(QString()));
}

void MHelpSite::emptyFolder(const QString &path)
{
    if (path.isEmpty())
        return;
    QDir folder(path);
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            folder.remove(entry.fileName());
    }
}

bool MHelpSite::resourcesReadable(QString *why) const
{
    const QString source = m_engine.helpDir(MHelpEngine::SourceMode, MHelpEngine::PagesKind);
    const QString target = m_engine.helpDir(MHelpEngine::ExportMode, MHelpEngine::PagesKind);
    if (source.isEmpty() || target.isEmpty())
        return true;
    // The folders and files copyResourceFolders copies, pipes and devices
    // among them, which it would leave out.
    QDirIterator it(source, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next() + QLatin1Char('/');
        const QString relative = QDir(source).relativeFilePath(folder);
        const QFileInfo published(target + relative);
        if (published.isFile() && !published.isSymLink()) {
            return MHelpEngine::readOrAbsent(
                false, folder, QCoreApplication::translate("MRegularFile", "It is a folder, not a file."), why);
        }
        if (!m_engine.staysInHelpRoot(folder))
            continue;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = folder + name;
            // A link is not followed to a file or folder, which may be
            // anywhere; one to a pipe or a device is no source either.
            if (QFileInfo(path).isSymLink()) {
                struct stat status {};
                if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)
                    && !S_ISDIR(status.st_mode))
                    return MHelpEngine::readOrAbsent(false, path, MRegularFile::kindRefusal(status.st_mode), why);
                continue;
            }
            const QString reason = MRegularFile::refusal(path);
            if (!reason.isEmpty())
                return MHelpEngine::readOrAbsent(false, path, reason, why);
        }
    }
    return true;
}

void MHelpSite::copyResourceFolders() const
{
    const QString source = m_engine.helpDir(MHelpEngine::SourceMode, MHelpEngine::PagesKind);
    const QString target = m_engine.helpDir(MHelpEngine::ExportMode, MHelpEngine::PagesKind);
    if (source.isEmpty() || target.isEmpty())
        return;
    QStringList folders;
    // Linked folders are not followed: they may lead anywhere.
    QDirIterator it(source, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(QDir(source).relativeFilePath(it.next()));
    folders.sort();
    for (const QString &relative : folders) {
        const QString from = source + relative + QLatin1Char('/');
        const QString to = target + relative + QLatin1Char('/');
        QDir().mkpath(to);
        // A linked folder on either side would be read or emptied elsewhere.
        if (!m_engine.staysInHelpRoot(from) || !m_engine.staysInHelpRoot(to)) {
            MLogger::log(QStringLiteral("Help folder %1 not copied: a link leads out of the help folder")
                             .arg(relative));
            continue;
        }
        QDir destination(to);
        for (const QString &name : destination.entryList(QDir::Files | QDir::Hidden | QDir::System))
            destination.remove(name);
        for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (!QFile::copy(from + name, to + name))
                MLogger::log(QStringLiteral("Unable to copy the help file %1").arg(from + name));
        }
    }
}

QString MHelpSite::link(const QString &text, const QString &id, const QString &className, int depth)
{
    const QString href = QString(MHelpEngine::fileNameOf(id) + pageSuffix).toHtmlEscaped();
    if (!className.isEmpty())
        return indentation(depth) + QStringLiteral("<a class=\"%3\" href=\"%1\">%2</a>").arg(href, text, className);
    return indentation(depth) + QStringLiteral("<a href=\"%1\">%2</a>").arg(href, text);
}
