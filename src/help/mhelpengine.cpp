/*
 * A tree model of help topics, read from a tab-indented index file, along with the folder layout
 * and helpers for help pages. Each topic has a title and an id. fileNameOf turns the id into a
 * page name, and sourcePagePath and exportPagePath place it under "source/<language>/" or
 * "export/<language>/" below the help root, returning empty for names that are not plain file
 * names. Loading the index resets the model and rebuilds the tree, while site and page generation
 * is handed to m_site. The translation part collects the <t> texts of every page in tree order,
 * merges them into a .po catalogue and applies line-paired translations to copies of the pages.
 */
#include "mhelpengine.h"

#include "mhelpitem.h"
#include "mhelpuipage.h"
#include "mlogger.h"
#include "msettings.h"
#include "mutility.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>

namespace {
void trace(const char *function, const QString &message)
{
    // Each trace line is prefixed with the engine's function name.
    qDebug().noquote() << QStringLiteral("mhelpengine::MHelpEngine::%1").arg(QLatin1String(function)) << message;
}

// Whether something, a link included, stands at the path.
bool standsThere(const QString &path)
{
    const QFileInfo info(path);
    // A link counts even when it points nowhere, since exists() follows the link.
    return info.exists() || info.isSymLink();
}

QString readText(const QString &path)
{
    QString text;
    QString reason;
    // A failure is logged by readOrAbsent, and the text then stays empty.
    MHelpEngine::readOrAbsent(MUtility::readTextFile(text, path, &reason), path, reason, nullptr);
    return text;
}

bool readLines(QStringList &lines, const QString &path, bool trim, QString *why = nullptr, bool skipEmpty = false)
{
    QString reason;
    return MHelpEngine::readOrAbsent(MUtility::readLines(lines, path, trim, skipEmpty, &reason), path, reason, why);
}

QString indentation(int depth)
{
    // A depth of zero or below gives no tabs.
    return depth > 0 ? QString(depth, QLatin1Char('\t')) : QString();
}

// Between the first and the last character: what a catalogue line holds in its quotes.
QString unquote(const QString &text)
{
    // "\"abc\"" gives "abc". A text shorter than two characters gives an empty string.
    return text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
}

const QString pageSuffix = QStringLiteral(".html");
} // namespace

MHelpEngine::MHelpEngine(QObject *parent)
    : QAbstractItemModel(parent)
    , m_rootItem(new MHelpItem)
    , m_site(*this)
{
}

MHelpEngine::~MHelpEngine()
{
    delete m_rootItem;
}

void MHelpEngine::setHelpRoot(const QString &path)
{
    // The root is kept absolute, cleaned and ending in '/': "a/b/../c" becomes the current folder
    // plus "/a/c/". Every path built from it relies on that slash.
    m_helpRoot = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath()) + QLatin1Char('/');
}

// ---------------------------------------------------------------- index and folders

// A missing file reads as empty; one that is there but no regular file (a
// named pipe would hold the tool in its open) is refused.
bool MHelpEngine::readOrAbsent(bool read, const QString &path, const QString &reason, QString *why)
{
    // A successful read, or nothing at the path, counts as success, so a missing file reads as
    // empty. Any other failure is logged, and the logged line is returned through why.
    if (read || !standsThere(path))
        return true;
    const QString line = MLogger::log(QStringLiteral("Unable to read the help file %1: %2").arg(path, reason));
    if (why)
        *why = line;
    return false;
}

QString MHelpEngine::languageId() const
{
    return MUtility::safeLanguageId(MSettings::instance()->userLangId());
}

QString MHelpEngine::helpDir(int mode, int kind) const
{
    // Without a root the folders would land wherever the program was started.
    if (m_helpRoot.isEmpty())
        return QString();
    // With root "/h/", export mode, language "en" and images kind, the result is
    // "/h/export/en/images/".
    QString path = m_helpRoot + (mode == ExportMode ? QStringLiteral("export/") : QStringLiteral("source/"))
        + languageId() + QLatin1Char('/');
    switch (kind) {
    case ImagesKind:
        path += QStringLiteral("images/");
        break;
    case TemplatesKind:
        path += QStringLiteral("templates/");
        break;
    case CssKind:
        path += QStringLiteral("css/");
        break;
    default:
        break;
    }
    // The folder is created on every call, and mkpath also succeeds when it already exists.
    QDir().mkpath(path);
    return path;
}

