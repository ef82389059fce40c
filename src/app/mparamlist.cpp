/*
 * Loads a library of items from a shipped folder and the painter's folder, where a painter's file
 * replaces the shipped one with the same upper-cased id. It also keeps the library's order in
 * "index.kxl" in the painter's folder: one id per line, then "# left out:" lines for the items the
 * painter removed. The constructor scans both folders, and load() merges them, reads both order
 * files, completes the order, hands it to loadItems() and repairs a damaged or cut-short order
 * file. Each later change of rows or order rewrites that file; a failed write is kept in
 * m_indexFailure and told through one notice shared by every list.
 */
#include "mparamlist.h"

#include "mfolders.h"
#include "mlogger.h"
#include "mregularfile.h"
#include "msetasidefiles.h"
#include "mutility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>
#include <QUuid>

#include <algorithm>

namespace {
// Each item carries the MParamFile it was read from under this dynamic property; itemFile() and
// userFilePath() read it back.
const char kItemFileProperty[] = "mParamFile";
// Far beyond any library's order or item, and what a start reads at most.
constexpr qint64 kMaximumIndexBytes = 16 * 1024 * 1024;
// A painter's item file larger than this is set aside without being read.
constexpr qint64 kMaximumItemBytes = 128 * 1024 * 1024;

// Every location other than the painter's folds into the system one, so a stray value still picks
// one of the two folders.
int locationIndex(int location)
{
    return location == MFolders::UserPath ? MFolders::UserPath : MFolders::SystemPath;
}

// Trimmed, so that " Soft " and "soft" count as the same name when namedItem() compares them
// without regard to case.
QString textProperty(const QObject *object, const char *name)
{
    return object->property(name).toString().trimmed();
}
} // namespace

MParamList::MParamList(int kind, const QString &extension, QObject *parent)
    : MParamList(kind, extension, MFolders::dataDirectory(MFolders::SystemPath, kind),
                 MFolders::dataDirectory(MFolders::UserPath, kind), parent)
{
}

MParamList::MParamList(int kind, const QString &extension, const QString &systemFolder, const QString &userFolder,
                       QObject *parent)
    : MTableModel(parent)
    , m_kind(kind)
    , m_extension(extension)
{
    // The folders must be set before the scans, which list them through folder().
    m_folders[MFolders::SystemPath] = MFolders::folderPath(systemFolder);
    m_folders[MFolders::UserPath] = MFolders::folderPath(userFolder);
    scanDirectories(m_systemFiles, MFolders::SystemPath);
    scanDirectories(m_userFiles, MFolders::UserPath);
    MLogger::log(QStringLiteral("directory: %3, users: %1, system: %2")
                     .arg(m_userFiles.size())
                     .arg(m_systemFiles.size())
                     .arg(MFolders::directoryName(kind)));
}

// ---------------------------------------------------------------- loading

