/*
 * Holds QObject items as table rows and turns the properties of one item class, given to
 * setMetaObject, into columns and Qt::UserRole-based role names. Rows arrive through insertRow,
 * addItem or loadArray from JSON, and each row is registered. Registration puts its trimmed,
 * upper-cased id into a lookup index and connects its notify signals to onItemPropertyChanged,
 * which maps a signal back to a column and re-emits the change. Removing, clearing and reordering
 * rows keep the id index, the current and previous row and the views' persistent indexes in step.
 * Free functions below convert objects to and from JSON, read JSON arrays, and build drag data and
 * flags for rows.
 */
#include "mtablemodel.h"

#include "mfield.h"
#include "mlogger.h"
#include "mregularfile.h"
#include "mutility.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QMimeData>

#include <cmath>

namespace {
void logSystemError(const QString &message)
{
    // Every message is prefixed with "System error:" before it reaches the shared logger.
    MLogger::log(QStringLiteral("System error: %1").arg(message));
}
} // namespace

// Columns start out from QObject's own meta object, so the real columns exist only after
// setMetaObject.
MTableModel::MTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_mimeType(QStringLiteral("application/vnd.vantorel"))
    , m_itemMetaObject(QObject::staticMetaObject)
    , m_idProperty("id")
{
    const QMetaObject *self = metaObject();
    // Resolved once by its normalized signature, so registerItem and unregisterItem can connect
    // and disconnect it through QMetaMethod without string lookups.
    m_onItemPropertyChanged = self->method(self->indexOfSlot("onItemPropertyChanged()"));
}

// The model owns both its items and its MField columns; items are deleted here directly, not
// through deleteLater.
MTableModel::~MTableModel()
{
    qDeleteAll(m_items);
    qDeleteAll(m_columns);
}

// Rebuilds every column from scratch: property i, counting inherited ones such as objectName,
// becomes both column i and role Qt::UserRole + i, e.g. property 3 gives column 3 and role
// Qt::UserRole + 3. Existing rows are left as they are, and no model signals are emitted.
void MTableModel::setMetaObject(const QMetaObject &metaObject)
{
    m_itemMetaObject = metaObject;
    qDeleteAll(m_columns);
    m_columns.clear();
    m_columnsByName.clear();
    m_roleNames.clear();
    for (int i = 0; i < metaObject.propertyCount(); ++i) {
        const QMetaProperty property = metaObject.property(i);
        const QByteArray name = property.name();
        m_roleNames.insert(Qt::UserRole + i, name);
        auto *field = new MField;
        field->setName(name);
        field->setType(property.userType());
        field->setIndex(i);
        // The header label is the property name looked up in the "Property" translation context.
        field->setLabel(QCoreApplication::translate("Property", name.constData()));
        m_columns.append(field);
        m_columnsByName.insert(name, field);
    }
}

int MTableModel::rowCount(const QModelIndex &) const
{
    return m_items.size();
}

int MTableModel::columnCount(const QModelIndex &) const
{
    // Equals the number of columns, because both are filled in the same loop of setMetaObject.
    return m_roleNames.size();
}

QVariant MTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // item() gives the default item for a row out of range or a null entry, so such cells show the
    // default item's values.
    const QObject *object = item(index.row());
    const MField *field = m_columns.value(index.column());
    if (!object || !field)
        return QVariant();
    // The raw property value and the role go to the field, which decides how to present it.
    return field->valueText(object->property(field->name().constData()), role);
}

bool MTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edits are written, and unlike data() there is no fallback to the default item: the row
    // must exist in the list.
    if (!index.isValid() || role != Qt::EditRole || !isValidRow(index.row()))
        return false;
    QObject *object = m_items.at(index.row());
    const MField *field = m_columns.value(index.column());
    if (!object || !field)
        return false;
    // A value the property cannot take is refused, not reported as written.
    if (!object->setProperty(field->name().constData(), value))
        return false;
    // propertyChanged goes out before dataChanged, so listeners of the model's own signal see the
    // change first.
    emit propertyChanged(index.row(), object, field->name(), value);
    emit dataChanged(index, index);
    return true;
}

QVariant MTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers exist; vertical headers and other roles get an empty
    // QVariant.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section)->label();
    return QVariant();
}

Qt::ItemFlags MTableModel::flags(const QModelIndex &index) const
{
    return rowFlags(index);
}

QStringList MTableModel::mimeTypes() const
{
    return {m_mimeType};
}

QMimeData *MTableModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // Only the first index's row is packed: the drag carries one row, whatever else is selected.
    return rowMimeData(m_mimeType, indexes.first().row());
}

QHash<int, QByteArray> MTableModel::roleNames() const
{
    return m_roleNames;
}

