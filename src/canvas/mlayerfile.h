#pragma once

#include "mfileresult.h"

#include <QString>
#include <QVector>

class MLayerDescription;
class MShaderList;
class MTextureLayer;
class MTextureTile;
class MTileRecordWriter;
class QDataStream;
class QIODevice;

// A layer record (properties, then each tile's cell and the raw RGBA pixels
// of its texture), as documents hold them, and the single-layer file that
// holds one: where a removed layer waits for its undo, in the cache folder
// under an id of its own. Reading and writing need the document's context
// current; parsing does not. Each failure is logged, and the logged line is
// the result's reason.
class MLayerFile
{
public:
    // Writes the layer under a new id and returns it; empty when that failed,
    // and the layer is left as it was.
    static QString park(MTextureLayer *layer);
    // Reads the layer parked under id into layer; false when it could not.
    // The layer's effect is looked for in effects, as whenever a layer is
    // read (none found: the layer has no effect).
    static bool unpark(const QString &id, MTextureLayer *layer, const MShaderList *effects);

    static MFileResult writeLayerFile(const QString &path, MTextureLayer *layer);
    static MFileResult readLayerFile(const QString &path, MTextureLayer *layer, const MShaderList *effects);
    static MFileResult writeLayerRecord(QDataStream &stream, MTextureLayer *layer);
    static MFileResult readLayerRecord(QDataStream &stream, MTextureLayer *layer, const MShaderList *effects);
    // The checking half of the reader, on any device and without a GL context:
    // the same codes and log lines as the reader up to the upload.
    static MFileResult parseLayerFile(QIODevice *device, MLayerDescription &description);

    // The tiles a record holds, in the layer's order: all but those an undo
    // left wholly transparent, which read the same as no tile.
    static QVector<MTextureTile *> tilesToWrite(MTextureLayer *layer);
    // A layer record's properties, then each of the tiles' cell and pixels,
    // read back from the GPU while the writer writes what came before.
    static bool queueLayerRecord(MTileRecordWriter &writer, int version, MTextureLayer *layer,
                                 const QVector<MTextureTile *> &tiles);
    // A layer record's properties, with the only tile geometry documents have.
    static void setLayerProperties(const MLayerDescription &record, MTextureLayer *layer, const MShaderList *effects);
    // Puts a description that read whole into a layer: its properties, then the
    // pixels of every tile, read again from where the description found them.
    static MFileResult uploadLayer(QDataStream &stream, const MLayerDescription &record, MTextureLayer *layer,
                                   const MShaderList *effects);
};