void MParamList::load()
{
    // User files first, then the system files the user has not replaced.
    Files merged = m_userFiles;
    // The merged order lists the painter's ids first, then each shipped id the painter has not
    // replaced, each in its table's key order.
    QStringList fileOrder = m_userFiles.keys();
    for (auto it = m_systemFiles.cbegin(); it != m_systemFiles.cend(); ++it) {
        if (!merged.contains(it.key())) {
            merged.insert(it.key(), it.value());
            fileOrder.append(it.key());
        }
    }
    // Logs the entries the scan passed over before anything is read.
    tellUnopenedFiles();
    bool userIndexSkipped = false;
    // Only the painter's order is checked for damage and can be skipped; the shipped one is read
    // as it is.
    const QStringList shippedOrder = readIndex(MFolders::SystemPath);
    m_order = readIndex(MFolders::UserPath, &userIndexSkipped, &m_leftOut);
    // An order that names nothing is no order: the shipped one is taken,
    // and what was left out of it comes back.
    if (m_order.isEmpty()) {
        // For example, a painter's file holding only "# left out:" lines names nothing, so the
        // shipped order is taken and its left-out items are listed again.
        m_order = shippedOrder;
        m_leftOut.clear();
    }
    // The order hides only what the painter left out of it: an item its file
    // does not name otherwise (a write of it failed, another program wrote
    // it, it was set aside) follows those it names, the shipped order first,
    // then by file name, the same at each start.
    QSet<QString> named;
    // For example, order "A", left out "B", shipped order "A B C" and files A, B, C and D: C and
    // then D are appended, giving "A C D", while B stays hidden.
    for (const QString &id : qAsConst(m_order) + m_leftOut)
        named.insert(id.trimmed().toUpper());
    for (const QString &id : shippedOrder + fileOrder) {
        const QString key = id.trimmed().toUpper();
        if (merged.contains(key) && !named.contains(key)) {
            named.insert(key);
            m_order.append(key);
        }
    }
    // The items must be loaded first: indexCutShort() and writeIndex() look rows up by id to
    // compare or write their names.
    loadItems(m_order, merged);
    // A file already set aside or skipped is not looked at again.
    const QString cut = userIndexSkipped ? QString() : indexCutShort();
    if (!cut.isEmpty()) {
        MLogger::systemError(MSetAsideFiles::setAside(indexFileName(MFolders::UserPath), cut));
        userIndexSkipped = true;
    }
    // A fresh order file where the damaged one was set aside: one that
    // could not be opened is never written over.
    const QFileInfo userIndex(indexFileName(MFolders::UserPath));
    // A link in the file's place, even a dangling one, is never written through.
    if (userIndexSkipped && !userIndex.exists() && !userIndex.isSymLink())
        writeIndex(m_order);
}

void MParamList::loadItems(const QStringList &, const Files &)
{
}

bool MParamList::readItem(QObject *, const QString &)
{
    return false;
}

// The id is set before readItem(), so an item whose text names none keeps its file's id;
// afterwards acceptedItemId() decides which id the item keeps.
QObject *MParamList::readItemFile(const MParamFile &file)
{
    QObject *object = createItem();
    if (!object)
        return nullptr;
    const QByteArray idName = idProperty();
    const bool hasId = !idName.isEmpty() && object->metaObject()->indexOfProperty(idName.constData()) >= 0;
    if (hasId)
        object->setProperty(idName.constData(), file.id);
    if (!readItem(object, file.path)) {
        delete object;
        return nullptr;
    }
    if (hasId) {
        const QString readId = object->property(idName.constData()).toString();
        const QString id = acceptedItemId(readId, file.id);
        // Compared trimmed and upper-cased, so a difference of case alone is not logged. For
        // example, an item in "abc" reading id "junk" is given "ABC", and that change is logged.
        if (id != readId.trimmed().toUpper())
            MLogger::systemError(QStringLiteral("Invalid id \"%1\" in %2, using %3").arg(readId, file.path, id));
        object->setProperty(idName.constData(), id);
    }
    setItemFile(object, file);
    return object;
}

// An id repeated in the order is read only once, and an id with no file is passed over.
QList<QObject *> MParamList::readItems(const QStringList &order, const Files &files, const QString &failure)
{
    QList<QObject *> items;
    QSet<QString> taken;
    for (const QString &id : order) {
        const QString key = id.trimmed().toUpper();
        const auto found = files.constFind(key);
        if (found == files.constEnd() || taken.contains(key))
            continue;
        taken.insert(key);
        if (QObject *object = readOrSetAside(found.value(), failure))
            items.append(object);
    }
    return items;
}