void MTableModel::insertRow(int row, QObject *item)
{
    // The row is clamped into 0..count: with 3 items, -5 becomes 0 and 99 becomes 3, an append.
    row = qBound(0, row, m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(row, item);
    // Registered inside the insert bracket, so the id index and signal connections already exist
    // when views react to endInsertRows.
    registerItem(item);
    endInsertRows();
    m_previousRow = m_currentRow;
    // The inserted row becomes current, and the old current row becomes the previous one.
    m_currentRow = row;
    emit currentRowChanged(row);
    itemAdded(item);
    emit countChanged(m_items.size());
}

void MTableModel::insert(int row, QObject *item)
{
    // Goes straight to insertRow; prepend calls insert, so an override of insert also applies to
    // prepend, while append bypasses it.
    insertRow(row, item);
}

void MTableModel::append(QObject *item)
{
    insertRow(m_items.size(), item);
}

void MTableModel::prepend(QObject *item)
{
    insert(0, item);
}

// Emits no row signals and leaves the current row as it is: callers must bracket it with
// beginInsertRows and endInsertRows, as loadArray does.
void MTableModel::addItem(QObject *item)
{
    m_items.append(item);
    registerItem(item);
    itemAdded(item);
}

// Hook for subclasses, called after an item has been registered; empty here.
void MTableModel::itemAdded(QObject *)
{
}

// Hook for subclasses, called while the removed item is still in the list; empty here.
void MTableModel::itemRemoved(QObject *)
{
}

void MTableModel::removeAt(int row)
{
    if (!isValidRow(row))
        return;
    // The item is unregistered and handed to itemRemoved while still in the list, inside the
    // removal bracket.
    beginRemoveRows(QModelIndex(), row, row);
    QObject *object = m_items.at(row);
    unregisterItem(object);
    itemRemoved(object);
    m_items.removeAt(row);
    endRemoveRows();
    // The current row is kept unless it runs past the end: with 3 rows and row 2 current, removing
    // any row gives min(2, 1) = 1; removing the last remaining row gives -1.
    const int newRow = m_items.isEmpty() ? -1 : qMin(m_currentRow, m_items.size() - 1);
    m_previousRow = m_currentRow;
    m_currentRow = newRow;
    emit currentRowChanged(newRow);
    emit countChanged(m_items.size());
    // Deletion is deferred to the event loop, so the pointer stays valid for slots run by the
    // signals emitted above.
    if (object)
        object->deleteLater();
}

void MTableModel::clear()
{
    if (!m_items.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
        for (QObject *object : qAsConst(m_items))
            setNotifySignalsConnected(object, this, m_onItemPropertyChanged, false);
        qDeleteAll(m_items);
        m_items.clear();
        // The id index and the per-item keys are emptied wholesale instead of item by item.
        m_idIndex.clear();
        m_keyOfItem.clear();
        endRemoveRows();
    }
    m_previousRow = m_currentRow;
    m_currentRow = -1;
    // Both signals go out even when the model was already empty.
    emit currentRowChanged(-1);
    emit countChanged(0);
}

void MTableModel::setCurrentRow(int row)
{
    // Any row out of range, including an empty model, becomes -1; the signal is emitted even when
    // the row does not change.
    if (!isValidRow(row))
        row = -1;
    m_previousRow = m_currentRow;
    m_currentRow = row;
    emit currentRowChanged(row);
}

QObject *MTableModel::currentItem() const
{
    return item(m_currentRow);
}

QObject *MTableModel::item(int row) const
{
    QObject *object = isValidRow(row) ? m_items.at(row) : nullptr;
    // The default item may itself be null, so callers still have to check the result.
    return object ? object : m_defaultItem;
}

QObject *MTableModel::findById(const QString &id) const
{
    // Normalized the same way as idKey: " ab12 " finds an item registered as "AB12"; an unknown id
    // gives the default item.
    return m_idIndex.value(id.trimmed().toUpper(), m_defaultItem);
}

bool MTableModel::loadJson(const QString &path)
{
    QJsonArray array;
    // True only when the file holds a non-empty JSON array and at least one item could be created
    // from it.
    return readJsonArrayFile(path, array) && loadArray(array);
}

bool MTableModel::loadJsonData(const QByteArray &bytes, const QString &origin)
{
    QJsonArray array;
    return readJsonArray(bytes, origin, array) && loadArray(array);
}

bool MTableModel::loadArray(const QJsonArray &array)
{
    // All items are built before anything is cleared, so when no item can be created the current
    // rows stay as they were.
    QList<QObject *> loaded;
    for (const QJsonValue &value : qAsConst(array)) {
        QObject *object = createItem();
        if (!object)
            continue;
        // A non-object entry converts to an empty JSON object, so its item keeps all its default
        // property values.
        jsonToObject(value.toObject(), object);
        loaded.append(object);
    }
    if (loaded.isEmpty())
        return false;
    // clear() deletes the old rows and emits its own signals before the new rows are inserted in
    // one bracket.
    clear();
    beginInsertRows(QModelIndex(), 0, loaded.size() - 1);
    for (QObject *object : qAsConst(loaded))
        addItem(object);
    endInsertRows();
    m_previousRow = m_currentRow;
    // After a load the first row is always current.
    m_currentRow = 0;
    emit currentRowChanged(0);
    emit countChanged(m_items.size());
    return true;
}

bool MTableModel::arrangeItems(const QList<QObject *> &items)
{
    if (items.size() != m_items.size())
        return false;
    QHash<QObject *, int> newRows;
    for (int row = 0; row < items.size(); ++row)
        newRows.insert(items.at(row), row);
    // Duplicates collapse in the hash, so [a, a, b] yields 2 keys for 3 entries and is refused.
    if (newRows.size() != items.size())
        return false;
    for (QObject *object : qAsConst(m_items)) {
        if (!newRows.contains(object))
            return false;
    }
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(newRows.value(m_items.value(old.row()), -1), old.column()));
    m_items = items;
    changePersistentIndexList(before, after);
    emit layoutChanged();
    return true;
}

