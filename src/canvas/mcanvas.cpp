#include "mcanvas.h"

#include "mlogcategory.h"
#include "mbrushlist.h"
#include "mcanvasfill.h"
#include "mcommandinsertlayer.h"
#include "mcommandsetpaintedrect.h"
#include "mcommandsetpaper.h"
#include "mdocumentevents.h"
#include "mdocumentstorage.h"
#include "mevent.h"
#include "mfreedmemory.h"
#include "mgpudevice.h"
#include "mpaper.h"
#include "mquickfill.h"
#include "mselection.h"
#include "mlayerlistmodel.h"
#include "mpathevents.h"
#include "mlogger.h"
#include "mmemoryshortage.h"
#include "mpaintengine.h"
#include "mshaderprogramlist.h"
#include "mstrokes.h"
#include "mtexturepool.h"
#include "mundohistory.h"
#include "mundostack.h"
#include "mundomemory.h"
#include "mundostream.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cmath>

namespace {
int documentCounter = 0;

void trace(const char *function, const QString &message)
{
    qCDebug(lcCanvas).noquote() << QStringLiteral("mcanvas::%1").arg(QLatin1String(function)) << message;
}
} // namespace

MCanvas::MCanvas(QObject *parent, Purpose purpose, const MDocumentSettings &settings)
    : QObject(parent)
    , m_layers(new MLayerStack(this))
    , m_layerModel(new MLayerListModel(m_layers, this))
    , m_programs(purpose == ScratchDocument ? MShaderProgramList::scratchList() : new MShaderProgramList(this))
    , m_settings(settings)
{
    const int width = settings.size.width();
    const int height = settings.size.height();
    m_paper = new MPaper(settings.paperType, settings.paperColor, QRectF(-(width / 2), -(height / 2), width, height),
                         this);
    m_strokeLayer = new MTextureLayer(this);
    m_selection = new MSelection(this);
    m_device = new MGpuDevice({shaderProgramList(), m_selection, m_paper, m_strokeLayer,
                               [this] {
                                   m_paintEngine->createPaperTexture();
                                   return m_paintEngine->isPaperUpToDate() ? m_paintEngine->paperTexture() : nullptr;
                               }},
                              this);
    m_paintEngine = new MPaintEngine(m_paper, m_device, this);
    m_history = new MUndoHistory(this);
    m_history->stack()->setUndoLimit(settings.undoLimit);
    // Undo and redo replace tiles, the stroke layer's among them: no stamp
    // may still be queued for a tile they change or delete.
    m_history->setBeforeRun([this] { return flushStrokesAndMakeCurrent(); });
    connect(m_history, &MUndoHistory::messageForPainter, this, &MCanvas::messageForPainter);
    connect(m_history, &MUndoHistory::noticeForPainter, this, &MCanvas::noticeForPainter);
    m_events = new MDocumentEvents(this);
    connect(m_events, &MDocumentEvents::messageForPainter, this, &MCanvas::messageForPainter, Qt::QueuedConnection);
    // Whatever command changes the document, a stroke or drag still held
    // lands first, as its release would, on the layer it began on.
    m_history->setBeforeChange([this] { emit m_events->heldGestureMustEnd(); });
    m_parts.layers = m_layers;
    m_parts.paper = m_paper;
    m_parts.selection = m_selection;
    m_parts.paintEngine = m_paintEngine;
    m_parts.programs = m_programs;
    m_parts.device = m_device;
    m_parts.history = m_history;
    m_parts.events = m_events;
    m_parts.strokeLayer = m_strokeLayer;
    m_parts.flushStrokes = [this] { flushStrokes(); };
    m_parts.strokeInProgress = [this] { return m_strokeInProgress; };
    m_parts.strokeRow = [this] { return m_strokeInProgress ? m_layers->indexOf(m_strokes->state()->layer) : -1; };
    // The storage owns the wait for a load: the parts made after it hold that wait.
    m_storage = new MDocumentStorage(m_parts, this);
    m_parts.finishLoading = [storage = m_storage] { return storage->finishLoading(); };
    // A scratch document's programs are shared with the others and outlive it.
    m_strokes = new MStrokes(
        m_parts, m_programs, purpose == ScratchDocument,
        [this](MShader *engine) { m_paintEngine->loadEffectTexture(engine); }, this);
    m_renderer.reset(new MDocumentRenderer(m_parts));
    m_layerEdits.reset(new MLayerEdits(m_parts));
    // Connections made to the document before its loads were the storage's keep working.
    connect(m_storage, &MDocumentStorage::loadingFinished, this, &MCanvas::loadingFinished);
    connect(m_storage, &MDocumentStorage::loadingWaitStarted, this, &MCanvas::loadingWaitStarted);
    connect(m_storage, &MDocumentStorage::loadingWaitEnded, this, &MCanvas::loadingWaitEnded);
    connectStorage();
    if (purpose == UserDocument)
        m_fileName = tr("new document %1.%2").arg(++documentCounter).arg(QStringLiteral("kxd"));
    connectParts();
    m_paper->setPaperName(settings.paperName);
    applySettings();
    initializeGL();
    connectSignals();
}

