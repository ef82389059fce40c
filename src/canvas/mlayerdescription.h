#pragma once

#include "mfileresult.h"
#include "mshaderobject.h"

#include <QHash>
#include <QRect>
#include <QVariant>
#include <QString>
#include <QVector>

class QDataStream;

// One layer record of a document or single-layer file, read and checked
// without the GPU: the layer's properties and, for every tile, its cell and
// where its pixels lie in the stream's device, for the upload that follows.
class MLayerDescription
{
public:
    // The only tile geometry the document's layers have; anything else in a
    // file is damage, and would make the upload read past the pixels.
    static constexpr qint32 TileSize = 512;
    static constexpr qint32 Border = 6;
    static constexpr qint32 BytesPerPixel = 4;
    static constexpr qint32 TileBytes = BytesPerPixel * TileSize * TileSize;
    // The smallest record: empty name and effect, no tile.
    static constexpr qint64 SmallestRecord = 4 + 8 + 1 + 1 + 4 + 5 * 4;

    // Done, or ReadBadData for a record that is cut short or damaged (the
    // reason logged and given). The pixels are skipped, not read.
    MFileResult read(QDataStream &stream);
    // The record of a single-layer file: the record, then the file's additions.
    MFileResult readAlone(QDataStream &stream);

    // What a file holds after its layer records: additions, each a tag, a
    // byte count and that many bytes, which a reader that does not know a
    // tag passes over (and readers from before additions never look at).
    // The one known is the layers' effects: whether each is shown and its
    // values. Done at the end of the stream, or ReadBadData for an addition
    // cut short or damaged.
    static MFileResult readAdditions(QDataStream &stream, QVector<MLayerDescription> &layers);
    // The additions for layers with these effects, in row order: nothing
    // when no layer has an effect, so that such files keep the layout of
    // files from before.
    static QByteArray additions(int version, const QVector<MShaderObject::ShaderState> &effects);

    // Log in words that the file is cut short, or damaged (the detail
    // follows), and give ReadBadData with the logged line.
    static MFileResult cutShort();
    static MFileResult damaged(const QString &detail);
    // Whether count items of itemBytes each can still be in the stream; a
    // file is never asked for more than it holds, so a damaged count
    // allocates nothing.
    static bool holds(QDataStream &stream, qint32 count, qint64 itemBytes);

    QString name;
    double opacity = 1.0;
    bool locked = false;
    bool visible = true;
    QString shaderId;
    // From the effects' addition; without one, the effect's defaults, shown.
    bool hasEffectValues = false;
    bool effectShown = true;
    QHash<QByteArray, QVariant> effectValues;
    QVector<QRect> cells;
    QVector<qint64> pixelOffsets;
};