QObject *MParamList::readOrSetAside(const MParamFile &file, const QString &failure)
{
    // Only the painter's files are judged or set aside; a shipped file that fails is only logged.
    const bool painters = file.location == MFolders::UserPath;
    // Never read whole: its size alone refuses it.
    QString damage = painters && QFileInfo(file.path).size() > kMaximumItemBytes
                         ? MSetAsideFiles::damage(file.path, kMaximumItemBytes)
                         : QString();
    if (damage.isEmpty()) {
        if (QObject *object = readItemFile(file))
            return object;
    }
    MLogger::systemError(failure + file.path);
    if (!painters)
        return nullptr;
    // Damage is looked for only after the read failed, unless the size has already found some.
    if (damage.isEmpty())
        damage = MSetAsideFiles::damage(file.path, kMaximumItemBytes);
    // A file that cannot be opened has no bytes to blame: it stays.
    if (damage.isEmpty() && MRegularFile::refusal(file.path).isEmpty())
        damage = QCoreApplication::translate("MParamList", "its content could not be read");
    if (damage.isEmpty())
        return nullptr;
    MLogger::systemError(MSetAsideFiles::setAside(file.path, damage));
    // The scan keys the table by file.id, so this takes the painter's entry out.
    m_userFiles.remove(file.id);
    // The shipped item the painter's copy stood for is there again.
    const auto shipped = m_systemFiles.constFind(file.id);
    // May be null when the painter's file stood for no shipped item.
    return shipped != m_systemFiles.constEnd() ? readItemFile(shipped.value()) : nullptr;
}

// Every row goes in one insertion, and row 0 is made current even when the list is empty.
void MParamList::setRows(const QList<QObject *> &items)
{
    clear();
    if (!items.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, items.size() - 1);
        for (QObject *object : items)
            addItem(object);
        endInsertRows();
    }
    setCurrentRow(0);
    emit countChanged(count());
}

// ---------------------------------------------------------------- rows

void MParamList::append(QObject *item)
{
    // An earlier failure message is cleared, so that only a failure to write for this change is
    // told.
    MTableModel::append(item);
    if (!item)
        return;
    m_indexFailure.clear();
    tellIndexFailure(addId(item->property(idProperty().constData()).toString()));
}

void MParamList::removeAt(int row)
{
    if (!isValidRow(row))
        return;
    QObject *object = item(row);
    // The default item keeps its place in the order and its file; only its row goes.
    if (object && object != defaultItem()) {
        m_indexFailure.clear();
        tellIndexFailure(removeId(object->property(idProperty().constData()).toString()));
        const QString path = userFilePath(object);
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            // Only when the file was deleted do entries for that path leave the painter's table;
            // on failure the table still names it.
            if (QFile::remove(path)) {
                for (auto it = m_userFiles.begin(); it != m_userFiles.end();) {
                    if (it.value().path == path)
                        it = m_userFiles.erase(it);
                    else
                        ++it;
                }
            } else {
                MLogger::systemError(QStringLiteral("Unable to delete %1").arg(path));
            }
        }
    }
    MTableModel::removeAt(row);
}

int MParamList::rowOfId(const QString &id) const
{
    // Ids are compared without regard to case, while the order and the tables keep them
    // upper-cased.
    const QString key = id.toLower();
    for (int row = 0; row < count(); ++row) {
        const QObject *object = item(row);
        if (object && object->property(idProperty().constData()).toString().toLower() == key)
            return row;
    }
    return -1;
}

QObject *MParamList::namedItem(const QString &group, const QString &description, const QObject *except,
                              const Among &among) const
{
    const QString wantedGroup = group.trimmed();
    const QString wantedDescription = description.trimmed();
    for (int row = 0; row < count(); ++row) {
        QObject *object = item(row);
        // The except parameter lets an item being renamed ignore its own name, and among narrows
        // the search to some items.
        if (!object || object == except || object == defaultItem() || (among && !among(object)))
            continue;
        if (textProperty(object, "group").compare(wantedGroup, Qt::CaseInsensitive) == 0
            && textProperty(object, "description").compare(wantedDescription, Qt::CaseInsensitive) == 0)
            return object;
    }
    return nullptr;
}

QString MParamList::nameRefusal(const QString &group, const QString &description, const QObject *except,
                                const Among &among) const
{
    if (!namedItem(group, description, except, among))
        return QString();
    // Shown as "group/description", or as the description alone when there is no group.
    const QString name = group.trimmed().isEmpty() ? description.trimmed()
                                                   : group.trimmed() + QLatin1Char('/') + description.trimmed();
    return QCoreApplication::translate("MParamList", "The name %1 is already taken.").arg(name);
}