MCanvas::~MCanvas()
{
    // No view is there to end a gesture any more.
    m_history->setBeforeChange({});
    // A macro still open is a stroke or an action that began and never ended.
    const MUndoStack *stack = m_history->stack();
    if (stack->count() > 0 && !stack->canUndo() && !stack->canRedo())
        trace("~MCanvas", QStringLiteral("stroke start <> end !"));
    // Commands may hold layers whose textures go with the context.
    if (isGlReady())
        shutDown();
    delete m_history;
    m_history = nullptr;
}

// ---------------------------------------------------------------- OpenGL

void MCanvas::initializeGL()
{
    if (isGlReady() || !m_device->createContext())
        return;
    m_strokes->initializeGL();
    if (m_device->init() && m_paintEngine->init()) {
        m_history->push(MCommandInsertLayer::append(m_parts));
        m_history->clear();
    } else {
        MLogger::systemError(QStringLiteral("Unable to create paint engine"));
    }
}

bool MCanvas::makeCurrent()
{
    return m_device->makeCurrent();
}

bool MCanvas::flushStrokesAndMakeCurrent()
{
    // Current first: the flush then draws without switching there and back.
    const bool current = m_device->makeCurrent();
    flushStrokes();
    return current;
}

bool MCanvas::isGlReady() const
{
    return m_device->isGlReady();
}

QOpenGLContext *MCanvas::context() const
{
    return m_device->context();
}

void MCanvas::prepareBrush(const MBrush *brush)
{
    if (!isGlReady())
        return;
    m_strokes->prepareBrush(brush);
    // What every stroke draws besides its stamps: the view shows the current
    // layer through "stroke" while the pen is down, and the release merges
    // the stroke with "blit" (or "stroke" for an eraser).
    MShaderProgramList *programs = shaderProgramList();
    for (const QString &name : {QStringLiteral("stroke"), QStringLiteral("blit")})
        programs->programFor(name);
    emit brushPrepared();
}

bool MCanvas::beginRehearsal(const MBrush *brush, const QPointF &point)
{
    MTextureLayer *layer = m_layers->current();
    if (!brush || m_strokeInProgress || m_rehearsalTile || !layer || !isStrokeAllowed()
        || !flushStrokesAndMakeCurrent())
        return false;
    m_strokes->state()->layer = layer;
    m_strokes->state()->setBrush(brush);
    auto *tile = m_strokeLayer->addTile(point);
    if (!tile || !tile->ensureTexture())
        return false;
    // Stamps read the layer's tile under them; where there is none, a
    // stand-in, so that the rehearsal adds nothing to the layer.
    auto *target = layer->tileAt(point);
    std::unique_ptr<MTextureTile> standIn;
    if (!target) {
        standIn.reset(new MTextureTile(layer));
        target = standIn.get();
    }
    m_strokes->rehearse(brush, tile, target);
    m_rehearsalTile = tile;
    m_strokeInProgress = true;
    return true;
}

void MCanvas::endRehearsal()
{
    if (!m_rehearsalTile)
        return;
    m_strokeInProgress = false;
    clearTile(m_rehearsalTile);
    // The rehearsal's stamp is no part of the next stroke's blocks.
    m_rehearsalTile->resetUndoLayer();
    m_rehearsalTile = nullptr;
}

void MCanvas::flushStrokes()
{
    m_strokes->flush();
}

