/*
 * A brush: its identity, its setting values kept by name in an MValues store, curves keyed by
 * setting and input, quick settings, a texture, a preview and its files. Each typed setter goes
 * through storeSetting, which stores a changed value and emits that setting's own signal;
 * setBaseValue stores a double and applySetting finds the signal through the meta-object. Files
 * and the effects list come from the MBrushList that is the brush's parent. Loading reads JSON
 * through MBrushStream and then announces every setting again; saving drops the user copy when the
 * brush equals its shipped file.
 */
#include "mbrush.h"

#include "mbrushlist.h"
#include "mbrushsettinginfolist.h"
#include "mbrushstream.h"
#include "mcurve.h"
#include "mlogger.h"
#include "mshaderlist.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaProperty>
#include <QUuid>

// A fresh UUID in upper case, so each new brush starts with an id of its own.
MBrush::MBrush(QObject *parent)
    : MShaderObject(parent)
    , m_id(QUuid::createUuid().toString().toUpper())
    , m_description(QStringLiteral("New brush"))
    , m_group(QStringLiteral("system"))
    , m_autoSpacingCurve(new MCurve(MCurve::Multiply, this))
    , m_values(new MValues())
{
    // Stamp size (0 to 500 pixels) to spacing (0 to 50 pixels).
    m_autoSpacingCurve->setRanges(0, 500, 0, 50);
    // At a stamp size of 10 the spacing is 2, at 30 it is 3, and at 500 it is 50.
    const QPointF points[] = {{0, 0}, {1, 1}, {2, 1.5}, {10, 2}, {30, 3}, {500, 50}};
    for (const QPointF &point : points)
        m_autoSpacingCurve->addRangePoint(point.x(), point.y());
    // Every named setting gets its default here, so no stored value is missing when a setter first
    // compares with it.
    resetValues();
    resetQuickSettings();
}

MBrush::~MBrush()
{
    // The curves of m_curves are made with no owner passed (addCurve), so the brush deletes them
    // itself.
    deleteCurves();
}

// ---------------------------------------------------------------- identity

void MBrush::set_borderColor(const QColor &value)
{
    if (m_borderColor == value)
        return;
    m_borderColor = value;
    emit borderColorChanged(value);
}

void MBrush::setId(const QString &value)
{
    if (m_id == value)
        return;
    m_id = value;
    emit idChanged(value);
}

void MBrush::setGroup(const QString &value)
{
    if (m_group == value)
        return;
    m_group = value;
    emit groupChanged(value);
}

void MBrush::setDescription(const QString &value)
{
    if (m_description == value)
        return;
    m_description = value;
    emit descriptionChanged(value);
}

void MBrush::setVersion(int value)
{
    if (m_version == value)
        return;
    m_version = value;
    emit versionChanged(value);
}

// ---------------------------------------------------------------- settings

QVariant MBrush::storedSetting(int setting) const
{
    return m_values->value(MBrushSettingInfoList::name(setting));
}

void MBrush::storeSettingValue(int setting, const QVariant &value)
{
    const QByteArray name = MBrushSettingInfoList::name(setting);
    // A setting with no name is not stored at all.
    if (!name.isEmpty())
        m_values->setValue(name, value);
}

template <typename T>
void MBrush::storeSetting(int setting, T value, void (MBrush::*changed)(T))
{
    // Compared as doubles; for a bool any nonzero stored value counts as true, so a stored 1.0 and
    // true leave the store untouched and emit nothing.
    const double stored = storedSetting(setting).toDouble();
    if constexpr (std::is_same<T, bool>::value) {
        if ((stored != 0.0) == value)
            return;
    } else {
        if (stored == double(value))
            return;
    }
    storeSettingValue(setting, QVariant::fromValue(value));
    emit(this->*changed)(value);
}

// One setter per entry of M_BRUSH_SETTINGS, keyed by MEnum::bs plus the key and emitting the
// entry's own change signal.
#define M_BRUSH_SETTING_SETTER_BODY(Id, Key, name, Type, ...) \
    void MBrush::set##Key(Type value) { storeSetting(MEnum::bs##Key, value, &MBrush::name##Changed); }
M_BRUSH_SETTINGS(M_BRUSH_SETTING_SETTER_BODY)
#undef M_BRUSH_SETTING_SETTER_BODY

void MBrush::setTexture(const QImage &image)
{
    // A null image clears the texture and leaves the ratio as it was.
    m_texture = image;
    if (m_texture.isNull())
        return;
    if (m_texture.format() != QImage::Format_RGBA8888_Premultiplied)
        m_texture = m_texture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Height over width: a texture 64 wide and 32 high gives a ratio of 0.5.
    setRatio(double(m_texture.height()) / double(m_texture.width()));
}

double MBrush::value(int setting) const
{
    return storedSetting(setting).toDouble();
}