QString MParamList::freeDescription(const QString &group, const QString &description, const QObject *except,
                                    const Among &among) const
{
    QString free = description.trimmed();
    // For example, with "Soft" and "Soft 2" taken, the result is "Soft 3"; an unnamed description
    // is returned trimmed.
    for (int number = 2; namedItem(group, free, except, among); ++number)
        free = description.trimmed() + QLatin1Char(' ') + QString::number(number);
    return free;
}

bool MParamList::removeById(const QString &id)
{
    const int row = rowOfId(id);
    if (row < 0)
        return false;
    removeAt(row);
    return true;
}

void MParamList::reorder()
{
    // In any other mode the rows stay as they are.
    if (m_orderMode == SortedOrder)
        sortItems();
    else if (m_orderMode == IndexOrder)
        applyIndexOrder();
}

void MParamList::sortItems()
{
    if (count() == 0)
        return;
    // The first item's meta object decides for all rows; a list whose items have no description is
    // not sorted.
    const QMetaObject *meta = item(0)->metaObject();
    const bool byGroup = meta->indexOfProperty("group") >= 0;
    if (meta->indexOfProperty("description") < 0)
        return;
    struct Row
    {
        QString group;
        QString description;
        QObject *item;
    };
    QVector<Row> rows;
    rows.reserve(count());
    for (int row = 0; row < count(); ++row) {
        QObject *object = item(row);
        rows.append({byGroup ? object->property("group").toString() : QString(), object->property("description").toString(),
                     object});
    }
    // The stable sort keeps rows with equal names in their current order. QString's less-than
    // compares code units, so case matters here.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.description < b.description;
    });
    QList<QObject *> items;
    for (const Row &row : qAsConst(rows))
        items.append(row.item);
    arrangeItems(items);
}

void MParamList::applyIndexOrder()
{
    QList<QObject *> kept;
    QSet<QObject *> taken;
    // An id the order repeats is placed once; an id with no row is logged and skipped.
    for (const QString &id : qAsConst(m_order)) {
        QObject *found = rowById(id);
        if (!found) {
            MLogger::systemError(QStringLiteral("Object id not found in list: %1").arg(id));
            continue;
        }
        if (!taken.contains(found)) {
            taken.insert(found);
            kept.append(found);
        }
    }
    // Rows the order leaves out go for good, so that no lookup by id can still
    // reach them; their files stay.
    for (int row = count() - 1; row >= 0; --row) {
        if (!taken.contains(item(row)))
            MTableModel::removeAt(row);
    }
    arrangeItems(kept);
}

// ---------------------------------------------------------------- order

QObject *MParamList::rowById(const QString &id) const
{
    // The default item is never found by id, so no order line can name or move it.
    QObject *found = findById(id);
    return found == defaultItem() ? nullptr : found;
}

// An empty id, or one already in the order, writes nothing and returns false; append() has cleared
// the failure by then, so nothing is told.
bool MParamList::addId(const QString &id)
{
    const QString key = id.trimmed().toUpper();
    if (key.isEmpty())
        return false;
    for (const QString &entry : qAsConst(m_order)) {
        if (entry.trimmed().toUpper() == key)
            return false;
    }
    m_order.append(key);
    // Once it is in the order again, the id must no longer be hidden at the next load.
    m_leftOut.removeAll(key);
    return writeIndex(m_order);
}

bool MParamList::removeId(const QString &id)
{
    const QString key = id.trimmed().toUpper();
    // Only the first matching entry is removed.
    for (int i = 0; i < m_order.size(); ++i) {
        if (m_order.at(i).trimmed().toUpper() == key) {
            m_order.removeAt(i);
            // A shipped file outlives the removal: it stays out as before.
            if (m_systemFiles.contains(key) && !m_leftOut.contains(key))
                m_leftOut.append(key);
            return writeIndex(m_order);
        }
    }
    return false;
}

bool MParamList::setOrder(const QStringList &ids)
{
    // The ids are kept as given, not upper-cased; every id in either file table that they do not
    // name becomes left out.
    m_order = ids;
    // What the new order leaves out stays out at the next load, while an
    // item it has never named is listed.
    QSet<QString> named;
    for (const QString &id : ids)
        named.insert(id.trimmed().toUpper());
    m_leftOut.clear();
    for (const Files *table : {&m_userFiles, &m_systemFiles}) {
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            if (!named.contains(it.key()) && !m_leftOut.contains(it.key()))
                m_leftOut.append(it.key());
        }
    }
    return writeIndex(m_order);
}