void MCanvas::shutDown()
{
    if (!flushStrokesAndMakeCurrent())
        MLogger::systemError(QStringLiteral("Unable to make current context"));
    disconnectSignals();
    m_history->setBeforeChange({});
    // The history is of layers that are about to go; a command may hold one
    // whose textures need this context.
    m_history->clear();
    m_history->stream()->completeReads();
    m_paintEngine->shutDown();
    m_device->shutDown();
    m_strokes->shutDown();
    clear();
    m_device->destroyContext();
}

MShaderProgramList *MCanvas::shaderProgramList() const
{
    return m_programs;
}

void MCanvas::setEffects(const MShaderList *effects)
{
    m_programs->setEffects(effects);
}

const MShaderList *MCanvas::effects() const
{
    return m_programs->effects();
}

void MCanvas::connectSignals()
{
    disconnectSignals();
    m_connections << connect(this, &MCanvas::currentRowChanged, this, qOverload<>(&MCanvas::refresh))
                  << connect(m_history->stack(), &MUndoStack::canRedoChanged, m_events, &MDocumentEvents::modifiedChanged)
                  << connect(m_history->stack(), &MUndoStack::canUndoChanged, m_events, &MDocumentEvents::modifiedChanged)
                  << connect(m_history->stack(), &MUndoStack::cleanChanged, m_events, &MDocumentEvents::modifiedChanged);
    // The brush's programs are compiled once the choice is shown, off the press.
    if (m_brushes) {
        auto prepareCurrent = [this] {
            QTimer::singleShot(0, this, [this] {
                if (m_brushes)
                    prepareBrush(m_brushes->currentBrush());
            });
        };
        m_connections << connect(m_brushes, &MBrushList::currentRowChanged, this, prepareCurrent);
        prepareCurrent();
    }
}

void MCanvas::setBrushes(MBrushList *brushes)
{
    m_brushes = brushes;
    connectSignals();
}

void MCanvas::disconnectSignals()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

// ---------------------------------------------------------------- state

MUndoStack *MCanvas::undoStack() const
{
    return m_history->stack();
}

MUndoStream *MCanvas::undoStream() const
{
    return m_history->stream();
}

bool MCanvas::isModified() const
{
    return !m_history->isClean();
}

void MCanvas::refresh()
{
    emit refresh(false, QRectF());
}

void MCanvas::clear()
{
    // Tiles still to come would land in layers that are gone.
    m_storage->cancelLoading();
    if (!isGlReady())
        return;
    // The document replaced or closed is a change like any other.
    m_history->stack()->beforeChange();
    // The stroke layer's tiles go: no stamp may still name one, and no
    // stroke can go on.
    flushStrokesAndMakeCurrent();
    m_strokeInProgress = false;
    m_strokeSlots = 0;
    m_strokeLayer->clear();
    m_selection->layer()->clear();
    m_layers->clear();
    emit m_events->layerListReset();
}

void MCanvas::setSettings(const MDocumentSettings &settings)
{
    const bool newLimit = settings.undoLimit != m_settings.undoLimit;
    m_settings = settings;
    applySettings();
    // Only a changed limit: the history keeps what it was given otherwise.
    if (newLimit)
        m_history->stack()->setUndoLimit(m_settings.undoLimit);
}

void MCanvas::applySettings()
{
    m_device->setMipmaps(m_settings.generateMipmaps);
    m_history->stream()->memory()->setLimitMegabytes(m_settings.undoMemoryMax);
}

void MCanvas::reset()
{
    m_storage->cancelLoading();
    m_storage->documentReplaced();
    m_paper->setPaperType(m_settings.paperType);
    m_paper->setPaperColor(m_settings.paperColor);
    m_paper->setPaperName(m_settings.paperName);
    setPaperSize(m_settings.size, false);
    m_paper->setAutoExtent(m_settings.autoExtent);
    m_paper->setPaintMargin(m_settings.paintMargin);
    clear();
    setClipPath(QPainterPath());
    m_history->push(MCommandInsertLayer::append(m_parts));
    m_history->clear();
    // The document closed: the heap its pixels held goes back to the system
    // once strokes pause. The textures kept for its tiles stay for the new
    // document's first strokes, which would otherwise make fresh ones page by
    // page, and go but a few once strokes have paused since the New.
    MFreedMemory::giveBackWhenQuiet();
    if (m_spareTexturesQueued)
        return;
    m_spareTexturesQueued = true;
    MFreedMemory::afterQuiet(this, [this] {
        m_spareTexturesQueued = false;
        MTexturePool *pool = !m_storage->isLoading() && makeCurrent() ? MTexturePool::current() : nullptr;
        if (pool)
            pool->clear(MTexturePool::KeptForNextDocument);
    });
}