// ---------------------------------------------------------------- item registration

QString MTableModel::idKey(QObject *item) const
{
    // "  x1 " becomes "X1"; the item must not be null.
    return item->property(m_idProperty.constData()).toString().trimmed().toUpper();
}

void MTableModel::indexId(QObject *item)
{
    // Items without the id property are kept out of the index and get no recorded key.
    if (m_idProperty.isEmpty() || item->metaObject()->indexOfProperty(m_idProperty.constData()) < 0)
        return;
    const QString key = idKey(item);
    m_keyOfItem.insert(item, key);
    // The first item registered under a key keeps it; later items with the same id are only
    // recorded in m_keyOfItem, so findById returns the earliest.
    if (!m_idIndex.contains(key))
        m_idIndex.insert(key, item);
}

// The key leaves the index only when it points to this item, and passes to the
// next row that has the same id, so that every item still held stays findable.
// The key recorded at registration is used: the id may have changed since.
void MTableModel::unindexId(QObject *item)
{
    const auto found = m_keyOfItem.constFind(item);
    if (found == m_keyOfItem.constEnd())
        return;
    const QString key = found.value();
    m_keyOfItem.erase(found);
    if (m_idIndex.value(key) != item)
        return;
    m_idIndex.remove(key);
    // The successor is the first matching item in row order, not the next one registered.
    for (QObject *other : qAsConst(m_items)) {
        if (other && other != item && m_keyOfItem.contains(other) && m_keyOfItem.value(other) == key) {
            m_idIndex.insert(key, other);
            break;
        }
    }
}

void MTableModel::registerItem(QObject *item)
{
    if (!item)
        return;
    indexId(item);
    setNotifySignalsConnected(item, this, m_onItemPropertyChanged, true);
}

void MTableModel::unregisterItem(QObject *item)
{
    if (!item)
        return;
    // The id is unindexed before the connections go, while the recorded key still exists.
    unindexId(item);
    setNotifySignalsConnected(item, this, m_onItemPropertyChanged, false);
}

void MTableModel::onItemPropertyChanged()
{
    QObject *object = sender();
    // indexOf scans the rows, so each property change costs time linear in the row count.
    const int row = m_items.indexOf(object);
    const int signalIndex = senderSignalIndex();
    if (!object || row < 0 || signalIndex < 0)
        return;
    const QMetaObject *meta = object->metaObject();
    const QByteArray signalName = meta->method(signalIndex).name();
    int column = -1;
    // The first property whose notify signal has this name wins, so properties sharing one notify
    // signal all map to the first of them.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal() && property.notifySignal().name() == signalName) {
            column = i;
            break;
        }
    }
    // The sender's property index is used as the column, which lines up only when the item's class
    // matches the meta object given to setMetaObject; indexes beyond the columns are ignored.
    if (column < 0 || column >= m_columns.size())
        return;
    if (m_columns.at(column)->name() == m_idProperty) {
        // An id change moves the item from the key recorded at registration to its new key.
        unindexId(object);
        indexId(object);
    }
    const QModelIndex changed = index(row, column);
    // The value sent is read back through data() with Qt::EditRole, not taken from the signal.
    emit propertyChanged(row, object, m_columns.at(column)->name(), data(changed, Qt::EditRole));
    emit dataChanged(changed, changed);
}

// ---------------------------------------------------------------- JSON and helpers

