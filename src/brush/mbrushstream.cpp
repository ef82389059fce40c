/*
 * Turns one MBrush into a JSON object and back, and records each value a read had to change.
 * Writing covers the brush's identity, its quick settings, every named setting with its value and
 * input curves, the engine's parameter values, the texture and the preview. Reading runs
 * loadFromJsonFile, then loadFromJson, then fromJson. fromJson resets the brush and hands each
 * part to readId, readSetting, readCurve, readQuickSettings and readShaderValues. Each of these
 * passes any value held differently from how the file wrote it to noteChange, which fills
 * m_changes for changes(); numberText and writtenText give those notes their text.
 */
#include "mbrushstream.h"

#include "mlogcategory.h"
#include "mbrush.h"
#include "mbrushinputinfolist.h"
#include "mbrushsettinginfolist.h"
#include "mcurve.h"
#include "menum.h"
#include "mfield.h"
#include "mlogger.h"
#include "mparamlist.h"
#include "mregularfile.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mutility.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtMath>

#include <limits>

namespace {
// Written as the file's "version"; fromJson reads that member back into the brush's version, with
// 0 when it is missing.
const int kFileVersion = 100;

// A finite number, else the fallback.
double number(const QJsonValue &value, double fallback)
{
    const double read = value.toDouble(fallback);
    return qIsFinite(read) ? read : fallback;
}

// No brush value means anything beyond the range of an int, and the int
// settings could not hold it: a number within that range.
double bounded(const QJsonValue &value, double fallback)
{
    // Example: 1e30 becomes 2147483647 and -1e30 becomes -2147483648, while a missing member still
    // gives the fallback through number().
    return qBound(double(std::numeric_limits<int>::min()), number(value, fallback),
                  double(std::numeric_limits<int>::max()));
}

int settingId(const QString &name)
{
    // Keys are looked up after MUtility::lowerFirst; -1 means no setting carries that name, and
    // fromJson and readQuickSettings both skip such keys.
    const MField *info = MBrushSettingInfoList::info(MUtility::lowerFirst(name).toUtf8());
    return info ? info->index() : -1;
}

QJsonObject curveToJson(const MCurve *curve)
{
    // Each point is a two-element array [x, y], the layout readCurve reads back; the other members
    // mirror the curve's modulo, y range and interpolation type.
    QJsonArray points;
    for (const QPointF &point : curve->points())
        points.append(QJsonArray{point.x(), point.y()});
    return {{QStringLiteral("modulo"), curve->modulo()},
            {QStringLiteral("yMin"), curve->yMin()},
            {QStringLiteral("yMax"), curve->yMax()},
            {QStringLiteral("interpolationType"), curve->interpolationType()},
            {QStringLiteral("points"), points}};
}

} // namespace

QSize MBrushStream::maximumImageSize()
{
    return MUtility::maximumImageSize();
}

MBrushStream::MBrushStream(MBrush *brush, QObject *parent)
    : QObject(parent)
    , m_brush(brush)
{
}

// ---------------------------------------------------------------- writing

bool MBrushStream::saveToJsonFile(const QString &path, QString *why)
{
    // Without a brush nothing is written and why is left as it was.
    if (!m_brush)
        return false;
    return MUtility::writeFile(QJsonDocument(toJson()).toJson(QJsonDocument::Indented), path, why);
}