void MCanvas::setIsNew(bool value)
{
    if (m_isNew == value)
        return;
    m_isNew = value;
    emit isNewChanged(value);
}

void MCanvas::setIsReadOnly(bool value)
{
    if (m_isReadOnly == value)
        return;
    m_isReadOnly = value;
    emit isReadOnlyChanged(value);
}

bool MCanvas::pushPaintedRect(const QRectF &rect)
{
    bool limited = false;
    QRectF bounded = MPaper::boundedPaintedRect(rect, &limited);
    if (limited)
        emit paintedRectLimited();
    if (bounded.isEmpty())
        return false;
    // Aligned only once within the limit, where the coordinates fit an int.
    bounded = QRectF(bounded.toAlignedRect());
    // A resize that changes nothing is no step to undo.
    if (MPaper::samePaintedRect(bounded, m_paper->paintedRect()))
        return false;
    m_history->push(new MCommandSetPaintedRect(m_parts, m_paper->paintedRect(), bounded));
    return true;
}

void MCanvas::updatePaintedRect(const QRectF &rect)
{
    if (!m_storage->finishLoading())
        return;
    if (rect.isEmpty())
        return;
    pushPaintedRect(rect);
}

void MCanvas::updatePaper(const MPaper::Look &look, const QRectF &rect)
{
    if (!m_storage->finishLoading())
        return;
    const bool newLook = !look.sameChoice(m_paper->look());
    if (!newLook) {
        if (!rect.isEmpty())
            pushPaintedRect(rect);
        return;
    }
    if (rect.isEmpty()) {
        m_history->push(new MCommandSetPaper(m_parts, look));
        return;
    }
    m_history->beginMacro(QCoreApplication::translate("QApplication", "Change paper"));
    m_history->push(new MCommandSetPaper(m_parts, look));
    pushPaintedRect(rect);
    m_history->endMacro();
}

void MCanvas::setPaperSize(const QSize &size)
{
    setPaperSize(size, false);
}

void MCanvas::setPaperSize(const QSize &size, bool crop)
{
    if (!m_storage->finishLoading())
        return;
    beginMacro(tr("Set canvas size: %1, %2").arg(size.width()).arg(size.height()));
    const QRectF resized =
        MPaper::resizedAbout(m_paper->paintedRect(), QSize(qMax(1, size.width()), qMax(1, size.height())));
    if (crop) {
        const QPainterPath remembered = m_selection->path();
        QPainterPath inside;
        inside.addRect(resized);
        setClipPath(inside);
        invertClipPath();
        if (isStrokeAllowed())
            m_layerEdits->fillLayer(m_layers->currentRow(), Qt::transparent);
        setClipPath(remembered);
    }
    pushPaintedRect(resized);
    endMacro();
    refresh();
}

void MCanvas::setFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    m_fileName = QFileInfo(name).absoluteFilePath();
    emit fileNameChanged(name);
}

void MCanvas::undo()
{
    // A load empties the history: with nothing to undo there is nothing to wait for.
    if (!m_history->stack()->canUndo() || !m_storage->finishLoading())
        return;
    m_history->undo();
    emit updateThumbnail(this, m_layers->currentRow());
}

void MCanvas::redo()
{
    // A load empties the history: with nothing to redo there is nothing to wait for.
    if (!m_history->stack()->canRedo() || !m_storage->finishLoading())
        return;
    m_history->redo();
    emit updateThumbnail(this, m_layers->currentRow());
}

// ---------------------------------------------------------------- file

void MCanvas::connectStorage()
{
    connect(m_storage, &MDocumentStorage::replacing, this, [this] {
        clear();
        setClipPath(QPainterPath());
    });
    connect(m_storage, &MDocumentStorage::tilesFailed, this, [this] {
        reset();
        setFileName(QString());
        setIsNew(true);
    });
}

bool MCanvas::saveToFile(const QString &path, const MFileStamp &expected)
{
    if (!m_storage->saveToFile(path, expected))
        return false;
    setFileName(path);
    setIsNew(false);
    // The painter may still want to undo what was saved.
    m_history->setClean();
    return true;
}

bool MCanvas::loadFromFile(const QString &path)
{
    return startLoading(path) && m_storage->completeLoading();
}