void MBrush::setBaseValue(int setting, double value)
{
    if (value == this->value(setting))
        return;
    // Stored as a double whatever the setting's type; applySetting converts it for the signal.
    storeSettingValue(setting, QVariant(value));
    applySetting(setting, value);
}

void MBrush::applySetting(int setting, double value)
{
    const QByteArray name = MBrushSettingInfoList::name(setting);
    // The setting's name must also be a property of the brush; with no such property nothing is
    // announced.
    const int index = name.isEmpty() ? -1 : metaObject()->indexOfProperty(name.constData());
    if (index < 0)
        return;
    const QMetaProperty property = metaObject()->property(index);
    if (!property.hasNotifySignal())
        return;
    const QMetaMethod changed = property.notifySignal();
    // The value is converted for the property's type: 0.6 emits 0 for an int and true for a bool.
    switch (property.userType()) {
    case QMetaType::Double:
        changed.invoke(this, Qt::DirectConnection, Q_ARG(double, value));
        break;
    case QMetaType::Bool:
        changed.invoke(this, Qt::DirectConnection, Q_ARG(bool, value != 0.0));
        break;
    case QMetaType::Int:
        changed.invoke(this, Qt::DirectConnection, Q_ARG(int, int(value)));
        break;
    default:
        // Any other property type is logged; the value stays stored but no signal is sent.
        MLogger::systemError(QStringLiteral("Invalid variant type"));
        break;
    }
}

void MBrush::resetValues()
{
    for (int setting = 0; setting < MEnum::bsCount; ++setting) {
        const MField *info = MBrushSettingInfoList::info(setting);
        // Each value is converted to the type the field declares, so a setting always holds its
        // own type after a reset.
        if (!info || info->name().isEmpty())
            continue;
        QVariant value = info->value();
        value.convert(info->type());
        m_values->setValue(info->name(), value);
    }
    // A reset drops every curve too.
    deleteCurves();
}

// ---------------------------------------------------------------- curves

void MBrush::deleteCurves()
{
    qDeleteAll(m_curves);
    m_curves.clear();
}

MCurve *MBrush::curve(int setting, int input) const
{
    return m_curves.value(CurveKey(setting, input));
}

MCurve *MBrush::addCurve(int setting, int input)
{
    const CurveKey key(setting, input);
    // A key holds at most one curve: asking again returns the existing one with its points kept.
    if (MCurve *existing = m_curves.value(key))
        return existing;
    auto *created = new MCurve(setting, input, MCurve::Multiply);
    m_curves.insert(key, created);
    return created;
}

bool MBrush::removeCurve(int setting, int input)
{
    // take removes the entry whether or not it exists; the result tells whether there was one to
    // delete.
    MCurve *removed = m_curves.take(CurveKey(setting, input));
    delete removed;
    return removed != nullptr;
}

bool MBrush::hasCurve(int setting, int input) const
{
    return m_curves.contains(CurveKey(setting, input));
}

bool MBrush::settingHasCurve(int setting) const
{
    for (auto it = m_curves.cbegin(); it != m_curves.cend(); ++it) {
        if (it.key().first == setting)
            return true;
    }
    return false;
}

QList<MCurve *> MBrush::curves(int setting) const
{
    QList<MCurve *> result;
    for (auto it = m_curves.cbegin(); it != m_curves.cend(); ++it) {
        if (it.key().first == setting)
            result.append(it.value());
    }
    return result;
}

// ---------------------------------------------------------------- quick settings

QVector<int> MBrush::defaultQuickSettings()
{
    return {MEnum::bsRadius, MEnum::bsHardness, MEnum::bsFlow, MEnum::bsOpacity};
}

void MBrush::addQuickSetting(int setting)
{
    // Adding one already present changes nothing, so the order of first adding is kept;
    // setQuickSettings takes its list as given.
    if (!m_quickSettings.contains(setting))
        m_quickSettings.append(setting);
}

void MBrush::clearQuickSettings()
{
    m_quickSettings.clear();
}

void MBrush::resetQuickSettings()
{
    m_quickSettings = defaultQuickSettings();
}

void MBrush::setQuickSettings(const QVector<int> &settings)
{
    m_quickSettings = settings;
}

// ---------------------------------------------------------------- copy

void MBrush::copyFrom(const MBrush *other)
{
    // Copying from itself would delete its own curves before reading them, so it copies nothing.
    if (!other || other == this)
        return;
    m_description = other->m_description;
    m_group = other->m_group;
    m_version = other->m_version;
    m_quickSettings = other->m_quickSettings;
    m_texture = other->m_texture;
    m_borderColor = other->m_borderColor;
    MShaderObject::copyFrom(other);
    // Read through effects(), so a copy keeps the other's list even when only the other's library
    // held it.
    m_effects = other->effects();
    m_values->copyFrom(other->m_values.get());
    // The curves are replaced as a whole: each of the other's is copied into a new curve of the
    // same key.
    deleteCurves();
    for (auto it = other->m_curves.cbegin(); it != other->m_curves.cend(); ++it)
        addCurve(it.key().first, it.key().second)->copyFrom(it.value());
}