void jsonToObject(const QJsonObject &json, QObject *object)
{
    // JSON keys that name no property of the object are skipped.
    if (!object)
        return;
    const QMetaObject *meta = object->metaObject();
    const QVariantMap map = json.toVariantMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int propertyIndex = meta->indexOfProperty(it.key().toUtf8().constData());
        if (propertyIndex < 0)
            continue;
        const QMetaProperty property = meta->property(propertyIndex);
        if (property.userType() == QMetaType::QVector3D) {
            // Vectors are stored as "x;y;z" text, e.g. "1;2;3".
            property.write(object, QVariant::fromValue(stringToVector3D(it.value().toString())));
        } else if (property.userType() == QMetaType::Int) {
            // The original JSON value tells whether the entry is a number.
            const QJsonValue number = json.value(it.key());
            if (number.isDouble()) {
                // The framework wraps a number beyond an int into another one
                // (8888888888 into 298954296): the item keeps its own value.
                const int own = property.read(object).toInt();
                // Fractions are rounded before the range check: with the current value 5, a JSON
                // value of 7.4 writes 7.
                const double rounded = std::round(number.toDouble());
                const int value = MUtility::jsonWholeNumber(QJsonValue(rounded), own);
                if (value == own && rounded != own)
                    logSystemError(QStringLiteral("%1 %2 out of range, %3 kept").arg(it.key()).arg(number.toDouble()).arg(own));
                property.write(object, value);
                continue;
            }
            // Other values, such as the string "12", go through QVariant::toInt; one that does not
            // convert leaves the property unchanged.
            bool ok = false;
            const int value = it.value().toInt(&ok);
            if (ok)
                property.write(object, value);
        } else {
            // Every other type is written as the variant from the JSON, and QMetaProperty::write
            // converts it where it can.
            property.write(object, it.value());
        }
    }
}

void objectToJson(QJsonObject &json, const QObject *object)
{
    // The JSON object is replaced, not merged, and a null object gives an empty one.
    QVariantMap map;
    if (object) {
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QByteArray name = property.name();
            // objectName and unreadable properties are not saved.
            if (name == "objectName" || !property.isReadable())
                continue;
            const QVariant value = property.read(object);
            if (property.userType() == QMetaType::QVector3D)
                map.insert(QString::fromLatin1(name), vector3DToString(value.value<QVector3D>()));
            else
                map.insert(QString::fromLatin1(name), value);
        }
    }
    json = QJsonObject::fromVariantMap(map);
}

bool readJsonArrayFile(const QString &path, QJsonArray &array)
{
    MRegularFile file(path);
    if (!file.openForReading()) {
        logSystemError(QStringLiteral("Unable to open file %1: %2").arg(path, file.errorString()));
        return false;
    }
    // The path names the data in any parse error logged by readJsonArray.
    return readJsonArray(file.readAll(), path, array);
}

bool readJsonArray(const QByteArray &bytes, const QString &origin, QJsonArray &array)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // The parse offset is logged so a broken file can be located.
        logSystemError(QStringLiteral("Invalid JSON in %1 at offset %2: %3").arg(origin).arg(error.offset).arg(error.errorString()));
        return false;
    }
    if (!document.isArray()) {
        logSystemError(QStringLiteral("The file %1 does not hold a JSON array").arg(origin));
        return false;
    }
    // An empty array is still assigned but reported as false, without a log line.
    array = document.array();
    return !array.isEmpty();
}

void setNotifySignalsConnected(QObject *item, QObject *receiver, const QMetaMethod &slot, bool connected)
{
    if (!item)
        return;
    const QMetaObject *meta = item->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.hasNotifySignal())
            continue;
        if (connected)
            QObject::connect(item, property.notifySignal(), receiver, slot, Qt::UniqueConnection);
        else
            QObject::disconnect(item, property.notifySignal(), receiver, slot);
    }
}

QMimeData *rowMimeData(const QString &mimeType, int row)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // A single qint32 is written; a drop handler has to read it back with a QDataStream of
    // matching settings.
    stream << qint32(row);
    // The caller owns the returned object.
    auto *mime = new QMimeData;
    mime->setData(mimeType, bytes);
    return mime;
}

Qt::ItemFlags rowFlags(const QModelIndex &index)
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
           | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QString vector3DToString(const QVector3D &v)
{
    // Six significant digits per part: (1.5, 0, 1234567) becomes "1.5;0;1.23457e+06".
    return QStringLiteral("%1;%2;%3")
        .arg(QString::number(v.x(), 'g', 6), QString::number(v.y(), 'g', 6), QString::number(v.z(), 'g', 6));
}

QVector3D stringToVector3D(const QString &text)
{
    // Empty parts are kept and read as 0, so "1;;3" gives (1, 0, 3), while "1;2" has two parts and
    // gives the null vector.
    const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return QVector3D();
    return QVector3D(float(parts.at(0).toDouble()), float(parts.at(1).toDouble()), float(parts.at(2).toDouble()));
}

QVector3D variantToVector3D(const QVariant &value)
{
    // A variant that holds no vector gives the null vector.
    return value.value<QVector3D>();
}