bool MCanvas::startLoading(const QString &path)
{
    // The layers and the stack change many times over while the file's are
    // taken: the document reacts once, to the whole.
    disconnectSignals();
    const bool read = m_storage->readDocument(path);
    connectSignals();
    if (!read)
        return false;
    setFileName(path);
    setIsNew(false);
    m_history->clear();
    // The reader emptied the stack while the document's signals were off.
    emit m_events->modifiedChanged();
    m_layers->setCurrentRow(m_layers->count() - 1);
    emit m_events->layerListReset();
    m_storage->startTiles();
    tellLayerEffects(true);
    return true;
}

void MCanvas::matchLayerEffects()
{
    tellLayerEffects(false);
}

void MCanvas::tellLayerEffects(bool withUnusable)
{
    QList<MTextureLayer *> layers;
    for (int row = 0; row < m_layers->count(); ++row)
        layers << m_layers->at(row);
    const QString text = m_programs->matchLayerEffects(layers, withUnusable);
    if (text.isEmpty())
        return;
    MLogger::log(QStringLiteral("%1: %2").arg(fileName(), text));
    emit m_events->messageForPainter(tr("Effects"), text);
    refresh();
}

bool MCanvas::loadImage(const QString &path, bool *replaced)
{
    if (replaced)
        *replaced = false;
    QImage image = m_storage->readImage(path);
    if (image.isNull())
        return false;
    flushStrokesAndMakeCurrent();
    disconnectSignals();
    m_storage->documentReplaced();
    clear();
    if (replaced)
        *replaced = true;
    setClipPath(QPainterPath());
    m_history->push(MCommandInsertLayer::append(m_parts));
    setPaperSize(image.size(), false);
    const int shortages = MMemoryShortage::count();
    // Handed over: its rows go as they land. A refusal is the open's, told
    // by whoever asked for it, never as a paste.
    QString failure;
    const bool placed = m_layerEdits->pasteImage(QPointF(0, 0), std::move(image), false, QString(), -1, QRectF(), 0,
                                                 &failure);
    if (!placed) {
        const bool shortOfMemory = MMemoryShortage::count() != shortages;
        MLogger::systemError(QStringLiteral("Unable to open %1: %2").arg(path, failure));
        // Read under the words that name the open and the file: what failed,
        // and what may let it open.
        QString reason = MLogger::capitalizeFirst(failure) + QLatin1Char('.');
        if (shortOfMemory)
            reason += QLatin1Char(' ') + MMemoryShortage::remedy();
        m_storage->refuseRead(MFileResult(shortOfMemory ? ReadNoMemory : ReadBadData, reason));
    }
    connectSignals();
    setFileName(QString());
    setIsNew(true);
    m_history->clear();
    m_layers->setCurrentRow(m_layers->count() - 1);
    emit m_events->layerListReset();
    return placed;
}

// ---------------------------------------------------------------- list hooks

void MCanvas::connectParts()
{
    connect(m_events, &MDocumentEvents::refresh, this, qOverload<bool, const QRectF &>(&MCanvas::refresh));
    connect(m_events, &MDocumentEvents::thumbnailWanted, this, [this](int row) { emit updateThumbnail(this, row); });
    connect(m_events, &MDocumentEvents::layerListReset, this, &MCanvas::layerListReset);
    connect(m_events, &MDocumentEvents::selectionChanged, this, &MCanvas::selectionChanged);
    connect(m_events, &MDocumentEvents::modifiedChanged, this, &MCanvas::modifiedChanged);
    connect(m_paper, &MPaper::changed, this, qOverload<>(&MCanvas::refresh));
    connect(m_paper, &MPaper::tileChanged, m_paintEngine, &MPaintEngine::resetPaper);
    connect(m_paper, &MPaper::paintedRectChanged, this, &MCanvas::paintedRectChanged);
    connect(m_paper, &MPaper::paintedRectLimited, this, &MCanvas::paintedRectLimited);
    // Told once control is back in the event loop: a box cannot run in the
    // middle of a reset or a load.
    connect(
        m_paper, &MPaper::imageUnreadable, this,
        [this](const QString &name, const QString &reason) {
            emit messageForPainter(tr("Paper"), tr("The paper image \"%1\" cannot be read. %2").arg(name, reason));
        },
        Qt::QueuedConnection);
    connect(m_selection, &MSelection::clipStrokeChanged, this, &MCanvas::clipStrokeChanged);
    connect(m_selection, &MSelection::hasSelectionChanged, this, &MCanvas::hasSelectionChanged);
    connect(m_layers, &MLayerStack::currentRowChanged, this, &MCanvas::currentRowChanged);
    connect(m_layers, &MLayerStack::countChanged, this, &MCanvas::countChanged);
    connect(m_layers, &MLayerStack::layerLimitReached, this, &MCanvas::layerLimitReached);
    connect(m_layers, &MLayerStack::pixelsChanged, this, qOverload<>(&MCanvas::refresh));
    // A new layer becomes current.
    connect(m_layers, &MLayerStack::layerInserted, this, [this](int row) {
        emit updateThumbnail(this, row);
        refresh();
    });
    connect(m_layers, &MLayerStack::layerMovedDownward, this, [this] {
        if (m_layers->current())
            refresh();
    });
}