QJsonObject MBrushStream::toJson()
{
    QJsonObject json;
    if (!m_brush)
        return json;
    json.insert(QStringLiteral("version"), kFileVersion);
    json.insert(QStringLiteral("id"), m_brush->id());
    // Group and description are stored trimmed and lower-cased and the engine id trimmed and
    // upper-cased, the same form fromJson gives the engine id when it reads it back.
    json.insert(QStringLiteral("group"), m_brush->group().trimmed().toLower());
    json.insert(QStringLiteral("description"), m_brush->description().trimmed().toLower());
    json.insert(QStringLiteral("shaderId"), m_brush->shaderId().trimmed().toUpper());

    QJsonArray quickSettings;
    // Quick settings are written by name rather than index, and only those that have a name;
    // readQuickSettings maps each name back through settingId.
    for (int setting : m_brush->quickSettings()) {
        const QByteArray name = MBrushSettingInfoList::name(setting);
        if (!name.isEmpty())
            quickSettings.append(QString::fromLatin1(name));
    }
    json.insert(QStringLiteral("quickSettings"), quickSettings);

    // Each named setting becomes a member keyed by its name, holding "value" and one member per
    // curve keyed by its input's name; a curve whose input has no name is left out.
    for (int setting = 0; setting < MEnum::bsCount; ++setting) {
        const QByteArray name = MBrushSettingInfoList::name(setting);
        if (name.isEmpty())
            continue;
        QJsonObject object{{QStringLiteral("value"), m_brush->value(setting)}};
        for (const MCurve *curve : m_brush->curves(setting)) {
            const QByteArray input = MEnum::inputName(curve->input());
            if (!input.isEmpty())
                object.insert(QString::fromLatin1(input), curveToJson(curve));
        }
        json.insert(QString::fromLatin1(name), object);
    }

    QJsonArray shaderValues;
    // QHash order is unspecified, so the order of entries in shaderValues can differ between
    // saves; readers match entries by paramName, not by position.
    const QHash<QByteArray, QVariant> values = m_brush->shaderValues()->values();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QJsonValue value;
        switch (it.value().userType()) {
        case QMetaType::Bool:
            value = it.value().toBool();
            break;
        // Int and float values are written as JSON numbers; readShaderValues converts them back to
        // the parameter's declared type.
        case QMetaType::Int:
        case QMetaType::Double:
        case QMetaType::Float:
            value = it.value().toDouble();
            break;
        case QMetaType::QString:
            value = it.value().toString();
            break;
        case QMetaType::QColor:
            value = it.value().value<QColor>().name();
            break;
        // Any other type is logged and left out of the file.
        default:
            qCDebug(lcBrush).noquote() << QStringLiteral("%1::%2").arg(QStringLiteral("mbrushstream"),
                                                               QStringLiteral("MBrushStream::saveToJsonFile"))
                               << m_brush->description() << ": invalid param type" << it.key() << ", :"
                               << it.value().userType();
            continue;
        }
        shaderValues.append(QJsonObject{{QStringLiteral("paramName"), QString::fromLatin1(it.key())},
                                        {QStringLiteral("paramValue"), value}});
    }
    // With no values the member is omitted; readShaderValues then gets an undefined value, whose
    // array is empty.
    if (!shaderValues.isEmpty())
        json.insert(QStringLiteral("shaderValues"), shaderValues);

    // Texture and preview go through MUtility::imageToJson; fromJson reads both back with
    // maximumImageSize() as the limit.
    json.insert(QStringLiteral("texture"), MUtility::imageToJson(m_brush->texture()));
    json.insert(QStringLiteral("preview"), MUtility::imageToJson(m_brush->preview()));
    return json;
}

// ---------------------------------------------------------------- reading

