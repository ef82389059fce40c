/*
 * Hands on the document preferences whenever any setting in kKeys changes, and keeps the setting
 * undoMemorySize equal to what the undo history holds. Every key's notify signal goes to the same
 * update() slot, which sends the whole set as current() reads it. The object is the document's
 * child, so these connections last as long as the document does.
 */
#include "mdocumentpreferences.h"

#include "msettings.h"
#include "mundomemory.h"

#include <QMetaMethod>

namespace {
// The settings a document works with; each one's change is handed on.
const char *const kKeys[] = {"defaultWidth", "defaultHeight", "paperType", "paperColor", "paperName",
                             "autoExtent",   "paintMargin",   "undoLimit", "generateMipmaps", "undoMemoryMax"};
} // namespace

MDocumentPreferences::MDocumentPreferences(QObject *document, MUndoMemory *memory)
    : QObject(document)
{
    MSettings *settings = MSettings::instance();
    const QMetaObject *meta = settings->metaObject();
    // The slot is found by its signature because connect() with a QMetaProperty's notify signal
    // needs a QMetaMethod on both ends.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("update()"));
    for (const char *key : kKeys) {
        // A key that MSettings lacks yields index -1 and an invalid property; only debug builds
        // assert on it.
        const QMetaProperty property = meta->property(meta->indexOfProperty(key));
        Q_ASSERT(property.hasNotifySignal());
        connect(settings, property.notifySignal(), this, slot);
    }
    // The streams total what they hold in the setting: each adds what it
    // gained or lost, also as it goes with the document.
    connect(memory, &MUndoMemory::heldBytesChanged, memory, [](qint64, qint64 change) {
        MSettings *settings = MSettings::instance();
        settings->set_undoMemorySize(qMax(0.0, settings->undoMemorySize() + double(change) / 1048576.0));
    });
}

MDocumentPreferences::~MDocumentPreferences() = default;

MDocumentSettings MDocumentPreferences::current()
{
    const MSettings *settings = MSettings::instance();
    MDocumentSettings values;
    values.size = QSize(settings->defaultWidth(), settings->defaultHeight());
    values.paperType = settings->paperType();
    values.paperColor = settings->paperColor();
    values.paperName = settings->paperName();
    values.autoExtent = settings->autoExtent();
    values.paintMargin = settings->paintMargin();
    values.undoLimit = settings->undoLimit();
    values.generateMipmaps = settings->generateMipmaps();
    values.undoMemoryMax = settings->undoMemoryMax();
    return values;
}

void MDocumentPreferences::update()
{
    // Whichever setting changed, every value is sent, so receivers replace the whole set.
    emit changed(current());
}