// ---------------------------------------------------------------- layers

MTextureLayer *MCanvas::createLayer()
{
    return new MTextureLayer(this);
}

QString MCanvas::newLayerName() const
{
    return m_layers->newLayerName();
}

bool MCanvas::isStrokeAllowed() const
{
    return isGlReady() && m_layers->count() > 0 && m_layers->currentLayerEditable();
}

void MCanvas::setStrokeInProgress(bool value)
{
    m_strokeInProgress = value;
    if (value)
        m_strokes->state()->layer = m_layers->current();
}

bool MCanvas::strokeLayerEditable() const
{
    const int row = m_layers->indexOf(m_strokes->state()->layer);
    return isGlReady() && row >= 0 && m_layers->layerEditable(row);
}

// ---------------------------------------------------------------- stroke entry

namespace {
quint32 slotBit(int slot)
{
    return slot >= 0 && slot < MStrokes::slotCount ? quint32(1) << slot : 0;
}
} // namespace

void MCanvas::stroke(MEvent *event, int slot, const MStrokePaint &paint)
{
    if (!event)
        return;
    switch (event->type) {
    case MEvent::Press:
        startStroke(event, paint, slot);
        break;
    case MEvent::Move:
        // A drag whose press was not taken has nothing to continue.
        if (m_strokeInProgress && (m_strokeSlots & slotBit(slot)) && strokeLayerEditable()) {
            m_strokes->segment(slot, *event);
        }
        break;
    case MEvent::Release:
        endStroke(event, slot);
        break;
    default:
        break;
    }
}

void MCanvas::startStroke(MEvent *event, const MStrokePaint &paint, int slot)
{
    if (!m_storage->finishLoading())
        return;
    if (!event || !paint.brush || !slotBit(slot) || !isStrokeAllowed())
        return;
    emit strokeStarted(paint.color);
    m_strokeInProgress = true;
    m_strokeSlots |= slotBit(slot);
    m_strokes->begin(slot, m_layers->current(), *event, paint);
}

void MCanvas::endStroke(MEvent *event, int slot)
{
    if (!m_strokeInProgress)
        return;
    if (event && strokeLayerEditable()) {
        // The stroke reaches the point where the pen lifted.
        if (m_strokeSlots & slotBit(slot)) {
            MEvent last = *event;
            last.type = MEvent::Move;
            m_strokes->segment(slot, last);
        }
        m_strokes->end(slot);
    }
    // Whatever the end could not merge must not leak into the next stroke.
    if (!m_strokeLayer->touchedTiles().isEmpty())
        discardStroke();
    m_strokeInProgress = false;
    m_strokeSlots = 0;
}

void MCanvas::discardStroke()
{
    m_strokes->cancel();
}

void MCanvas::drawLine(const QPointF &from, const QPointF &to, const MStrokePaint &paint)
{
    // A refused line leaves no empty undo step either.
    if (!isStrokeAllowed())
        return;
    beginMacro(tr("Draw line"));
    MEvent event;
    event.type = MEvent::Press;
    event.inputs[MEnum::biPositionX] = from.x();
    event.inputs[MEnum::biPositionY] = from.y();
    stroke(&event, 0, paint);
    event.type = MEvent::Move;
    event.inputs[MEnum::biPositionX] = to.x();
    event.inputs[MEnum::biPositionY] = to.y();
    stroke(&event, 0, paint);
    event.type = MEvent::Release;
    stroke(&event, 0, paint);
    endMacro();
}