void MBrushStream::readCurve(MCurve *curve, const QJsonObject &json, const QString &what, const QString &source)
{
    // A member the file wrote, read as held; named when the two differ.
    const auto check = [&](const char *member, double held) {
        // Only a member the file has is compared: a missing one takes its default silently, while
        // a string or any other non-number always counts as a change.
        const QJsonValue written = json.value(QLatin1String(member));
        if (!written.isUndefined() && !(written.isDouble() && written.toDouble() == held))
            noteChange(-1, what + QLatin1Char(' ') + QLatin1String(member), writtenText(written), numberText(held));
    };
    // Modulo and both range bounds pass through bounded(), so a number beyond the int range is
    // clamped and then noted by check().
    curve->setModulo(bounded(json.value(QStringLiteral("modulo")), 0.0));
    check("modulo", curve->modulo());
    // The range setters keep the minimum below the maximum: a minimum above
    // the present maximum goes in after the maximum, or it would be swapped
    // with the old maximum and lost.
    const double yMin = bounded(json.value(QStringLiteral("yMin")), 0.0);
    const double yMax = bounded(json.value(QStringLiteral("yMax")), 1.0);
    // Example: the curve holds 0 to 1 and the file writes 2 to 3. Since 2 >= 1, yMax goes first (0
    // to 3) and then yMin (2 to 3). The other order would give 2 to 1, swapped to 1 to 2, then 1
    // to 3.
    if (yMin >= curve->yMax()) {
        curve->setYMax(yMax);
        curve->setYMin(yMin);
    } else {
        curve->setYMin(yMin);
        curve->setYMax(yMax);
    }
    // Checked after both setters, so a range that normalizeRanges turned round, or widened because
    // its bounds were equal, is noted.
    check("yMin", curve->yMin());
    check("yMax", curve->yMax());
    // Read through MUtility::jsonWholeNumber with Multiply as the fallback, then compared like the
    // members above.
    curve->setInterpolationType(MUtility::jsonWholeNumber(json.value(QStringLiteral("interpolationType")), MCurve::Multiply));
    check("interpolationType", curve->interpolationType());
    const QJsonArray points = json.value(QStringLiteral("points")).toArray();
    // An absent or empty points array leaves the curve's points as they were.
    if (points.isEmpty())
        return;
    const QString pointWhat = QCoreApplication::translate("MBrushStream", "%1 point").arg(what);
    // Points beyond kMaximumCurvePoints are logged, noted once as a count and dropped; for
    // example, 70 written points keep the first 64.
    if (points.size() > MBrushStream::kMaximumCurvePoints) {
        MLogger::systemError(QStringLiteral("Curve with %1 points in %2, the first %3 kept")
                                 .arg(points.size())
                                 .arg(source)
                                 .arg(MBrushStream::kMaximumCurvePoints));
        noteChange(-1, QCoreApplication::translate("MBrushStream", "%1 points").arg(what),
                   QString::number(points.size()),
                   QCoreApplication::translate("MBrushStream", "the first %1").arg(MBrushStream::kMaximumCurvePoints));
    }
    QVector<QPointF> read;
    for (int i = 0; i < qMin(points.size(), MBrushStream::kMaximumCurvePoints); ++i) {
        const QJsonArray point = points.at(i).toArray();
        // A point that is not an array, or lacks a coordinate, reads 0 for what is missing;
        // setPoints then clamps each point into the unit square and sorts by x.
        read.append(QPointF(number(point.at(0), 0.0), number(point.at(1), 0.0)));
    }
    curve->setPoints(read);
    // The points as held are sorted: each written one is named with the
    // point it became, read again alone.
    for (int i = 0; i < read.size(); ++i) {
        const QJsonValue written = points.at(i);
        const QJsonArray point = written.toArray();
        // A one-point curve clamps the point as setPoints does but has no neighbours to sort
        // against, so index i still pairs with written point i. Example: [1.5, -0.2] is held as
        // (1, 0) and noted.
        MCurve alone;
        alone.setPoints({read.at(i)});
        const QPointF held = alone.point(0);
        // Anything but exactly two numbers equal to the held coordinates is noted, so a third
        // element or a string coordinate counts even when the held point matches.
        const bool same = point.size() == 2 && point.at(0).isDouble() && point.at(1).isDouble()
            && point.at(0).toDouble() == held.x() && point.at(1).toDouble() == held.y();
        if (!same)
            noteChange(-1, pointWhat, writtenText(written),
                       QStringLiteral("(%1, %2)").arg(numberText(held.x()), numberText(held.y())));
    }
}

QString MBrushStream::numberText(double number)
{
    // Example: 1e30 prints as "1e+30" and the replacement makes it "1e30"; "1e-05" becomes "1e-5";
    // text with no exponent passes unchanged.
    QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    static const QRegularExpression exponent(QStringLiteral("e\\+?(-?)0*(\\d)"));
    text.replace(exponent, QStringLiteral("e\\1\\2"));
    return text;
}

