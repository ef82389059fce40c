/*
 * A list model that owns its items of type T and follows Qt's model protocol, wrapping every
 * insert, move and removal in the matching begin and end calls. While an item is in the list, its
 * notify signals are connected to m_onItemPropertyChanged; they are disconnected before it is
 * taken out or deleted. Every change ends by setting the current row, and the hooks
 * onItemInserted, onItemMoved and releaseItem let a derived model act at those points. saveToFile
 * and loadFromFile write and read all items as a JSON array of objects.
 */
#pragma once

#include "mlistmodelbase.h"
#include "mlogger.h"
#include "mtablemodel.h"
#include "mutility.h"

#include <QJsonDocument>

// A list model that owns objects of class T.
template <class T>
class MListModel : public MListModelBase
{
public:
    explicit MListModel(QObject *parent = nullptr)
        : MListModelBase(T::staticMetaObject, parent)
    {
    }

    // Views may still be attached while a derived model is half destroyed:
    // the items go silently.
    ~MListModel() override
    {
        // Items are disconnected and released before deletion, without remove signals.
        for (T *item : qAsConst(m_items)) {
            setNotifySignalsConnected(item, this, m_onItemPropertyChanged, false);
            releaseItem(item);
        }
        qDeleteAll(m_items);
        m_items.clear();
    }

    int count() const override { return m_items.size(); }

    T *at(int row) const { return isValidRow(row) ? m_items.at(row) : nullptr; }
    T *current() const { return at(m_currentRow); }
    T *first() const { return at(0); }
    T *last() const { return at(m_items.size() - 1); }
    int indexOf(T *item) const { return m_items.indexOf(item); }

    virtual void insertAt(int row, T *item)
    {
        // A second insertion of one item would delete it twice.
        if (!item || m_items.contains(item))
            return;
        // Clamped the same way: a negative row prepends, one past the end appends.
        row = qBound(0, row, m_items.size());
        beginInsertRows(QModelIndex(), row, row);
        m_items.insert(row, item);
        // Connected before endInsertRows, so the item is wired up by the time views see it.
        setNotifySignalsConnected(item, this, m_onItemPropertyChanged, true);
        endInsertRows();
        setCurrentRow(row);
        emit countChanged(m_items.size());
        // Runs after the current row and count are updated, so the new item is already current.
        onItemInserted(item);
    }

    virtual T *insertNew(int row)
    {
        // T must be default-constructible; the model owns the new item.
        T *item = new T;
        insertAt(row, item);
        return item;
    }
    virtual void appendItem(T *item) { insertAt(m_items.size(), item); }
    virtual T *appendNew() { return insertNew(m_items.size()); }
    virtual void prependItem(T *item) { insertAt(0, item); }
    virtual T *prependNew() { return insertNew(0); }
    virtual void removeCurrent() { removeAt(m_currentRow); }

    virtual void removeAt(int row) { detachAt(row, true); }
    // Takes the item out of the list without releasing it: the caller owns it.
    virtual T *takeAt(int row) { return detachAt(row, false); }

    virtual void moveUp(int row)
    {
        if (row < 1 || row >= m_items.size())
            return;
        // The item current before the move, which need not be the one moved, is what onItemMoved
        // receives.
        T *remembered = current();
        // Row r is moved to before r - 1, the same swap Qt's move protocol expects.
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), row - 1);
        m_items.swapItemsAt(row - 1, row);
        endMoveRows();
        setCurrentRow(row - 1);
        onItemMoved(remembered);
    }

    virtual void moveDown(int row)
    {
        if (row < 0 || row >= m_items.size() - 1)
            return;
        // moveUp makes row current; it is then set to row + 1, where the moved item now is.
        moveUp(row + 1);
        setCurrentRow(row + 1);
    }

    virtual void clear()
    {
        if (!m_items.isEmpty()) {
            beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
            // Each item is disconnected and released before any is deleted.
            for (T *item : qAsConst(m_items)) {
                setNotifySignalsConnected(item, this, m_onItemPropertyChanged, false);
                releaseItem(item);
            }
            qDeleteAll(m_items);
            m_items.clear();
            endRemoveRows();
        }
        setCurrentRow(-1);
        emit countChanged(0);
    }

    virtual void onItemInserted(T *) {}
    virtual void onItemMoved(T *) {}
    virtual void releaseItem(T *) {}

    virtual void connectAll()
    {
        for (T *item : qAsConst(m_items))
            setNotifySignalsConnected(item, this, m_onItemPropertyChanged, true);
    }
    virtual void disconnectAll()
    {
        for (T *item : qAsConst(m_items))
            setNotifySignalsConnected(item, this, m_onItemPropertyChanged, false);
    }

    virtual bool saveToFile(const QString &path)
    {
        QJsonArray array;
        for (T *item : qAsConst(m_items)) {
            QJsonObject object;
            objectToJson(object, item);
            array.append(object);
        }
        if (MUtility::writeTextFile(QString::fromUtf8(QJsonDocument(array).toJson()), path))
            return true;
        // A failed write is logged and the model is left as it was.
        MLogger::log(QStringLiteral("System error: %1").arg(QStringLiteral("Unable to write file %1").arg(path)));
        return false;
    }

    virtual bool loadFromFile(const QString &path)
    {
        QJsonArray array;
        // An unreadable file leaves the current items in place.
        if (!readJsonArrayFile(path, array))
            return false;
        // clear tells its own removals, and then one insertion covers every loaded item.
        clear();
        beginInsertRows(QModelIndex(), 0, array.size() - 1);
        for (const QJsonValue &value : qAsConst(array)) {
            T *item = new T;
            jsonToObject(value.toObject(), item);
            setNotifySignalsConnected(item, this, m_onItemPropertyChanged, true);
            m_items.append(item);
            // Set directly, without signals, so that onItemInserted sees the item just added as
            // current.
            m_currentRow = m_items.size() - 1;
            onItemInserted(item);
        }
        endInsertRows();
        setCurrentRow(0);
        emit countChanged(m_items.size());
        return true;
    }

protected:
    QObject *objectAt(int row) const override { return at(row); }
    int rowOfObject(const QObject *object) const override
    {
        // The cast cannot change the object: QList::indexOf needs a T pointer. An object that is
        // not a T casts to null and gives -1.
        return m_items.indexOf(qobject_cast<T *>(const_cast<QObject *>(object)));
    }

    // Removes the row's item; a destroyed item is released and deleted first.
    T *detachAt(int row, bool destroy)
    {
        if (!isValidRow(row))
            return nullptr;
        beginRemoveRows(QModelIndex(), row, row);
        T *item = m_items.at(row);
        // Also done for an item that is only taken out, so it no longer notifies a model it has
        // left.
        setNotifySignalsConnected(item, this, m_onItemPropertyChanged, false);
        if (destroy)
            releaseItem(item);
        // Out of the list before it is deleted.
        m_items.removeAt(row);
        if (destroy) {
            delete item;
            item = nullptr;
        }
        endRemoveRows();
        if (m_items.isEmpty()) {
            setCurrentRow(-1);
        } else {
            const int remembered = m_currentRow;
            // The intermediate -1 makes the second call a change, even when the row number stays
            // the same.
            setCurrentRow(-1);
            setCurrentRow(qMin(remembered, m_items.size() - 1));
        }
        emit countChanged(m_items.size());
        return item;
    }

    QList<T *> m_items;
};