int MCanvas::brushStroke(const QPainterPath &path, bool clip, const MStrokePaint &paint)
{
    if (!m_storage->finishLoading())
        return 0;
    if (!isStrokeAllowed())
        return 0;
    const QVector<MEvent> events = MPathEvents::fromPath(path);
    beginMacro(tr("Brush stroke"));
    m_selection->setClipStrokeSilently(clip);
    for (MEvent event : events)
        stroke(&event, 0, paint);
    endMacro();
    m_selection->setClipStrokeSilently(true);
    return 1;
}

void MCanvas::beginMacro(const QString &text)
{
    m_history->beginMacro(text);
}

void MCanvas::endMacro()
{
    m_history->endMacro();
}

// ---------------------------------------------------------------- selection

void MCanvas::setClipPath(const QPainterPath &path)
{
    m_selection->setPath(path);
    blitImage(path.boundingRect().center(), MCanvasFill::renderPath(path, Qt::black), m_selection->layer(), true);
    emit selectionChanged();
}

void MCanvas::resetClipPath()
{
    setClipPath(QPainterPath());
}

void MCanvas::resetSelectionPath()
{
    m_selection->resetPath();
    emit selectionChanged();
}

void MCanvas::invertClipPath()
{
    if (!m_selection->isPixelSelection()) {
        setClipPath(m_selection->invertedPath(m_paper->paintedRect()));
        return;
    }
    const QImage mask = m_renderer->grabLayer(m_selection->layer(), QStringLiteral("basic"));
    if (mask.isNull())
        return;
    // Placed on the painted rectangle's own corner, whatever its size.
    const QPointF centre = m_paper->paintedRect().topLeft() + QPointF(mask.width() / 2, mask.height() / 2);
    blitImage(centre, MSelection::invertedMask(mask), m_selection->layer(), true);
    emit selectionChanged();
}

QPainterPath MCanvas::selectionOutline()
{
    if (!m_selection->isPixelSelection())
        return m_selection->path();
    return MSelection::outlineOf(m_renderer->grabLayer(m_selection->layer(), QStringLiteral("basic")),
                                 m_paper->paintedRect().topLeft());
}

// ---------------------------------------------------------------- tile primitives

void MCanvas::clearTile(MTextureTile *tile)
{
    flushStrokesAndMakeCurrent();
    m_device->clearTile(tile);
}

void MCanvas::clearLayer(MTextureLayer *layer)
{
    if (layer && layer->tileCount() > 0)
        flushStrokesAndMakeCurrent();
    m_device->clearLayer(layer);
}

void MCanvas::blitTile(MTextureTile *destination, MTextureTile *source, const QString &programName, double opacity,
                       const QRect &area)
{
    flushStrokesAndMakeCurrent();
    m_device->blitTile(destination, source, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, programName, opacity, area);
}

bool MCanvas::blitImage(const QPointF &centre, const QImage &image, MTextureLayer *layer, bool clearFirst)
{
    if (image.isNull() || !layer)
        return false;
    flushStrokesAndMakeCurrent();
    m_device->blitImage(centre, image, layer, clearFirst);
    refresh();
    return true;
}

// ---------------------------------------------------------------- rendering

int MCanvas::maximumRenderSize()
{
    return makeCurrent() ? m_device->maximumRenderSize() : 0;
}

// ---------------------------------------------------------------- selection operations

void MCanvas::selectLayerBoundingRect(MTextureLayer *layer)
{
    const QRectF bounds = m_renderer->layerBoundingRect(layer);
    if (bounds.isEmpty())
        return;
    QPainterPath path;
    path.addRect(bounds);
    setClipPath(path);
}

void MCanvas::adjustPaperToSelection()
{
    if (m_selection->path().isEmpty())
        return;
    pushPaintedRect(m_selection->path().boundingRect());
}

bool MCanvas::fillSelection(const QPoint &point, bool clearSelection, uchar threshold, int row)
{
    if (!m_storage->finishLoading())
        return false;
    MQuickFill fill;
    fill.setEdits(m_layerEdits.get());
    fill.set_threshold(threshold);
    fill.set_clearSelection(clearSelection);
    fill.selectAt(point, row);
    if (fill.resultRect().isEmpty())
        return false;
    m_selection->setHasSelection(true);
    emit selectionChanged();
    return true;
}

// ---------------------------------------------------------------- image file
