#pragma once

#include "mfolders.h"
#include "mlogger.h"
#include "mparamlist.h"

// A library of one item class. It owns the item that stands in where no row
// matches, makes new items and sets itself up from a description. Loading is
// left to the library's own constructor (loadLibrary()): only there do its
// loadItems() and readItem() overrides take part.
template <class Item>
class MParamListOf : public MParamList
{
public:
    // What tells one library from another, as plain data.
    struct Library
    {
        int kind;
        const char *extension;
        int orderMode;
        // Logged once loaded, with the item count as %1.
        const char *loadedMessage;
        // Of dragged rows; null for none.
        const char *mimeType;

        // The installation's or the user's folder of the kind.
        QString folder(int location) const { return MFolders::dataDirectory(location, kind); }
    };

    // The rows leave first, while the library is still whole.
    ~MParamListOf() override
    {
        clear();
        delete m_standIn;
    }

    QObject *createItem() override { return new Item(); }

    // Null for a row that does not exist.
    Item *itemAt(int row) const { return isValidRow(row) ? qobject_cast<Item *>(item(row)) : nullptr; }
    // Stands in where no row matches; never a row.
    Item *standIn() const { return m_standIn; }

protected:
    MParamListOf(const Library &library, Item *standIn, const QString &systemFolder, const QString &userFolder,
                 QObject *parent)
        : MParamList(library.kind, QString::fromLatin1(library.extension), systemFolder, userFolder, parent)
        , m_library(library)
    {
        setUp(standIn);
    }

    void loadLibrary()
    {
        load();
        MLogger::log(QString::fromLatin1(m_library.loadedMessage).arg(count()));
    }

private:
    void setUp(Item *standIn)
    {
        setMetaObject(Item::staticMetaObject);
        if (m_library.mimeType)
            setMimeType(QString::fromLatin1(m_library.mimeType));
        setOrderMode(m_library.orderMode);
        m_standIn = standIn;
        setDefaultItem(standIn);
    }

    const Library m_library;
    Item *m_standIn = nullptr;
};
