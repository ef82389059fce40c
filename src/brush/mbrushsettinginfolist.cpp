/*
 * Builds, once, the table of brush settings from the M_BRUSH_SETTINGS rows. Each row becomes an
 * MField owned by the table and indexed by id and by name, the "u" rows are collected as uniforms,
 * and five fixed categories group ids for the editors. Compile-time checks tie MEnum::BrushSetting
 * to the rows, and every reader goes through table(), so the first call of any reader builds the
 * table.
 */
#include "mbrushsettinginfolist.h"

#include "menum.h"

#include <QCoreApplication>
#include <QMap>
#include <cstring>

namespace {
struct SettingRow
{
    int id;
    int type;
    const char *label;
    const char *description;
    const char *enumName;
    double minimum;
    QVariant defaultValue;
    double maximum;
    double step;
    const char *unit;
    const char *flags;
};

// The build numbers the enumeration from the rows' ids; an enumeration made
// from an older table fails here rather than mixing up settings.
#define M_SETTING_ID_CHECK(Id, Key, ...) \
    static_assert(MEnum::bs##Key == Id, "MEnum::bs" #Key " is not the id of its row");
// Rows are checked by id, not by position: SourceAlphaBlendMode (23) follows
// DestinationRgbBlendMode (24) in the table and still passes.
M_BRUSH_SETTINGS(M_SETTING_ID_CHECK)
#undef M_SETTING_ID_CHECK
#define M_SETTING_COUNT(...) +1
static_assert(MEnum::bsCount == 0 M_BRUSH_SETTINGS(M_SETTING_COUNT), "MEnum::BrushSetting has other rows than the table");
#undef M_SETTING_COUNT

// The default is kept in the setting's own type.
#define M_SETTING_ROW(Id, Key, name, Type, label, description, enumName, minimum, defaultValue, maximum, step, unit, flags) \
    {Id, qMetaTypeId<Type>(), QT_TRANSLATE_NOOP("MBrushSettingInfoList", label), \
     QT_TRANSLATE_NOOP("MBrushSettingInfoList", description), enumName, minimum, QVariant::fromValue(Type(defaultValue)), \
     maximum, step, unit, flags},

// Flags are single letters anywhere in the row's string: Radius's "ldvu" makes it logarithmic,
// dynamic, visible and a uniform.
bool hasFlag(const SettingRow &row, char flag)
{
    return std::strchr(row.flags, flag) != nullptr;
}

#define M_CATEGORY(text) QT_TRANSLATE_NOOP("MBrushSettingInfoList", text)
struct CategoryRow
{
    const char *description;
    QVector<int> settings;
};

struct Table
{
    // Maps a name to its id, only for rows whose setting has a name; info(name) relies on this
    // map.
    QMap<QByteArray, int> ids;
    // Maps an id to its field; the fields are owned here and deleted along with the table.
    QMap<int, MField *> fields;
    // Returned for every unknown id or name, so info() never returns null.
    MField fallback;
    QVector<int> uniformSettings;
    QVector<CategoryRow> categories;

    Table()
    {
        const SettingRow rows[] = {M_BRUSH_SETTINGS(M_SETTING_ROW)};
        for (const SettingRow &row : rows) {
            auto *field = new MField;
            MBrushSettingInfoList::setSettingId(field, row.id);
            // A setting whose name comes back empty can be reached by id only.
            if (!field->name().isEmpty())
                ids.insert(field->name(), row.id);
            field->setTranslationContext("MBrushSettingInfoList");
            field->setLabel(QString::fromUtf8(row.label));
            field->setDescription(QString::fromUtf8(row.description));
            field->setType(row.type);
            field->setEnumName(QByteArray(row.enumName));
            field->setRange(row.minimum, row.maximum);
            field->setSingleStep(row.step);
            field->setSuffix(QString::fromLatin1(row.unit));
            // The default is a QVariant of the setting's own type, so Eraser's 0 is stored as bool
            // false and Radius's 30 as the double 30.
            field->setValue(row.defaultValue);
            field->setLogarithmic(hasFlag(row, 'l'));
            field->setPercentage(hasFlag(row, 'p'));
            field->setDynamic(hasFlag(row, 'd'));
            field->setVisible(hasFlag(row, 'v'));
            fields.insert(row.id, field);
            if (hasFlag(row, 'u'))
                uniformSettings.append(row.id);
        }
        // Categories hold ids in an order of their own, independent of the rows; their
        // descriptions stay untranslated until categories() is called.
        categories = {
            {M_CATEGORY("Size"),
             {MEnum::bsRadius, MEnum::bsSpacing, MEnum::bsSpacingType, MEnum::bsMinDistance,
              MEnum::bsAccumulatorDistance, MEnum::bsOffsetX, MEnum::bsOffsetY}},
            {M_CATEGORY("Opacity"),
             {MEnum::bsFlow, MEnum::bsOpacity, MEnum::bsHardness, MEnum::bsDensity, MEnum::bsAntialiasing,
              MEnum::bsEraser}},
            {M_CATEGORY("Shape"), {MEnum::bsShape, MEnum::bsRatio, MEnum::bsAngle, MEnum::bsAngleType}},
            {M_CATEGORY("Color"),
             {MEnum::bsColorAbsorbtionRate, MEnum::bsColorFlowingRate, MEnum::bsPreserveTextureColor,
              MEnum::bsUseBorderColor, MEnum::bsBrushColorHue, MEnum::bsBrushColorSaturation,
              MEnum::bsBrushColorValue, MEnum::bsBorderColorHue, MEnum::bsBorderColorSaturation,
              MEnum::bsBorderColorValue}},
            {M_CATEGORY("Composition"),
             {MEnum::bsCompositionMode, MEnum::bsInheritAlphaCurrent, MEnum::bsInheritAlphaUnder,
              MEnum::bsSourceRgbBlendMode, MEnum::bsSourceAlphaBlendMode, MEnum::bsDestinationRgbBlendMode,
              MEnum::bsDestinationAlphaBlendMode, MEnum::bsRgbBlendEquation, MEnum::bsAlphaBlendEquation,
              MEnum::bsFactor}},
        };
    }
    ~Table() { qDeleteAll(fields); }
};
#undef M_CATEGORY

// Built once, on first use, and never changed: safe to read from any thread.
// Fields are handed out as the editors take them, not to be changed.
Table &table()
{
    // A function-local static: C++ initialises it once, on the first call, even when several
    // threads call at the same time.
    static Table built;
    return built;
}
} // namespace

int MBrushSettingInfoList::count()
{
    return table().fields.size();
}

QByteArray MBrushSettingInfoList::settingName(int id)
{
    return MEnum::settingName(id);
}

// Sets the index to the id and the name to MEnum's name for that id; the table constructor builds
// its name map from this name.
void MBrushSettingInfoList::setSettingId(MField *record, int id)
{
    if (!record)
        return;
    record->setIndex(id);
    record->setName(settingName(id));
}

MField *MBrushSettingInfoList::info(int id)
{
    Table &t = table();
    return t.fields.value(id, &t.fallback);
}

MField *MBrushSettingInfoList::info(const QByteArray &name)
{
    Table &t = table();
    const auto found = t.ids.constFind(name);
    return found == t.ids.constEnd() ? &t.fallback : info(found.value());
}

QByteArray MBrushSettingInfoList::name(int id)
{
    const MField *field = table().fields.value(id);
    // Unlike info(), this looks the id up without the fallback, so an unknown id gives an empty
    // QByteArray.
    return field ? field->name() : QByteArray();
}

QVector<int> MBrushSettingInfoList::uniformSettings()
{
    return table().uniformSettings;
}

QVector<MBrushSettingInfoList::Category> MBrushSettingInfoList::categories()
{
    QVector<Category> categories;
    // Translates each category's description at the time of the call, so the texts follow the
    // current language.
    for (const CategoryRow &row : table().categories)
        categories.append({QCoreApplication::translate("MBrushSettingInfoList", row.description), row.settings});
    return categories;
}

QVector<MField *> MBrushSettingInfoList::categorySettings(int category)
{
    QVector<MField *> fields;
    const Table &t = table();
    // An index outside the categories gives an empty list; otherwise the fields come in the
    // category's own order.
    if (category < 0 || category >= t.categories.size())
        return fields;
    for (int id : t.categories.at(category).settings)
        fields.append(info(id));
    return fields;
}
