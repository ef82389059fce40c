/*
 * Reads one layer's record from a QDataStream, and writes and reads the tagged blocks that may
 * follow the layer records. read checks the tile constants and the opacity, then keeps each tile's
 * cell and the stream position of its pixels, skipping the pixels themselves. Each block is a tag
 * and a byte size; readAdditions hands the effects block to readEffects, which fills each layer's
 * effect flag and named values. Every failure is one of the ReadBadData results built by cutShort
 * or damaged.
 */
#include "mlayerdescription.h"

#include "mlogger.h"
#include "mquadtree.h"

#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QUuid>

#include <algorithm>

#include <cmath>

namespace {
// The addition of the layers' effects: for every layer, whether its effect is
// shown, then the count of its values and each value's name and value, by name.
const QUuid effectsTag(QStringLiteral("{42DA37B2-653F-4035-A02A-4C826A8C0FAD}"));
// The smallest value: an empty name, and the type, null flag and value of a bool.
constexpr qint64 smallestValue = 4 + 4 + 1 + 1;

// The value types an effect's parameters have.
bool isParameterType(const QVariant &value)
{
    // Floats and doubles pass only when finite, so a NaN or infinite parameter makes the record
    // damaged; any type not listed here is refused.
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::QColor:
        return true;
    case QMetaType::Float:
    case QMetaType::Double:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

// A tile's cell and its pixels.
constexpr qint64 tileRecordBytes = 4 * 4 + MLayerDescription::TileBytes;

// The cell of a document tile: one step of the grid, on the grid, where a
// layer can have tiles.
bool onTileGrid(const QRect &cell)
{
    // A cell passes when its width and height both equal the step, its top-left corner is a
    // multiple of the step (negative multiples too, since their remainder is zero), and its centre
    // lies within the quadtree's range. The widths are computed in 64 bits, so right - left + 1
    // cannot overflow.
    const qint64 step = MLayerDescription::TileSize - 2 * MLayerDescription::Border;
    const QPointF centre(cell.center());
    return qint64(cell.right()) - cell.left() + 1 == step && qint64(cell.bottom()) - cell.top() + 1 == step
           && cell.left() % step == 0 && cell.top() % step == 0
           && std::abs(centre.x()) <= MQuadTree::maximumCoordinate
           && std::abs(centre.y()) <= MQuadTree::maximumCoordinate;
}
} // namespace

MFileResult MLayerDescription::cutShort()
{
    return MFileResult(ReadBadData,
                       MLogger::systemError(QStringLiteral("The file is cut short: it ends before the data "
                                                           "it announces (Error during readRawData)")));
}

MFileResult MLayerDescription::damaged(const QString &detail)
{
    return MFileResult(ReadBadData,
                       MLogger::systemError(QStringLiteral("The file is damaged: %1").arg(detail)));
}

// Rejects a negative count. When the device has a known size, count items of itemBytes each must
// fit in the bytes left, with the product taken in 64 bits. A stream with no device, or a
// sequential one, passes here and relies on the later reads failing.
bool MLayerDescription::holds(QDataStream &stream, qint32 count, qint64 itemBytes)
{
    if (count < 0)
        return false;
    const QIODevice *device = stream.device();
    return !device || device->isSequential() || count * itemBytes <= device->bytesAvailable();
}

MFileResult MLayerDescription::read(QDataStream &stream)
{
    qint32 tileSize = 0, border = 0, bytesPerPixel = 0, tileCount = 0, tileBytes = 0;
    stream >> name >> opacity >> locked >> visible >> shaderId;
    stream >> tileSize >> border >> bytesPerPixel >> tileCount >> tileBytes;
    if (stream.status() != QDataStream::Ok)
        return cutShort();
    if (tileSize != TileSize || border != Border || bytesPerPixel != BytesPerPixel || tileBytes != TileBytes) {
        return damaged(QStringLiteral("Invalid layer record: tile size %1, border %2, %3 bytes per pixel, %4 bytes a tile")
                           .arg(tileSize)
                           .arg(border)
                           .arg(bytesPerPixel)
                           .arg(tileBytes));
    }
    if (!std::isfinite(opacity) || opacity < 0.0 || opacity > 1.0) {
        return damaged(QStringLiteral("Invalid layer record: opacity %1").arg(opacity));
    }
    if (!holds(stream, tileCount, tileRecordBytes))
        return cutShort();
    QIODevice *device = stream.device();
    cells.clear();
    pixelOffsets.clear();
    // Only a count the remaining bytes vouched for is reserved at once.
    if (device && !device->isSequential()) {
        cells.reserve(tileCount);
        pixelOffsets.reserve(tileCount);
    }
    for (qint32 i = 0; i < tileCount; ++i) {
        QRect cell;
        stream >> cell;
        // The position is taken after the cell and before the pixels, so it is where this tile's
        // TileBytes of pixels begin; without a device it is -1.
        const qint64 offset = device ? device->pos() : -1;
        if (stream.status() != QDataStream::Ok || stream.skipRawData(TileBytes) < TileBytes)
            return cutShort();
        // The cell is checked only after its pixels are skipped, so a file that ends early is
        // reported as cut short rather than as damaged.
        if (!onTileGrid(cell)) {
            return damaged(QStringLiteral("Invalid tile cell: %1, %2, %3, %4")
                               .arg(cell.left())
                               .arg(cell.top())
                               .arg(cell.right())
                               .arg(cell.bottom()));
        }
        cells.append(cell);
        pixelOffsets.append(offset);
    }
    return ReadDone;
}

// The record is copied into a one-element vector because readAdditions works on a list of layers.
// The copy is written back even on failure, so fields read before the error stay set.
MFileResult MLayerDescription::readAlone(QDataStream &stream)
{
    QVector<MLayerDescription> records{*this};
    MFileResult result = records.first().read(stream);
    if (result.isDone())
        result = readAdditions(stream, records);
    *this = records.first();
    return result;
}

// A document where no layer has an effect id gets no block at all. Otherwise the body is written
// first, in its own stream, so that its byte size can follow the tag and a reader can skip the
// block unread.
QByteArray MLayerDescription::additions(int version, const QVector<MShaderObject::ShaderState> &effects)
{
    if (std::none_of(effects.cbegin(), effects.cend(),
                     [](const MShaderObject::ShaderState &effect) { return !effect.id.isEmpty(); }))
        return QByteArray();
    QByteArray body;
    {
        QDataStream stream(&body, QIODevice::WriteOnly);
        stream.setVersion(version);
        stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        stream << qint32(effects.size());
        for (const MShaderObject::ShaderState &effect : effects) {
            // In the order of the names: a document saved twice is the same
            // file. A layer without effect reads back shown, with no values.
            const bool none = effect.id.isEmpty();
            QList<QByteArray> names = none ? QList<QByteArray>() : effect.values.keys();
            std::sort(names.begin(), names.end());
            stream << (none || effect.active) << qint32(names.size());
            for (const QByteArray &name : qAsConst(names))
                stream << QString::fromUtf8(name) << effect.values.value(name);
        }
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    stream << effectsTag << qint32(body.size());
    stream.writeRawData(body.constData(), body.size());
    return bytes;
}

// The count must equal the number of layer records. Before any values are read, each layer's value
// count is checked against the bytes left, at smallestValue bytes each.
static MFileResult readEffects(const QByteArray &body, int version, QVector<MLayerDescription> &layers)
{
    QDataStream stream(body);
    stream.setVersion(version);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count != layers.size())
        return MLayerDescription::damaged(
            QStringLiteral("Invalid layer effects: %1 for %2 layers").arg(count).arg(layers.size()));
    for (MLayerDescription &layer : layers) {
        qint32 values = 0;
        stream >> layer.effectShown >> values;
        if (stream.status() != QDataStream::Ok || !MLayerDescription::holds(stream, values, smallestValue))
            return MLayerDescription::cutShort();
        // This is set before the loop, so a layer listing zero values still counts as having its
        // values read.
        layer.hasEffectValues = true;
        layer.effectValues.clear();
        for (qint32 i = 0; i < values; ++i) {
            QString name;
            QVariant value;
            stream >> name >> value;
            if (stream.status() != QDataStream::Ok)
                return MLayerDescription::cutShort();
            if (name.isEmpty() || !isParameterType(value))
                return MLayerDescription::damaged(
                    QStringLiteral("Invalid effect value of layer \"%1\": %2").arg(layer.name, name));
            layer.effectValues.insert(name.toUtf8(), value);
        }
    }
    return ReadDone;
}

// The size is checked against the bytes left before the body is read. A block with an unknown tag
// is read and dropped, so a file carrying other additions still loads. Reading stops at the
// device's end, and with no device no block is read.
MFileResult MLayerDescription::readAdditions(QDataStream &stream, QVector<MLayerDescription> &layers)
{
    for (QIODevice *device = stream.device(); device && !device->atEnd();) {
        QUuid tag;
        qint32 size = 0;
        stream >> tag >> size;
        if (stream.status() != QDataStream::Ok || !holds(stream, size, 1))
            return cutShort();
        const QByteArray body = device->read(size);
        if (body.size() < size)
            return cutShort();
        if (tag != effectsTag)
            continue;
        const MFileResult read = readEffects(body, stream.version(), layers);
        if (!read.isDone())
            return read;
    }
    return ReadDone;
}
