/*
 * Saves and loads one layer as a record: its properties, then each tile's cell and pixels, framed
 * by MFileFraming under the layer magic. park and unpark go through writeLayerFile and
 * readLayerFile to a cache file named by a new id, and those wrap writeLayerRecord and
 * readLayerRecord. Writing picks the tiles with tilesToWrite, queues the properties and tiles in
 * an MTileRecordWriter, adds the effect's additions, and takes its result from finish. Reading
 * first reads the whole description, then uploadLayer seeks to each tile's recorded pixels and
 * makes the tile, leaving the stream at the record's end. parseLayerFile stops after the header
 * and the description.
 */
#include "mlayerfile.h"

#include "mfileframing.h"
#include "mlayer.h"
#include "mlayerdescription.h"
#include "mlogger.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mtilerecordwriter.h"
#include "mutility.h"

#include <QDataStream>
#include <QUuid>

namespace {
// Written at the head of every layer file and checked on every read and parse; a file with any
// other magic is refused with wrongLayerMagic as its reason.
const QUuid layerMagic(QStringLiteral("{FF014CB9-2855-4DC1-99C9-97B20357BF83}"));
const QString wrongLayerMagic = QStringLiteral("Invalid layer file format");
} // namespace

QString MLayerFile::park(MTextureLayer *layer)
{
    // The id names the cache file; the caller keeps it to find the layer again with unpark.
    const QString id = MLayer::newGuid();
    // Writing only reads the layer, so on failure the empty id is all that changes hands.
    if (!writeLayerFile(MUtility::cacheFileName(id), layer).isDone())
        return QString();
    return id;
}

bool MLayerFile::unpark(const QString &id, MTextureLayer *layer, const MShaderList *effects)
{
    return readLayerFile(MUtility::cacheFileName(id), layer, effects).isDone();
}

QVector<MTextureTile *> MLayerFile::tilesToWrite(MTextureLayer *layer)
{
    QVector<MTextureTile *> tiles;
    tiles.reserve(layer->tileCount());
    for (int i = 0; i < layer->tileCount(); ++i) {
        MTextureTile *tile = layer->tile(i);
        // A tile no pixels ever reached (made for a paste that was refused)
        // holds nothing but transparency.
        if (tile && tile->isBlank())
            continue;
        // Only tiles flagged as maybe empty are tested; a transparent one is left out, and any
        // other has the flag cleared so the next write skips the test. A null tile is kept and
        // written with an empty cell.
        if (tile && tile->maybeEmpty()) {
            if (tile->isTransparent())
                continue;
            tile->setMaybeEmpty(false);
        }
        tiles.append(tile);
    }
    return tiles;
}

bool MLayerFile::queueLayerRecord(MTileRecordWriter &writer, int version, MTextureLayer *layer,
                                  const QVector<MTextureTile *> &tiles)
{
    // The size of one tile's pixels, for example 4 bytes × 64 × 64 = 16384.
    const int tileBytes = layer->bytesPerPixel() * layer->tileSize() * layer->tileSize();
    QByteArray properties;
    {
        // The inner scope ends the stream before its bytes are handed to the writer.
        QDataStream stream(&properties, QIODevice::WriteOnly);
        MFileFraming::prepare(stream);
        stream.setVersion(version);
        // The field order is the format: a reader must take them back in exactly this order.
        stream << layer->name() << layer->opacity() << layer->locked() << layer->visible() << layer->shaderId();
        stream << qint32(layer->tileSize()) << qint32(layer->border()) << qint32(layer->bytesPerPixel());
        // The tile count and the bytes per tile let a reader find where each tile's pixels lie.
        stream << qint32(tiles.size()) << qint32(tileBytes);
    }
    writer.appendBytes(properties);
    for (MTextureTile *tile : tiles) {
        QByteArray cell;
        QDataStream stream(&cell, QIODevice::WriteOnly);
        MFileFraming::prepare(stream);
        stream.setVersion(version);
        stream << (tile ? tile->rect() : QRect());
        // Stops at the first tile the writer refuses; the writer's finish then reports the
        // failure.
        if (!writer.appendTile(tile, cell))
            return false;
    }
    return true;
}