QString MHelpEngine::indexPath() const
{
    const QString folder = helpDir(SourceMode, PagesKind);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("index.txt");
}

bool MHelpEngine::loadIndex(QString *why)
{
    QStringList lines;
    // Lines are not trimmed so that their leading tabs survive to give the depth. Empty lines are
    // skipped.
    const bool read = readLines(lines, indexPath(), false, why, true);
    // The tree is rebuilt even after a failed read; with no lines, it ends up empty.
    loadIndex(lines);
    return read;
}

void MHelpEngine::loadIndex(const QStringList &lines)
{
    beginResetModel();
    // The old tree is deleted only inside the reset, so attached views drop their indexes before
    // the items go.
    delete m_rootItem;
    m_rootItem = new MHelpItem;
    QVector<MHelpItem *> parents{m_rootItem};
    QVector<int> depths{0};
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Blank lines and lines starting with '#' are skipped.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        int depth = 0;
        // Only leading tabs count toward depth: spaces add none.
        while (depth < line.size() && line.at(depth) == QLatin1Char('\t'))
            ++depth;
        QStringList parts;
        // Fields are split on "$$" and blank fields dropped: "Tools\t\t$$draw-tools" gives title
        // "Tools" and id "draw-tools". A line left with fewer than two fields is traced and
        // skipped.
        for (const QString &part : trimmed.split(QStringLiteral("$$"))) {
            if (!part.trimmed().isEmpty())
                parts.append(part.trimmed());
        }
        if (parts.size() < 2) {
            trace("loadIndex", QStringLiteral("invalid index entry: ") + trimmed);
            continue;
        }
        // A deeper line becomes a child of the last topic added at the current level.
        if (depth > depths.last()) {
            MHelpItem *parent = parents.last();
            if (parent->childCount() > 0) {
                parents.append(parent->child(parent->childCount() - 1));
                depths.append(depth);
            } else {
                // A first topic indented by a TAB sets the top level's depth,
                // so that its indented siblings stay beside it.
                depths.last() = depth;
            }
        } else {
            // Levels are popped while the line is shallower. With levels at depths 0, 2 and 4, a
            // line at depth 3 pops only the level at 4 and joins the level at 2.
            while (depth < depths.last() && parents.size() > 1) {
                parents.removeLast();
                depths.removeLast();
            }
        }
        auto *item = new MHelpItem;
        item->set_title(parts.at(0));
        item->set_id(parts.at(1));
        parents.last()->addChild(item);
    }
    endResetModel();
}

QStringList MHelpEngine::indexLines() const
{
    QStringList lines;
    // A line is the title after item->depth() - 1 tabs, then nine tabs, "$$" and the page name.
    // Loading trims each field, so the tab run disappears on reading.
    const QString separator = QString(9, QLatin1Char('\t')) + QStringLiteral("$$");
    for (const MHelpItem *item : allTopics())
        lines.append(indentation(item->depth() - 1) + item->title() + separator + fileNameOf(item->id()));
    return lines;
}

bool MHelpEngine::saveIndex()
{
    const QString path = indexPath();
    if (path.isEmpty() || !MUtility::writeLines(indexLines(), path)) {
        MLogger::log(QStringLiteral("Unable to write the help index %1").arg(path));
        return false;
    }
    return true;
}

void MHelpEngine::checkIndex()
{
    // The set is cleared on each run, so each check starts fresh. Findings only go to trace.
    m_usedIds.clear();
    for (int i = 0; i < m_rootItem->childCount(); ++i)
        checkItem(m_rootItem->child(i));
}

