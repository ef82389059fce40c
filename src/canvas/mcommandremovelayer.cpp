/*
 * Removes the layer at a row. On the first run the layer is parked on disk so that undo can read
 * it back; when parking fails, the layer object itself is held instead. Redo takes the row out,
 * undo rebuilds the layer from the file or the held object and puts it back at the row, and
 * canRestore checks the file before an undo. The m_removed flag keeps either direction from acting
 * twice.
 */
#include "mcommandremovelayer.h"

#include "mdocumentevents.h"
#include "mdocumentparts.h"
#include "mlayer.h"
#include "mlayerfile.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mshaderprogramlist.h"
#include "mtexturelayer.h"
#include "mundohistory.h"
#include "mundostream.h"

#include <QCoreApplication>
#include <QFileInfo>

MCommandRemoveLayer::MCommandRemoveLayer(const MDocumentParts &parts, int row, MUndoCommand *parent)
    : MCommand(parts.history, parent)
    , m_layers(parts.layers)
    , m_programs(parts.programs)
    , m_events(parts.events)
    , m_row(row)
{
    setText(QCoreApplication::translate("QApplication", "Remove layer"));
}

bool MCommandRemoveLayer::firstStep()
{
    MTextureLayer *layer = m_layers->at(m_row);
    if (!layer) {
        MLogger::systemError(QStringLiteral("Unable to remove layer: no layer at row %1").arg(m_row));
        // Returning false marks the command as not recorded, so it changes nothing and never goes
        // on the stack.
        return false;
    }
    makeCurrent();
    m_storedId = MLayerFile::park(layer);
    // An empty id means parking failed, so no copy of the properties is made and the layer stays
    // in memory.
    if (!m_storedId.isEmpty()) {
        m_properties.reset(new MLayer());
        m_properties->copyProperties(layer);
        // Registering the id ties the parked file to the undo stream; the destructor unregisters
        // it.
        m_history->stream()->registerId(m_storedId);
    } else {
        m_keepInMemory = true;
        MLogger::systemError(
            QStringLiteral("Unable to park layer \"%1\" on disk: it is kept in memory").arg(layer->name()));
    }
    redoStep();
    return true;
}

MCommandRemoveLayer::~MCommandRemoveLayer()
{
    if (m_heldLayer) {
        // Its textures belong to the document's context.
        m_history->prepareRun();
        m_heldLayer->clear();
        delete m_heldLayer;
    }
    if (!m_storedId.isEmpty())
        m_history->stream()->unregisterId(m_storedId);
}

void MCommandRemoveLayer::redoStep()
{
    if (m_removed || !m_layers->at(m_row))
        return;
    makeCurrent();
    if (m_keepInMemory)
        m_heldLayer = m_layers->takeAt(m_row);
    else
        m_layers->removeAt(m_row);
    m_removed = true;
}

void MCommandRemoveLayer::undoStep()
{
    if (!m_removed)
        return;
    makeCurrent();
    MTextureLayer *layer = m_heldLayer;
    m_heldLayer = nullptr;
    if (!layer) {
        layer = new MTextureLayer;
        // The properties kept aside, the effect among them, are copied over
        // what the file read.
        if (!MLayerFile::unpark(m_storedId, layer, nullptr)) {
            MLogger::systemError(QStringLiteral("Unable to restore layer %1").arg(m_storedId));
            layer->clear();
            delete layer;
            // This reports the failure after the new layer is freed, so the step is cut from the
            // history unless memory ran short.
            restoreFailed(true);
            return;
        }
        layer->copyProperties(m_properties.get());
    }
    m_layers->insertAt(m_row, layer);
    m_removed = false;
    const QString text = m_programs ? m_programs->matchLayerEffects({layer}, false) : QString();
    if (text.isEmpty())
        return;
    // What was told is not told again at the next undo.
    if (m_properties)
        m_properties->copyProperties(layer);
    if (m_events)
        emit m_events->messageForPainter(QCoreApplication::translate("MCanvas", "Effects"), text);
}

bool MCommandRemoveLayer::canRestore(bool undoing) const
{
    // Only an undo of a parked layer that is removed reads a file; a redo, a layer not removed or
    // a held layer needs nothing.
    if (!undoing || !m_removed || m_keepInMemory)
        return true;
    const QFileInfo parked(MUndoStream::fileName(m_storedId));
    if (!m_storedId.isEmpty() && parked.isFile() && parked.size() > 0)
        return true;
    MLogger::systemError(
        QStringLiteral("Unable to restore layer %1: its parked file %2 is gone").arg(m_storedId, parked.filePath()));
    return false;
}