// ---------------------------------------------------------------- files

// The library that holds the brush knows its folders and files; a brush of
// no library has none.
const MBrushList *MBrush::library() const
{
    // A parent that is no MBrushList gives null, and with it no file paths.
    return qobject_cast<const MBrushList *>(parent());
}

void MBrush::setEffects(const MShaderList *effects)
{
    m_effects = effects;
}

const MShaderList *MBrush::effects() const
{
    // A list set on the brush comes before its library's.
    if (m_effects)
        return m_effects.data();
    const MBrushList *owner = library();
    return owner ? owner->effects() : nullptr;
}

MShader *MBrush::engine() const
{
    const MShaderList *library = effects();
    // Null without an effects list or without a shader.
    return library && hasShader() ? library->find(shaderId()) : nullptr;
}

QString MBrush::userFilePath() const
{
    const MBrushList *owner = library();
    return owner ? owner->userFilePath(this) : QString();
}

QString MBrush::systemFilePath() const
{
    const MBrushList *owner = library();
    return owner ? owner->systemFilePath(m_id) : QString();
}

bool MBrush::systemFileExists() const
{
    const QString path = systemFilePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool MBrush::loadFromFile(const QString &path)
{
    // A missing file reads nothing and announces nothing.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    const bool read = MBrushStream(this).loadFromJsonFile(path);
    // Every setting is announced again after a read, even a failed one, since a read may have
    // changed part of the values.
    for (int setting = 0; setting < MEnum::bsCount; ++setting)
        applySetting(setting, value(setting));
    return read;
}

bool MBrush::load()
{
    return loadFromFile(userFilePath());
}

namespace {
// What the brush's file would hold, but for the preview, which is drawn
// again at will, and the engine's values in the order of their names.
QJsonObject comparable(MBrush *brush)
{
    // Keyed by paramName, the engine's values compare equal whatever their order in the file: [b,
    // a] and [a, b] give the same object. Of two with the same name the last one counts.
    QJsonObject json = MBrushStream(brush).toJson();
    json.remove(QStringLiteral("preview"));
    QJsonObject values;
    for (const QJsonValue &value : json.value(QStringLiteral("shaderValues")).toArray())
        values.insert(value[QStringLiteral("paramName")].toString(), value[QStringLiteral("paramValue")]);
    json.insert(QStringLiteral("shaderValues"), values);
    return json;
}
} // namespace

bool MBrush::isAsShipped()
{
    const QString path = systemFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // A brush of no library, so it is given this brush's effects list to read the engine's values
    // the same way.
    MBrush shipped;
    shipped.setEffects(effects());
    return MBrushStream(&shipped).loadFromJsonFile(path) && comparable(&shipped) == comparable(this);
}

bool MBrush::save(QString *why)
{
    const QString user = userFilePath();
    // A copy that holds what the shipped file holds would only hide it.
    if (isAsShipped()) {
        // Equal to the shipped file: the user copy is removed or was never there, and nothing is
        // written.
        if (!QFileInfo::exists(user) || QFile::remove(user))
            return true;
        const QString line = MLogger::systemError(
            QStringLiteral("Unable to remove the user copy \"%1\" of brush %2").arg(user, m_id));
        if (why)
            *why = line;
        return false;
    }
    return saveToFile(user, why);
}

bool MBrush::saveToFile(const QString &path, QString *why)
{
    QString reason;
    // The stream fills reason when the write fails; it goes into the logged line.
    if (MBrushStream(this).saveToJsonFile(path, &reason))
        return true;
    const QString line =
        MLogger::systemError(QStringLiteral("Unable to save brush %1 to \"%2\": %3").arg(m_id, path, reason));
    if (why)
        *why = line;
    return false;
}

void MBrush::reload()
{
    const QString user = userFilePath();
    // The user's copy comes before the shipped file.
    loadFromFile(!user.isEmpty() && QFileInfo::exists(user) ? user : systemFilePath());
}

void MBrush::restore()
{
    // A shipped file missing or unreadable leaves the brush and its user copy as they were.
    if (!loadFromFile(systemFilePath()))
        return;
    // The shipped file is the brush again: a copy of it would only hide it.
    const QString user = userFilePath();
    // A copy that cannot be removed is only logged; the brush already holds the shipped values.
    if (!user.isEmpty() && QFileInfo::exists(user) && !QFile::remove(user))
        MLogger::systemError(QStringLiteral("Unable to remove the user copy \"%1\" of brush %2").arg(user, m_id));
}

// ---------------------------------------------------------------- preview

void MBrush::setPreview(const QImage &image)
{
    // A null image is ignored: the previous preview stays.
    if (image.isNull())
        return;
    m_preview = image.format() == QImage::Format_ARGB32_Premultiplied
                    ? image
                    : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