void MHelpEngine::checkItem(const MHelpItem *item)
{
    // Ids are compared without regard to case.
    const QString id = item->id().toLower();
    if (item->id().isEmpty())
        trace("checkItem", QStringLiteral("Empty item id ") + item->title());
    else if (m_usedIds.contains(id))
        trace("checkItem", QStringLiteral("Id is already in use %1 %2").arg(item->id(), item->title()));
    else if (!isSafePageName(fileNameOf(item->id())))
        trace("checkItem", QStringLiteral("Id leaves the help folder %1 %2").arg(item->id(), item->title()));
    // The id is recorded even after a report, so every later use of it is reported as a duplicate.
    m_usedIds.insert(id);
    for (int i = 0; i < item->childCount(); ++i)
        checkItem(item->child(i));
}

QString MHelpEngine::fileNameOf(const QString &name)
{
    QString result;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // An upper-case letter becomes a dash plus its lower-case form, unless it is first or
        // follows a dash. '_' becomes '-'. "drawTools" gives "draw-tools", and "draw-tools" comes
        // back unchanged.
        if (c.isUpper()) {
            if (i > 0 && name.at(i - 1) != QLatin1Char('-'))
                result += QLatin1Char('-');
            result += c.toLower();
        } else if (c == QLatin1Char('_')) {
            result += QLatin1Char('-');
        } else {
            result += c;
        }
    }
    // Every leading dash goes, so that the rule gives its own output back.
    int start = 0;
    // "_Intro" maps to "--intro" and is returned as "intro".
    while (start < result.size() && result.at(start) == QLatin1Char('-'))
        ++start;
    return result.mid(start);
}