QString MBrushStream::writtenText(const QJsonValue &value)
{
    // Strings, arrays and objects longer than 40 characters are cut there and end in an ellipsis;
    // an array cuts each string item first, then its whole text.
    constexpr int longest = 40;
    const auto cut = [](const QString &text) {
        return text.size() > longest ? text.left(longest) + QChar(0x2026) : text;
    };
    switch (value.type()) {
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::String:
        return QLatin1Char('"') + cut(value.toString()) + QLatin1Char('"');
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: {
        QStringList items;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array)
            items << writtenText(item);
        return cut(QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
    case QJsonValue::Object:
        return cut(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
    // Null and undefined both read "null".
    default:
        return QStringLiteral("null");
    }
}

void MBrushStream::noteChange(int setting, const QString &what, const QString &written, const QString &held)
{
    // Entries are only appended; fromJson clears the list at its start, so changes() reports only
    // the last read.
    m_changes.append({setting, what, written, held});
}

bool MBrushStream::loadFromJsonFile(const QString &path)
{
    if (!m_brush)
        return false;
    MRegularFile file(path);
    // A file that cannot be opened is logged; one larger than kMaximumFileSize is refused without
    // a log line and before any read.
    if (!file.openForReading()) {
        MLogger::systemError(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.size() > kMaximumFileSize)
        return false;
    // readAtMost bounds the read even if the size changed since the check; the absolute path names
    // the file in log lines.
    return loadFromJson(file.readAtMost(kMaximumFileSize), QFileInfo(path).absoluteFilePath());
}

bool MBrushStream::loadFromJson(const QByteArray &bytes, const QString &source)
{
    if (!m_brush || bytes.size() > kMaximumFileSize)
        return false;
    // A parse error shows only as a null document. A document whose top level is an array gives an
    // empty object, which still resets the brush and returns true.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isNull())
        return false;
    fromJson(document.object(), source);
    return true;
}

void MBrushStream::fromJson(const QJsonObject &json, const QString &source)
{
    if (!m_brush)
        return;
    // Cleared first, so changes() holds only this read's notes.
    m_changes.clear();
    // Without an id member the brush keeps the id it has.
    if (json.contains(QStringLiteral("id")))
        readId(json.value(QStringLiteral("id")), source);
    // Description falls back to "brush" and, below, group to "basics" through
    // MUtility::jsonLibraryName.
    m_brush->setDescription(MUtility::jsonLibraryName(json.value(QStringLiteral("description")), QStringLiteral("brush"), "Brushes"));
    const QString engineId = json.value(QStringLiteral("shaderId")).toString().trimmed().toUpper();
    m_brush->set_shaderId(engineId, m_brush->effects());
    // An engine the library lacks is the brush's still: the brush keeps its
    // id, is refused where it would paint, and is whole again once the
    // engine is back.
    if (!engineId.isEmpty() && !m_brush->hasShader())
        m_brush->setShaderState({engineId, {}, true});
    m_brush->setGroup(MUtility::jsonLibraryName(json.value(QStringLiteral("group")), QStringLiteral("basics"), "Brushes"));
    m_brush->setVersion(MUtility::jsonWholeNumber(json.value(QStringLiteral("version")), 0));

    // Values and quick settings return to their defaults first, so a setting or quick-settings
    // list the file lacks does not keep the brush's earlier state.
    m_brush->resetValues();
    m_brush->resetQuickSettings();
    // The texture sets the ratio to its own shape: it comes first, so that a
    // ratio the file holds is not lost.
    m_brush->setTexture(MUtility::imageFromJson(json.value(QStringLiteral("texture")), maximumImageSize()));
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (it.key() == QLatin1String("quickSettings")) {
            readQuickSettings(it.value());
            continue;
        }
        // Any key settingId does not know gives -1 and is skipped.
        const int setting = settingId(it.key());
        if (setting < 0)
            continue;
        // A setting written as anything but an object is noted with its default. readSetting then
        // reads an empty object, which sets exactly that default and adds no curves.
        if (!it.value().isObject())
            noteChange(setting, MBrushSettingInfoList::info(setting)->label(), writtenText(it.value()),
                       numberText(MBrushSettingInfoList::info(setting)->value().toDouble()));
        readSetting(setting, it.value().toObject(), source);
    }

    // Read after the engine id is set, since the values are checked against the engine that
    // set_shaderId chose.
    readShaderValues(json.value(QStringLiteral("shaderValues")));
    m_brush->setPreview(MUtility::imageFromJson(json.value(QStringLiteral("preview")), maximumImageSize()));
}

// The id names the brush's file: one that is not a braced UUID could lead
// anywhere, so the brush keeps the id it has (its file's, when a library
// reads it).
void MBrushStream::readId(const QJsonValue &value, const QString &source)
{
    // Trimmed and upper-cased before MParamList::isItemId sees it; a non-string value is read as
    // an empty string.
    const QString id = value.toString().trimmed().toUpper();
    if (MParamList::isItemId(id)) {
        m_brush->setId(id);
        return;
    }
    // The logged value is cut to 80 characters.
    MLogger::systemError(QStringLiteral("Invalid id \"%1\" in %2, using %3")
                             .arg(value.toVariant().toString().left(80), source, m_brush->id()));
}

void MBrushStream::readSetting(int setting, const QJsonObject &json, const QString &source)
{
    const MField *info = MBrushSettingInfoList::info(setting);
    // The setting's declared default is the fallback for a missing, non-numeric or non-finite
    // value. Example: "value": "0.5" is a string, so the default is held and noted with the
    // written text "\"0.5\"".
    const double fallback = info->value().toDouble();
    const QJsonValue written = json.value(QStringLiteral("value"));
    const double held = bounded(written, fallback);
    m_brush->setBaseValue(setting, held);
    if (!written.isUndefined() && !(written.isDouble() && written.toDouble() == held))
        noteChange(setting, info->label(), writtenText(written), numberText(held));
    // Only inputs the object names get a curve; each one is made by addCurve before readCurve
    // fills it.
    for (int input = 0; input < MEnum::biCount; ++input) {
        const QString name = QString::fromLatin1(MEnum::inputName(input));
        if (!json.contains(name))
            continue;
        const QString what = QCoreApplication::translate("MBrushStream", "%1 %2 curve")
                                 .arg(info->label(), MBrushInputInfoList::info(input).label());
        const QJsonValue curve = json.value(name);
        // A curve that is not an object is noted as replaced by the default curve, then read as an
        // empty object: modulo 0, range 0 to 1, Multiply, and points left as addCurve made them.
        if (!curve.isObject())
            noteChange(-1, what, writtenText(curve), QCoreApplication::translate("MBrushStream", "the default curve"));
        readCurve(m_brush->addCurve(setting, input), curve.toObject(), what, source);
    }
}

void MBrushStream::readQuickSettings(const QJsonValue &value)
{
    // The list is rebuilt from names alone: unknown names are dropped, and if none remain the
    // default quick settings come back instead of an empty list.
    m_brush->clearQuickSettings();
    const QJsonArray names = value.toArray();
    for (const QJsonValue &name : names) {
        const int setting = settingId(name.toString());
        if (setting >= 0)
            m_brush->addQuickSetting(setting);
    }
    if (m_brush->quickSettings().isEmpty())
        m_brush->resetQuickSettings();
}

void MBrushStream::readShaderValues(const QJsonValue &value)
{
    // Cleared first, so values from an earlier load or engine do not linger.
    MValues *values = m_brush->shaderValues();
    values->clear();
    MShader *shader = m_brush->engine();
    const QJsonArray array = value.toArray();
    // When engine() gives none, the file's values are kept unchecked only if hasShader() is true;
    // otherwise the values stay empty.
    if (!shader) {
        if (m_brush->hasShader())
            keepShaderValues(array);
        return;
    }
    // The engine's defaults go in first, so a parameter the file leaves out or has refused keeps
    // its default; refuse() reads that default back to name it.
    m_brush->loadDefaultValues(m_brush->shaderId(), m_brush->effects());
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        const QByteArray name = object.value(QStringLiteral("paramName")).toString().toLatin1();
        const MField *param = shader->param(name);
        // Names the engine does not declare are dropped without a note.
        if (!param)
            continue;
        const QJsonValue read = object.value(QStringLiteral("paramValue"));
        QVariant stored = read.toVariant();
        // A value the parameter cannot take leaves it its default, named.
        const auto refuse = [&]() {
            const QVariant kept = values->value(name);
            const QString held = kept.userType() == QMetaType::QColor ? kept.value<QColor>().name()
                : kept.canConvert<double>() && kept.userType() != QMetaType::QString && kept.userType() != QMetaType::Bool
                ? numberText(kept.toDouble())
                : kept.toString();
            noteChange(-1, QCoreApplication::translate("MBrushStream", "Engine value %1").arg(QString::fromLatin1(name)),
                       writtenText(read), held);
        };
        if (param->type() == QMetaType::QColor) {
            // Colours are read from a string, the form toJson writes with QColor::name(); a
            // number, or a string QColor cannot parse, is refused.
            const QColor color(read.toString());
            if (!color.isValid()) {
                refuse();
                continue;
            }
            stored = color;
        }
        // The engine's program takes each value as a uniform of the declared
        // type: a number read for an int parameter must become an int again.
        if (param->type() != QMetaType::UnknownType && stored.userType() != param->type()
            && !stored.convert(param->type())) {
            refuse();
            continue;
        }
        // Reached only with a value of the declared type, or of any type when the parameter
        // declares none. Example: 3 read for an int parameter arrives as a double and converts to
        // int 3.
        values->setValue(name, stored);
    }
}

// Without its engine there are no parameters to check the values against:
// they are kept as the file holds them, so that a save writes them back.
void MBrushStream::keepShaderValues(const QJsonArray &array)
{
    MValues *values = m_brush->shaderValues();
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        const QByteArray name = object.value(QStringLiteral("paramName")).toString().toLatin1();
        const QJsonValue read = object.value(QStringLiteral("paramValue"));
        // Entries without a name are skipped; arrays, objects and null values are dropped, since
        // only numbers, booleans and strings are kept.
        if (name.isEmpty())
            continue;
        // Numbers as doubles: a whole number would read as a long long,
        // which no write takes.
        if (read.isDouble())
            values->setValue(name, read.toDouble());
        else if (read.isBool() || read.isString())
            values->setValue(name, read.toVariant());
    }
}