bool MParamList::isSystemId(const QString &id) const
{
    return m_systemFiles.contains(id.toUpper());
}

// An empty list is returned for a missing, damaged, unreadable or unparseable file. Only a
// painter's file is set aside or skipped, which *skipped reports so that load() can write a fresh
// one.
QStringList MParamList::readIndex(int location, bool *skipped, QStringList *leftOut) const
{
    MRegularFile file(indexFileName(location));
    if (!file.exists())
        return {};
    // The painter's order, damaged, would name no item and hide them all.
    const QString damage =
        location == MFolders::UserPath ? MSetAsideFiles::damage(file.fileName(), kMaximumIndexBytes) : QString();
    if (!damage.isEmpty()) {
        MLogger::systemError(MSetAsideFiles::setAside(file.fileName(), damage));
        if (skipped)
            *skipped = true;
        return {};
    }
    if (!file.openForReading()) {
        // Another order is taken instead: the painter's own items, which only
        // theirs names, follow as after a damaged one.
        MLogger::systemError(QStringLiteral("Unable to read %1: %2").arg(file.fileName(), file.errorString()));
        if (location == MFolders::UserPath) {
            MLogger::systemError(MSetAsideFiles::skip(file.fileName(), file.errorString()));
            if (skipped)
                *skipped = true;
        }
        return {};
    }
    // At most kMaximumIndexBytes is read, and the shipped file is never read past that cap either.
    const QByteArray bytes = file.readAtMost(kMaximumIndexBytes);
    const QString unparsed = location == MFolders::UserPath ? indexDamage(bytes) : QString();
    if (!unparsed.isEmpty()) {
        MLogger::systemError(MSetAsideFiles::setAside(file.fileName(), unparsed));
        if (skipped)
            *skipped = true;
        return {};
    }
    if (leftOut)
        *leftOut = indexLeftOut(bytes);
    return indexIds(bytes);
}

// Returns a reason only when the last line lacks its newline and ends within the name the writer
// put after an id. For example, "ABC # Brushes/So" for an item named "Brushes/Soft" was cut short,
// while "ABC # Soft" for "Brushes/Soft" reads as written by hand.
QString MParamList::indexCutShort() const
{
    MRegularFile file(indexFileName(MFolders::UserPath));
    if (!file.openForReading())
        return QString();
    const QByteArray bytes = file.readAtMost(kMaximumIndexBytes);
    if (bytes.isEmpty() || bytes.endsWith('\n'))
        return QString();
    // A file without a last line's end may be one written by hand; one cut
    // within the name written after the last id, which the system ends
    // every line with, was cut short.
    const QString last = QString::fromUtf8(bytes.mid(bytes.lastIndexOf('\n') + 1));
    const int comment = last.indexOf(QLatin1Char('#'));
    const QObject *named = comment < 0 ? nullptr : rowById(last.left(comment).trimmed());
    if (!named)
        return QString();
    const QString written = last.mid(comment + 1).trimmed();
    const QString name = indexName(named);
    if (written == name || !name.startsWith(written))
        return QString();
    return QCoreApplication::translate("MParamList", "it ends within a line, cut short");
}

QString MParamList::indexName(const QObject *item)
{
    const QString group = textProperty(item, "group");
    const QString description = textProperty(item, "description");
    return (group.isEmpty() ? QString() : group + QLatin1Char('/')) + description;
}

// Bytes that are not UTF-8 damage the order. So does any id that no file bears and that is not a
// braced uuid, when it starts with a brace or holds a space; a lone unknown word is let through.
QString MParamList::indexDamage(const QByteArray &bytes) const
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0)
        return QCoreApplication::translate("MParamList", "it is not text");
    const QStringList ids = indexIds(bytes);
    for (int line = 0; line < ids.size(); ++line) {
        const QString &id = ids.at(line);
        const QString key = id.toUpper();
        if (m_userFiles.contains(key) || m_systemFiles.contains(key) || isItemId(id))
            continue;
        // A brace starts a whole id; an id with spaces is words, unless a
        // file bears it.
        bool words = id.startsWith(QLatin1Char('{'));
        for (const QChar c : id)
            words = words || c.isSpace();
        if (words)
            return QCoreApplication::translate("MParamList", "\"%1\" names no item").arg(id);
    }
    return QString();
}