bool MHelpEngine::isSafePageName(const QString &pageName)
{
    // Refused are an empty name, ".", "..", and any name holding a slash, a backslash or a control
    // character. Every other name is accepted.
    if (pageName.isEmpty() || pageName == QLatin1String(".") || pageName == QLatin1String(".."))
        return false;
    for (const QChar c : pageName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool MHelpEngine::staysInHelpRoot(const QString &path) const
{
    const QString root = QDir(m_helpRoot).canonicalPath();
    const QFileInfo info(QDir::cleanPath(path));
    const QString relative = QDir(m_helpRoot).relativeFilePath(info.absoluteFilePath());
    // A path whose relative form climbs out of the root, or a root that does not exist, fails.
    if (root.isEmpty() || relative.startsWith(QLatin1String("..")))
        return false;
    const QString canonical = info.canonicalFilePath();
    // The canonical path must equal the root plus the relative part, so a link resolving outside
    // the root fails. A path that does not exist has no canonical form and fails too.
    return !canonical.isEmpty() && canonical == QDir::cleanPath(root + QLatin1Char('/') + relative);
}

QString MHelpEngine::sourcePagePath(const MHelpItem *item) const
{
    const QString name = item ? fileNameOf(item->id()) : QString();
    const QString folder = helpDir(SourceMode, PagesKind);
    // Callers take an empty path as a refusal, covering ids whose page name is not a plain file
    // name as well as a missing help root.
    if (!isSafePageName(name) || folder.isEmpty())
        return QString();
    return folder + name + pageSuffix;
}

QString MHelpEngine::exportPagePath(const MHelpItem *item) const
{
    const QString name = item ? fileNameOf(item->id()) : QString();
    const QString folder = helpDir(ExportMode, PagesKind);
    if (!isSafePageName(name) || folder.isEmpty())
        return QString();
    return folder + name + pageSuffix;
}

MHelpItem *MHelpEngine::itemOf(const QModelIndex &index) const
{
    // Every index made by this model carries its item as the internal pointer.
    return index.isValid() ? static_cast<MHelpItem *>(index.internalPointer()) : nullptr;
}

QModelIndex MHelpEngine::indexOf(MHelpItem *item) const
{
    if (!item || item == m_rootItem || !item->parentItem())
        return QModelIndex();
    // The row is the item's position among its parent's children. The root and detached items have
    // no index.
    return createIndex(item->parentItem()->indexOf(item), 0, item);
}

QList<MHelpItem *> MHelpEngine::allTopics() const
{
    QList<MHelpItem *> topics;
    QVector<MHelpItem *> stack;
    // Pre-order walk: children are pushed in reverse so they pop in order. A tree A(A1, A2), B
    // gives A, A1, A2, B, the same order as the index file lines.
    for (int i = m_rootItem->childCount() - 1; i >= 0; --i)
        stack.append(m_rootItem->child(i));
    while (!stack.isEmpty()) {
        MHelpItem *item = stack.takeLast();
        topics.append(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.append(item->child(i));
    }
    return topics;
}

// ---------------------------------------------------------------- item model

QModelIndex MHelpEngine::index(int row, int column, const QModelIndex &parent) const
{
    // An invalid parent stands for the hidden root, whose children are the top-level topics.
    const MHelpItem *parentItem = parent.isValid() ? itemOf(parent) : m_rootItem;
    MHelpItem *item = parentItem ? parentItem->child(row) : nullptr;
    if (!item || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column, item);
}

QModelIndex MHelpEngine::parent(const QModelIndex &child) const
{
    const MHelpItem *item = itemOf(child);
    return item ? indexOf(item->parentItem()) : QModelIndex();
}

int MHelpEngine::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const MHelpItem *item = parent.isValid() ? itemOf(parent) : m_rootItem;
    return item ? item->childCount() : 0;
}

int MHelpEngine::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant MHelpEngine::data(const QModelIndex &index, int role) const
{
    const MHelpItem *item = itemOf(index);
    if (!item)
        return QVariant();
    // The Id column shows the id, and every other column shows the title.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == IdColumn ? item->id() : item->title();
    // The tooltip shows the page file name, such as "draw-tools.html".
    if (role == Qt::ToolTipRole)
        return QString(fileNameOf(item->id()) + pageSuffix);
    return QVariant();
}

QVariant MHelpEngine::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == IdColumn ? tr("Id") : tr("Title");
}

// ---------------------------------------------------------------- site generation

bool MHelpEngine::build(QString *why)
{
    return m_site.build(why);
}

bool MHelpEngine::createPage(MHelpItem *item, QProgressDialog *progress)
{
    return m_site.createPage(item, progress);
}

QString MHelpEngine::replaceVariable(const QString &page, const QString &name, const QString &value)
{
    QString text = page;
    // Matching ignores case: for name "app", "$APP$" is replaced too.
    return text.replace(QLatin1Char('$') + name + QLatin1Char('$'), value, Qt::CaseInsensitive);
}

QString MHelpEngine::replaceVariables(const QString &page) const
{
    QString text = page;
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        text = replaceVariable(text, it.key(), it.value());
    return text;
}

QString MHelpEngine::getHtml(const MHelpItem *item)
{
    if (!item || !m_uiRoot || item->id().isEmpty())
        return QString();
    // A topic id names either the interface root itself or a descendant found by its object name.
    QObject *object = m_uiRoot->objectName() == item->id() ? m_uiRoot.data()
                                                            : m_uiRoot->findChild<QObject *>(item->id());
    if (!object)
        return QString();
    // The page builder receives three functions: the source images folder, a page name for an
    // object name (empty if unsafe), and the site's link maker.
    const MHelpUiPage page({[this] { return helpDir(SourceMode, ImagesKind); },
                            [](const QString &objectName) {
                                const QString name = fileNameOf(objectName);
                                return isSafePageName(name) ? name : QString();
                            },
                            [](const QString &text, const QString &id, int depth) {
                                return MHelpSite::link(text, id, QString(), depth);
                            }});
    // Menus are tried first, then actions, then dock panels. Any other object yields an empty
    // string.
    if (auto *menu = qobject_cast<QMenu *>(object))
        return page.menuHelp(menu);
    if (auto *action = qobject_cast<QAction *>(object))
        return page.actionHelp(action);
    if (auto *dock = qobject_cast<QDockWidget *>(object))
        return page.panelHelp(dock);
    trace("getHtml", QStringLiteral("no help genrated for: ")
                         + (object->objectName().isEmpty() ? QStringLiteral("no name") : object->objectName()));
    return QString();
}

// ---------------------------------------------------------------- translation

void MHelpEngine::extractTranslation(MHelpItem *item, TranslationList &records, bool recursive) const
{
    if (!item)
        return;
    // The hidden root adds no title of its own.
    if (item != m_rootItem) {
        TranslationRecord title;
        title.item = item;
        // Each topic contributes its title first, then each <t> match of its page in text order.
        title.text = textifyVars(item->title());
        records.append(title);
        const QString path = sourcePagePath(item);
        if (QFileInfo(path).isFile()) {
            const QString page = readText(path);
            static const QRegularExpression marked(QStringLiteral("(<t>(?<content>.*)</t>)"),
                                                   QRegularExpression::CaseInsensitiveOption);
            QRegularExpressionMatchIterator it = marked.globalMatch(page);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                TranslationRecord record;
                record.item = item;
                // Offsets are positions in the raw page text.
                record.start = match.capturedStart(0);
                record.end = match.capturedEnd(0);
                record.length = match.capturedLength(0);
                // "$name$" variables become <var name="name"> elements in the record text.
                record.text = textifyVars(match.captured(QStringLiteral("content")));
                records.append(record);
            }
        }
    }
    if (recursive) {
        // Children are visited in order, so records follow the same order as allTopics.
        for (int i = 0; i < item->childCount(); ++i)
            extractTranslation(item->child(i), records, recursive);
    }
}