MFileResult MLayerFile::writeLayerRecord(QDataStream &stream, MTextureLayer *layer)
{
    const QVector<MTextureTile *> tiles = tilesToWrite(layer);
    MTileRecordWriter writer(stream.device());
    // The effect's additions follow only a record whose tiles all queued, but finish runs either
    // way so the result comes from the writer.
    if (queueLayerRecord(writer, stream.version(), layer, tiles))
        writer.appendBytes(MLayerDescription::additions(stream.version(), {layer->shaderState()}));
    return writer.finish();
}

void MLayerFile::setLayerProperties(const MLayerDescription &record, MTextureLayer *layer,
                                    const MShaderList *effects)
{
    layer->setName(record.name);
    layer->setOpacity(record.opacity);
    layer->setLocked(record.locked);
    layer->setVisible(record.visible);
    layer->set_shaderId(record.shaderId, effects);
    // An effect the library lacks stays the layer's, drawn without it and
    // written back, so that a library that has it again shows it. Values
    // are taken as the file has them; they follow the effect's parameters
    // when the document takes the layer.
    if (!record.shaderId.isEmpty() && (record.hasEffectValues || !layer->hasShader()))
        layer->setShaderState({record.shaderId, record.effectValues, record.effectShown});
    // The geometry is always the description's constants, not what the record read.
    layer->setTileSize(MLayerDescription::TileSize);
    layer->setBorder(MLayerDescription::Border);
    layer->setBytesPerPixel(MLayerDescription::BytesPerPixel);
}

MFileResult MLayerFile::uploadLayer(QDataStream &stream, const MLayerDescription &record, MTextureLayer *layer,
                                    const MShaderList *effects)
{
    setLayerProperties(record, layer, effects);
    QIODevice *device = stream.device();
    // One buffer of a tile's size is reused for every tile.
    QByteArray pixels(MLayerDescription::TileBytes, Qt::Uninitialized);
    for (int i = 0; i < record.cells.size(); ++i) {
        // Each tile's pixels are read at the offset the description recorded; a failed seek or a
        // short read ends the upload as cut short, with the tiles made so far left in the layer.
        if (!device || !device->seek(record.pixelOffsets.at(i))
            || stream.readRawData(pixels.data(), pixels.size()) < pixels.size())
            return MLayerDescription::cutShort();
        // The tile is placed by the centre of its cell.
        auto *tile = layer->addTile(QPointF(record.cells.at(i).center()));
        // A tile left blank would be saved over the original as it is.
        if (!tile || !tile->createTextureFrom(pixels.constData()))
            return MFileResult(ReadBadData, MTextureTile::creationFailure(tile));
    }
    return ReadDone;
}

MFileResult MLayerFile::readLayerRecord(QDataStream &stream, MTextureLayer *layer, const MShaderList *effects)
{
    MLayerDescription record;
    const MFileResult result = record.readAlone(stream);
    if (!result.isDone())
        return result;
    // The position after the description; the upload seeks away from it, and on success the stream
    // is put back there so anything after the record reads from the right place.
    const qint64 end = stream.device() ? stream.device()->pos() : 0;
    const MFileResult uploaded = uploadLayer(stream, record, layer, effects);
    if (uploaded.isDone() && stream.device())
        stream.device()->seek(end);
    return uploaded;
}

MFileResult MLayerFile::writeLayerFile(const QString &path, MTextureLayer *layer)
{
    return MFileFraming::writeFile(path, layerMagic,
                                   [layer](QDataStream &stream) { return writeLayerRecord(stream, layer); });
}

MFileResult MLayerFile::readLayerFile(const QString &path, MTextureLayer *layer, const MShaderList *effects)
{
    return MFileFraming::readFile(path, layerMagic, wrongLayerMagic, [layer, effects](QDataStream &stream) {
        return readLayerRecord(stream, layer, effects);
    });
}

MFileResult MLayerFile::parseLayerFile(QIODevice *device, MLayerDescription &description)
{
    QDataStream stream(device);
    const MFileResult result = MFileFraming::readHeader(stream, layerMagic, wrongLayerMagic);
    // A header that fails is returned at once, and no description is read.
    return !result.isDone() ? result : MFileFraming::guarded([&] { return description.readAlone(stream); });
}