QStringList MParamList::indexIds(const QByteArray &bytes)
{
    QStringList ids;
    for (const QString &line : MUtility::textLines(bytes, true, false)) {
        QString id = line.trimmed();
        // Everything after a "#" is a comment, so the "# left out:" lines yield no id here.
        const int comment = id.indexOf(QLatin1Char('#'));
        if (comment >= 0)
            id = id.left(comment).trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

namespace {
// Starts a line naming an item the painter left out of the order.
const QString kLeftOutMark = QStringLiteral("# left out:");
}

// Each left-out id is upper-cased and listed once, with any trailing comment dropped.
QStringList MParamList::indexLeftOut(const QByteArray &bytes)
{
    QStringList ids;
    for (const QString &line : MUtility::textLines(bytes, true, false)) {
        const QString text = line.trimmed();
        if (!text.startsWith(kLeftOutMark))
            continue;
        QString id = text.mid(kLeftOutMark.size());
        const int comment = id.indexOf(QLatin1Char('#'));
        if (comment >= 0)
            id = id.left(comment);
        id = id.trimmed().toUpper();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// Each id is written as "ID # group/description" when a row bears it, otherwise bare, and the
// left-out lines follow. The whole file is rewritten on each call.
bool MParamList::writeIndex(const QStringList &ids) const
{
    QStringList lines;
    for (const QString &entry : ids) {
        const QString id = entry.trimmed();
        if (id.isEmpty())
            continue;
        const QObject *found = rowById(id);
        if (!found) {
            lines.append(id);
            continue;
        }
        lines.append(id + QStringLiteral(" # ") + indexName(found));
    }
    for (const QString &id : m_leftOut) {
        const QObject *found = rowById(id);
        lines.append(kLeftOutMark + QLatin1Char(' ') + id + (found ? QStringLiteral(" # ") + indexName(found) : QString()));
    }
    const QString path = indexFileName(MFolders::UserPath);
    QByteArray bytes;
    for (const QString &line : qAsConst(lines))
        bytes += line.toUtf8() + '\n';
    QString why;
    if (MUtility::writeFile(bytes, path, &why)) {
        m_indexFailure.clear();
        return true;
    }
    MLogger::systemError(QStringLiteral("Unable to write %1").arg(path));
    // The message stays until the next successful write, or until append() or removeAt() clears
    // it.
    m_indexFailure = QCoreApplication::translate("MParamList",
                                                 "The library's order could not be saved in %1 (%2). Every item "
                                                 "of the library is still listed at the next start.")
                         .arg(path, why.isEmpty() ? QCoreApplication::translate("MParamList", "unknown reason") : why);
    return false;
}

void MParamList::setIndexFailureNotice(const IndexFailureNotice &notice)
{
    indexFailureNotice() = notice;
}

// A function-local static: one notice for every list, made on first use.
MParamList::IndexFailureNotice &MParamList::indexFailureNotice()
{
    static IndexFailureNotice notice;
    return notice;
}

void MParamList::tellIndexFailure(bool written)
{
    // Nothing is told after a successful write, nor when this change left no failure message.
    if (written || m_indexFailure.isEmpty())
        return;
    MLogger::systemError(m_indexFailure);
    if (indexFailureNotice())
        indexFailureNotice()(m_indexFailure);
}

// ---------------------------------------------------------------- folders and files

QString MParamList::folder(int location) const
{
    // The folder is ensured on each call, so a folder removed while running is made again before
    // use.
    return MFolders::ensureDirectory(m_folders[locationIndex(location)]);
}

QString MParamList::fileName(int location, const QString &id) const
{
    // An id holding a control character, a slash, a backslash, a colon or a dot gives no name, so
    // no id can reach outside the folder.
    if (!isFileId(id))
        return QString();
    // For example, id " Abc " becomes "<folder>abc.<extension>"; file names are lower case, while
    // keys are upper case.
    return folder(location) + id.trimmed().toLower() + QLatin1Char('.') + m_extension;
}

QString MParamList::itemFileName(const QString &id) const
{
    return fileName(MFolders::SystemPath, id);
}

QString MParamList::userItemFileName(const QString &id) const
{
    return fileName(MFolders::UserPath, id);
}

QString MParamList::systemFilePath(const QString &id) const
{
    const auto found = m_systemFiles.constFind(id.trimmed().toUpper());
    // When no shipped file was found, the path such a file would have is returned.
    return found != m_systemFiles.constEnd() ? found.value().path : itemFileName(id);
}

QString MParamList::userFilePath(const QObject *item) const
{
    if (!item)
        return QString();
    const MParamFile file = itemFile(item);
    // The file the item was read from comes first, then the painter's table, then the name a
    // painter's file would have.
    if (file.isValid() && file.location == MFolders::UserPath)
        return file.path;
    const QString id = item->property(idProperty().constData()).toString();
    const auto found = m_userFiles.constFind(id.trimmed().toUpper());
    return found != m_userFiles.constEnd() ? found.value().path : userItemFileName(id);
}

QString MParamList::indexFileName(int location) const
{
    return folder(location) + QStringLiteral("index.kxl");
}

// Only readable regular files with the list's extension are taken; baseName() stops at the first
// dot, and the key is upper-cased.
void MParamList::scanDirectories(Files &table, int location) const
{
    table.clear();
    const QFileInfoList entries = QDir(folder(location))
                                      .entryInfoList({QStringLiteral("*.%1").arg(m_extension)},
                                                     QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString id = entry.baseName().trimmed();
        if (id.isEmpty())
            continue;
        const QString key = id.toUpper();
        table.insert(key, MParamFile{locationIndex(location), entry.absoluteFilePath(), key});
    }
}

// Only the painter's folder is checked; an entry that is a readable file was taken by the scan.
void MParamList::tellUnopenedFiles() const
{
    // The scan passes over them in silence: a folder, or a file this user
    // may not read, in an item's place.
    const QFileInfoList entries =
        QDir(folder(MFolders::UserPath))
            .entryInfoList({QStringLiteral("*.%1").arg(m_extension)},
                           QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && entry.isReadable())
            continue;
        const QString refusal = MRegularFile::refusal(entry.absoluteFilePath());
        if (!refusal.isEmpty())
            MLogger::systemError(MSetAsideFiles::skip(entry.absoluteFilePath(), refusal));
    }
}

MParamFile MParamList::itemFile(const QObject *item)
{
    return item ? item->property(kItemFileProperty).value<MParamFile>() : MParamFile();
}

void MParamList::setItemFile(QObject *item, const MParamFile &file)
{
    if (item)
        item->setProperty(kItemFileProperty, QVariant::fromValue(file));
}

// ---------------------------------------------------------------- ids

bool MParamList::isItemId(const QString &id)
{
    const QString text = id.trimmed();
    // 38 characters are a braced uuid in text form; the round trip through QUuid must give the
    // same text, with case ignored.
    if (text.size() != 38 || !text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}')))
        return false;
    return QUuid(text).toString().compare(text, Qt::CaseInsensitive) == 0;
}

bool MParamList::isFileId(const QString &id)
{
    const QString text = id.trimmed();
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c == QLatin1Char('.'))
            return false;
    }
    return true;
}

QString MParamList::newItemId()
{
    // New ids are braced upper-case uuids, the form isItemId() accepts and the tables key by.
    return QUuid::createUuid().toString().toUpper();
}

// The item's own valid uuid comes first, then its file's id when that is usable as a file name,
// and otherwise a new id.
QString MParamList::acceptedItemId(const QString &readId, const QString &fileId)
{
    if (isItemId(readId))
        return readId.trimmed().toUpper();
    if (isFileId(fileId))
        return fileId.trimmed().toUpper();
    return newItemId();
}