QString MHelpEngine::poFilePath(const QString &language) const
{
    if (m_helpRoot.isEmpty())
        return QString();
    const QString folder = m_helpRoot + QStringLiteral("translation/");
    QDir().mkpath(folder);
    // For "en" the file is "translation-en.po".
    return folder + QStringLiteral("translation-%1.po").arg(MUtility::safeLanguageId(language));
}

bool MHelpEngine::writePoFile(const QString &language, QString *why)
{
    const QString path = poFilePath(language);
    if (path.isEmpty())
        return false;
    TranslationList records;
    extractTranslation(m_rootItem, records, true);
    QSet<QString> wanted;
    for (const TranslationRecord &record : records)
        wanted.insert(record.text);

    // A catalogue that cannot be read is not written over with what it
    // would lose.
    QStringList lines;
    // A missing catalogue reads as empty and is created. Only one that exists but cannot be read
    // stops here.
    if (!readLines(lines, path, true)) {
        const QString line = MLogger::log(QStringLiteral("Unable to write the catalogue %1").arg(path));
        if (why)
            *why = line;
        return false;
    }
    QStringList output;
    QHash<QString, QString> retained;
    QString reference;
    QString msgid;
    for (const QString &line : lines) {
        // A "#:" line is remembered as the reference of the next entry. At each msgstr, the entry
        // is copied with that reference if its msgid is still wanted and not yet kept; other
        // entries are dropped. Any other line is copied as is.
        if (line.startsWith(QLatin1String("#:"))) {
            reference = line;
        } else if (line.startsWith(QLatin1String("msgid"))) {
            msgid = unquote(line.mid(5).trimmed());
        } else if (line.startsWith(QLatin1String("msgstr"))) {
            const QString translation = unquote(line.mid(6).trimmed());
            // A text kept once: a second entry for it would only be ambiguous.
            if (wanted.contains(msgid) && !retained.contains(msgid)) {
                retained.insert(msgid, translation);
                output << reference << QStringLiteral("msgid \"%1\"").arg(msgid)
                       << QStringLiteral("msgstr \"%1\"").arg(translation);
            }
        } else {
            output.append(line);
        }
    }
    // Texts not already in the catalogue are appended with an empty msgstr, separated by a blank
    // line and referencing the page of the first topic holding the text.
    for (const TranslationRecord &record : records) {
        if (retained.contains(record.text))
            continue;
        // Recording the text here keeps a second occurrence from being appended again.
        retained.insert(record.text, QString());
        if (!output.isEmpty() && !output.last().trimmed().isEmpty())
            output.append(QString());
        output << QStringLiteral("#: %1").arg(fileNameOf(record.item->id()) + pageSuffix)
               << QStringLiteral("msgid \"%1\"").arg(record.text) << QStringLiteral("msgstr \"\"");
    }
    if (!MUtility::writeLines(output, path)) {
        const QString line = MLogger::log(QStringLiteral("Unable to write the catalogue %1").arg(path));
        if (why)
            *why = line;
        return false;
    }
    return true;
}

QStringList MHelpEngine::extractImages() const
{
    QStringList images;
    static const QRegularExpression imageTag(QStringLiteral("<\\s*img\\s*(?<content>[^>]*)[>]"));
    // Only double-quoted src values are found.
    static const QRegularExpression source(QStringLiteral("[s][r][c]\\s*[=]\\s*[\"](?<image>[^\"]*)[\"]"));
    for (const MHelpItem *item : allTopics()) {
        const QString path = sourcePagePath(item);
        if (!QFileInfo(path).isFile())
            continue;
        QRegularExpressionMatchIterator it = imageTag.globalMatch(readText(path));
        while (it.hasNext()) {
            const QString content = it.next().captured(QStringLiteral("content")).trimmed();
            const QRegularExpressionMatch match = source.match(content);
            if (match.hasMatch())
                images.append(item->id() + QStringLiteral("$$") + match.captured(QStringLiteral("image")));
            else
                trace("extractImages", QStringLiteral("error extracting %1 %2").arg(item->id(), content));
        }
    }
    return images;
}

QString MHelpEngine::translationOutputDir() const
{
    if (m_helpRoot.isEmpty())
        return QString();
    const QString folder = m_helpRoot + QStringLiteral("translation/pages/");
    QDir().mkpath(folder);
    return folder;
}

void MHelpEngine::translate(const QString &sourceLinesPath, const QString &translatedLinesPath)
{
    QStringList sourceLines;
    QStringList translatedLines;
    readLines(sourceLines, sourceLinesPath, false);
    readLines(translatedLines, translatedLinesPath, false);
    TranslationList records;
    extractTranslation(m_rootItem, records, true);
    // Mismatched counts only warn. The pairing below still runs up to the shortest of the three
    // lists.
    if (records.size() != sourceLines.size() || records.size() != translatedLines.size()) {
        QMessageBox::warning(QApplication::activeWindow(), QString(),
                             tr("Le nombre d'éléments traduits est différent dans les 2 fichiers. extrait : %1, fr : %2, en : %3")
                                 .arg(records.size())
                                 .arg(sourceLines.size())
                                 .arg(translatedLines.size()));
    }
    const QString output = translationOutputDir();
    if (output.isEmpty())
        return;
    for (int i = 0; i < records.size() && i < sourceLines.size() && i < translatedLines.size(); ++i) {
        const TranslationRecord &record = records.at(i);
        QString line = sourceLines.at(i);
        // One surrounding <p>…</p> is stripped before the comparison.
        if (line.startsWith(QLatin1String("<p>")))
            line.remove(0, 3);
        if (line.endsWith(QLatin1String("</p>")))
            line.chop(4);
        // A mismatch is traced and does not stop the replacement, which searches for the record
        // text, not the line.
        if (line != record.text)
            trace("translate", QStringLiteral("%1 | %2 | %3").arg(record.item->title(), record.text, line));
        const QString name = fileNameOf(record.item->id());
        if (!isSafePageName(name))
            continue;
        const QString target = output + name + pageSuffix;
        // The first record of a page reads the source page. Later records read the already written
        // copy, so the replacements accumulate.
        const QString from = QFileInfo(target).isFile() ? target : sourcePagePath(record.item);
        if (!QFileInfo(from).isFile())
            continue;
        QString page = readText(from);
        // The page writes its variables as "$name$", the record as elements.
        page.replace(untextifyVars(record.text), untextifyVars(translatedLines.at(i)), Qt::CaseInsensitive);
        MUtility::writeTextFile(page, target);
    }
}

QString MHelpEngine::textifyVars(const QString &text) const
{
    QString result = text;
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        result.replace(QLatin1Char('$') + it.key() + QLatin1Char('$'), QStringLiteral("<var name=\"%1\">").arg(it.key()),
                       Qt::CaseInsensitive);
    return result;
}

QString MHelpEngine::untextifyVars(const QString &text)
{
    static const QRegularExpression element(QStringLiteral("<var name=[\"](?<content>[^\"]*)[\"]>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = element.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The text between elements is kept as is: "<var name=\"app\"> help" gives "$app$ help".
        result += text.midRef(last, match.capturedStart(0) - last) + QLatin1Char('$')
            + match.captured(QStringLiteral("content")) + QLatin1Char('$');
        last = match.capturedEnd(0);
    }
    return result + text.midRef(last);
}
