/*
 * Keeps the program's settings in a QSettings store of the format MSettingsFormat::install()
 * gives, and describes each setting by a row of one table: key, label, category, storage type,
 * default, range or enumeration, and whether writes are clamped. The constructor builds that table
 * before anything else. Each property accessor reads through read, which converts the stored value
 * to the row's type and puts the default in place of a value outside the row's range. Writes go
 * through write, which clamps where the row says, stores the value, marks the key in m_written and
 * emits the property's notify signal only when the value read back changes.
 */
#include "msettings.h"

#include "mlogcategory.h"
#include "mlogger.h"
#include "msettingsformat.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaProperty>

#include <cmath>

MSettings::MSettings(QObject *parent)
    : QSettings(MSettingsFormat::install(), QSettings::UserScope, QCoreApplication::organizationName(),
                QCoreApplication::applicationName(), parent)
{
    // Built first: read and write look every key up in m_keyIndex and assert that it is there.
    buildItems();
    const QString setAside = MSettingsFormat::takeSetAsideNotice();
    if (!setAside.isEmpty())
        MLogger::systemError(setAside);
    if (status() == QSettings::NoError)
        MLogger::log(QStringLiteral("Settings loaded"));
    else
        MLogger::log(QStringLiteral("Settings not loaded from %1: the defaults are used").arg(fileName()));
    // Runs after the load status is logged; the "clean" key keeps it to one pass per store.
    cleanup();
    // Every start stores true here, whatever the last run left. Because this goes through setValue
    // and not write, no notify signal is emitted and the key is not added to m_written.
    setBoolValue(QStringLiteral("generateMipmaps"), true);
}

MSettings::~MSettings()
{
    // The changes still pending are saved through the same sync that serves the framework's update
    // requests.
    MSettingsFormat::sync(*this);
}

bool MSettings::event(QEvent *event)
{
    // The framework's own save of changes, with its failures reported.
    if (event->type() == QEvent::UpdateRequest) {
        MSettingsFormat::sync(*this);
        // The request is handled here and not passed to the base class, so the base class does not
        // also run its own save for it.
        return true;
    }
    return QSettings::event(event);
}

// ---------------------------------------------------------------- typed access

bool MSettings::boolValue(const QString &key, bool defaultValue) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return defaultValue;
    // Only the types below are interpreted. A double or any other type gives the default, so a
    // stored 1.0 does not read as true.
    switch (v.userType()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong() != 0;
    case QMetaType::QString: {
        // Case and surrounding spaces are ignored: " True " reads as true, while "yes" gives the
        // default.
        const QString text = v.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return defaultValue;
    }
    default:
        return defaultValue;
    }
}

int MSettings::intValue(const QString &key, int defaultValue) const
{
    const QVariant v = value(key);
    // A colour or a list stored under the key never reads as a number; the default is returned
    // instead.
    if (!v.isValid() || v.userType() == QMetaType::QColor || v.userType() == QMetaType::QStringList)
        return defaultValue;
    bool ok = false;
    const int result = v.toInt(&ok);
    // A text such as "12" converts, while "12px" fails the conversion and gives the default.
    return ok ? result : defaultValue;
}

double MSettings::doubleValue(const QString &key, double defaultValue) const
{
    const QVariant v = value(key);
    if (!v.isValid() || v.userType() == QMetaType::QColor || v.userType() == QMetaType::QStringList)
        return defaultValue;
    bool ok = false;
    const double result = v.toDouble(&ok);
    return ok ? result : defaultValue;
}

QColor MSettings::colorValue(const QString &key, const QColor &defaultValue) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return defaultValue;
    QColor color;
    // Takes either a stored colour or a name string such as "#eeeeee". Any other type leaves the
    // colour invalid, and so does a name QColor cannot parse; both give the default.
    if (v.userType() == QMetaType::QColor)
        color = v.value<QColor>();
    else if (v.userType() == QMetaType::QString)
        color = QColor(v.toString().trimmed());
    return color.isValid() ? color : defaultValue;
}

QString MSettings::stringValue(const QString &key, const QString &defaultValue) const
{
    const QVariant v = value(key);
    // A stored list is refused even where QVariant could turn it into text.
    if (!v.isValid() || v.userType() == QMetaType::QStringList || !v.canConvert<QString>())
        return defaultValue;
    return v.toString();
}

QStringList MSettings::stringListValue(const QString &key, const QStringList &defaultValue) const
{
    const QVariant v = value(key);
    if (!v.isValid() || !v.canConvert<QStringList>())
        return defaultValue;
    return v.toStringList();
}

// These setters store the value as given: no range check, no clamp, no m_written mark and no
// notify signal, unlike write.
void MSettings::setBoolValue(const QString &key, bool value) { setValue(key, value); }
void MSettings::setIntValue(const QString &key, int value) { setValue(key, value); }
void MSettings::setDoubleValue(const QString &key, double value) { setValue(key, value); }
void MSettings::setColorValue(const QString &key, const QColor &value) { setValue(key, value); }
void MSettings::setStringValue(const QString &key, const QString &value) { setValue(key, value); }
void MSettings::setStringListValue(const QString &key, const QStringList &value) { setValue(key, value); }

// ---------------------------------------------------------------- the table

void MSettings::buildItems()
{
    // Every container is cleared first, so building the table again replaces it instead of adding
    // to it.
    m_table.clear();
    m_items.clear();
    m_categories.clear();
    // hidden is an empty string: a row with that category is kept in the table but left out of
    // m_items.
    const QString user = QStringLiteral("User"), document = QStringLiteral("Document"), grid = QStringLiteral("Grid"),
                  display = QStringLiteral("Display"), editor = QStringLiteral("Editor"), hidden;
    m_categories.append({user, tr("User"), QString(), false});
    m_categories.append({document, tr("Document"), QString(), false});
    m_categories.append({grid, tr("Grid"), QString(), false});
    m_categories.append({display, tr("Display"), QString(), false});
    m_categories.append({editor, tr("Editor"), QString(), false});
    // No row below uses the Shortcuts category.
    m_categories.append({QStringLiteral("Shortcuts"), tr("Shortcuts"), QString(), false});

    constexpr int Bool = QMetaType::Bool, Int = QMetaType::Int, Double = QMetaType::Double,
                  Text = QMetaType::QString, Font = QMetaType::QFont, Color = QMetaType::QColor,
                  TextList = QMetaType::QStringList;
    // A minimum or maximum of -1 means no bound on that side. A row naming an enumeration takes
    // the values 0 to n-1 instead of its bounds. A clamped row is bounded on write, whereas an
    // unclamped row falls back to its default on read.
    struct Row
    {
        const char *key;
        QString label;
        QString category;
        int type;
        QVariant defaultValue;
        double minimum = -1.0;
        double maximum = -1.0;
        const char *enumName = "";
        bool clamped = false;
    };
    // Each row gives key, label, category, type, default, and then the optional bounds,
    // enumeration and clamp. For example, textDuration defaults to 5 within 1 to 30, and
    // paletteIndex has the bounds 0 and -1, so it has no upper bound.
    const Row rows[] = {
        {"saveLayout", tr("Save layout"), user, Bool, true},
        {"userLangId", tr("User language"), user, Text, QStringLiteral("en")},
        {"translateCompositionModes", tr("Translate composition modes"), user, Bool, true},
        {"showInstructions", tr("Show instructions"), user, Bool, true},
        {"textDuration", tr("Texts duration"), user, Int, 5, 1, 30},
        {"openGlSdkUrl", tr("OpenGL SDK documentation url"), user, Text,
         QStringLiteral("https://registry.khronos.org/OpenGL-Refpages/gl4/")},
        {"colorListLength", tr("Color history length"), user, Int, 10, 0, 1000, "", true},
        {"swatchSize", tr("Palette swatch size"), user, Int, 16, 10, 60},
        {"pointSize", tr("Control point size"), user, Int, 12, 5, 25},
        // What the New document dialog takes.
        {"defaultWidth", tr("Default width"), document, Int, 1000, 1, 1000000, "", true},
        {"defaultHeight", tr("Default height"), document, Int, 1000, 1, 1000000, "", true},
        {"paperType", tr("Paper type"), document, Int, 1, -1, -1, "PaperType"},
        {"paperColor", tr("Paper color"), document, Color, QColor(255, 255, 255, 255)},
        {"paperName", tr("Paper name"), document, Text, QStringLiteral("paper-01.jpg")},
        {"showEmptyPaper", tr("Show empty paper background"), document, Bool, true},
        {"resolutionUnit", tr("Resolution unit"), document, Int, 0, -1, -1, "ResolutionUnit"},
        {"undoLimit", tr("Undo/redo limit (8 to 64)"), document, Int, 32, 8, 64},
        {"undoMemoryMax", tr("Undo/redo memory size (128 to 1024 MB)"), document, Double, 256.0, 128, 1024},
        {"autoExtent", tr("Auto extent document"), document, Bool, true},
        {"paintMargin", tr("Paint margin"), document, Int, 20, 0, 1000},
        {"widgetBackgroundColor", tr("Document background color"), document, Color, QColor(Qt::darkGray)},
        {"gridSize", tr("Grid size"), grid, Int, 30, 2, 10000, "", true},
        {"showGrid", tr("Show grid"), grid, Bool, false},
        {"gridColor", tr("Grid color"), grid, Color, QColor(200, 200, 200, 255)},
        {"alignToGrid", tr("Align to grid"), grid, Bool, true},
        {"alignToGridSize", tr("Align to grid size"), grid, Int, 10, 2, 10000, "", true},
        {"smoothPixels", tr("Smooth pixels"), display, Bool, true},
        {"smoothMaxScale", tr("Smooth until zoom reaches X"), display, Double, 6.0, 1, 100},
        {"showThumbnails", tr("Show thumbnails"), display, Bool, true},
        {"showThumbnailsNamesOnly", tr("Show thumbnails names only"), display, Bool, false},
        {"thumbnailSize", tr("Thumbnail size"), display, Int, 70, 16, 128},
        {"thumbnailOpacity", tr("Thumbnail opacity"), display, Double, 0.8, 0.1, 1},
        {"thumbnailColor", tr("Thumbnail color"), display, Color, QColor(QStringLiteral("#eeeeee"))},
        {"thumbnailSelectionColor", tr("Thumbnail selection color"), display, Color, QColor(QStringLiteral("#ffffff"))},
        {"thumbnailPosition", tr("Thumbnail position"), display, Int, 0, -1, -1, "Edge"},
        {"showTiling", tr("Show tiling"), display, Bool, false},
        {"editorTabSize", tr("Tab size"), editor, Int, 4, 2, 10},
        {"editorFontName", tr("Font name"), editor, Font, QStringLiteral("Courier new")},
        {"editorFontSize", tr("Font size"), editor, Int, 11, 5, 60},
        {"editorSmartTab", tr("Smart tab"), editor, Bool, true},
        // Kept by the system, not shown in the preferences dialog.
        {"tableSelectionColor", QString(), hidden, Color, QColor(QStringLiteral("#CCDDFF"))},
        {"textSelectionColor", QString(), hidden, Color, QColor(Qt::white)},
        {"userMail", QString(), hidden, Text, QString()},
        {"serverUrl", QString(), hidden, Text, QStringLiteral("https://www.vantorel.com")},
        {"lastFilesDir", QString(), hidden, Text, QString()},
        {"openGL", QString(), hidden, Bool, true},
        {"recentFiles", QString(), hidden, TextList, QStringList()},
        {"startupFile", QString(), hidden, Text, QString()},
        {"lastFile", QString(), hidden, Text, QString()},
        {"undoType", QString(), hidden, Int, 0, -1, -1, "UndoType"},
        {"undoMemorySize", QString(), hidden, Double, 0.0},
        {"drawTiles", QString(), hidden, Bool, false},
        // The colour panel's seven picker types.
        {"gradientPanelIndex", QString(), hidden, Int, 0, 0, 6},
        {"firstUse", QString(), hidden, Bool, true},
        // A row of the palette list, which the panel checks against the list.
        {"paletteIndex", QString(), hidden, Int, 0, 0, -1},
        {"autoHidePanels", QString(), hidden, Bool, true},
        {"generateMipmaps", QString(), hidden, Bool, true},
    };

    m_keyIndex.clear();
    for (const Row &row : rows) {
        MSettingItem item(QLatin1String(row.key), row.label, row.category, row.type, QLatin1String(row.enumName),
                          row.minimum, row.maximum);
        item.defaultValue = row.defaultValue;
        // Converted to the row's storage type, so read's fallback already has the type its
        // accessor asks for.
        item.defaultValue.convert(item.storageType());
        item.clamped = row.clamped;
        item.visible = !row.category.isEmpty();
        // The index is the row's position in m_table, taken before the append.
        m_keyIndex.insert(item.key, m_table.size());
        m_table.append(item);
        // m_items holds only the shown rows, in table order.
        if (item.visible)
            m_items.append(item);
    }
}

MSettingItem MSettings::settingItem(const QString &key) const
{
    const auto it = m_keyIndex.constFind(key);
    // An unknown key gives a default-constructed item.
    if (it == m_keyIndex.constEnd())
        return MSettingItem();
    return m_table.at(it.value());
}

namespace {
// How many values the enumeration a row names has, each from 0 up (the
// enumerations belong to a floor above this one); 0 for a row of no
// enumeration.
int enumerationSize(const QString &enumName)
{
    // Edge has 4 values, so only 0 to 3 are held; a name not listed here, such as the empty one,
    // gives 0.
    static const QHash<QString, int> sizes{
        {QStringLiteral("PaperType"), 3}, {QStringLiteral("ResolutionUnit"), 2}, {QStringLiteral("Edge"), 4},
        {QStringLiteral("UndoType"), 3}};
    return sizes.value(enumName, 0);
}

// -1 stands for no bound on that side.
bool isWithinRange(const MSettingItem &row, double value)
{
    // A NaN is never within range. A value exactly on a bound counts as held.
    return !std::isnan(value) && (row.minimum == -1.0 || value >= row.minimum)
           && (row.maximum == -1.0 || value <= row.maximum);
}

bool isHeld(const MSettingItem &row, double value)
{
    // An enumeration row ignores its minimum and maximum and checks only the value count.
    const int values = enumerationSize(row.enumName);
    if (values > 0)
        return value >= 0 && value < values;
    return isWithinRange(row, value);
}
} // namespace

QVariant MSettings::held(const MSettingItem &row, const QVariant &value) const
{
    if (isHeld(row, value.toDouble()))
        return value;
    // A value edited by hand out of the setting's range or values is none
    // the painter chose: the default stands for it, told once a run.
    if (!m_toldOutOfRange.contains(row.key)) {
        m_toldOutOfRange.insert(row.key);
        MLogger::log(QStringLiteral("The stored setting %1=%2 is out of its range: its default %3 is used")
                         .arg(row.key, value.toString(), row.defaultValue.toString()));
    }
    return row.defaultValue;
}

QVariant MSettings::read(const QString &key) const
{
    // Precondition: the key is a row of the table.
    Q_ASSERT(m_keyIndex.contains(key));
    const MSettingItem &row = m_table.at(m_keyIndex.value(key));
    const QVariant &fallback = row.defaultValue;
    // A value stored out of its row's range or values (by hand, or before
    // they were set) is read as the row's default; one this object wrote
    // is read as written.
    const bool held = row.clamped || !m_written.contains(key);
    // Boolean, colour, list and text rows have no range, so they are returned as converted.
    switch (row.storageType()) {
    case QMetaType::Bool:
        return boolValue(key, fallback.toBool());
    case QMetaType::Int: {
        const int value = intValue(key, fallback.toInt());
        return held ? this->held(row, value) : value;
    }
    case QMetaType::Double: {
        const double value = doubleValue(key, fallback.toDouble());
        return held ? this->held(row, value) : value;
    }
    case QMetaType::QColor:
        return colorValue(key, fallback.value<QColor>());
    case QMetaType::QStringList:
        return stringListValue(key, fallback.toStringList());
    // Every other storage type is read as text.
    default:
        return stringValue(key, fallback.toString());
    }
}

void MSettings::write(const QString &key, const QVariant &value)
{
    Q_ASSERT(m_keyIndex.contains(key));
    const MSettingItem &row = m_table.at(m_keyIndex.value(key));
    QVariant stored = value;
    // Every clamped row has both bounds set. A colorListLength of 5000 is stored as 1000.
    if (row.clamped)
        stored = qBound(row.minimum, stored.toDouble(), row.maximum);
    // The value is converted to the row's type, so a bounded double such as 1000.0 is stored as
    // the int 1000.
    stored.convert(row.storageType());
    // Compared before setValue: afterwards the read would always match. The comparison is against
    // what the getter returned, so an out-of-range value replaced by its default counts as changed
    // when the new value differs from that default.
    const bool changed = read(key) != stored;
    setValue(key, stored);
    // From now on this object reads the key as written, without the range check of an unclamped
    // row.
    m_written.insert(key);
    if (!changed)
        return;
    // Relies on a property named exactly as the key and having a notify signal. The signal's
    // argument is built from the type of the stored value.
    const QMetaProperty property = metaObject()->property(metaObject()->indexOfProperty(key.toLatin1().constData()));
    property.notifySignal().invoke(this, Qt::DirectConnection, QGenericArgument(stored.typeName(), stored.constData()));
}

// ---------------------------------------------------------------- key migration

void MSettings::cleanup()
{
    // A separate store object, constructed with QSettings's default arguments, is used for the
    // rewrite.
    QSettings store;
    // Set at the end of the pass, so each store is normalised once.
    if (store.value(QStringLiteral("clean")).toBool())
        return;
    qCDebug(lcApp).noquote() << QStringLiteral("%1::%2").arg(QStringLiteral("msettings"), QStringLiteral("MSettings::cleanup"))
                       << "Cleaning settings values";

    QHash<QString, QVariant> normalised;
    const QStringList keys = store.allKeys();
    for (const QString &key : keys) {
        QStringList parts = key.split(QLatin1Char('/'), Qt::KeepEmptyParts);
        for (int i = 0; i < parts.size(); ++i) {
            QString &part = parts[i];
            if (part.isEmpty())
                continue;
            // Every group part gets a capital first letter and the last part a small one:
            // "view/ShowGrid" becomes "View/showGrid". Empty parts are kept as they are.
            part[0] = (i + 1 < parts.size()) ? part.at(0).toUpper() : part.at(0).toLower();
        }
        // Keys that differ only in those letters collapse into one, and the one met last in
        // allKeys wins.
        normalised.insert(parts.join(QLatin1Char('/')), store.value(key));
    }

    const QStringList groups = store.childGroups();
    for (const QString &group : groups)
        store.remove(group);
    // Everything is removed before the normalised keys are written back, so no key survives under
    // its old spelling.
    store.clear();
    for (auto it = normalised.constBegin(); it != normalised.constEnd(); ++it)
        store.setValue(it.key(), it.value());
    // Removed after the rewrite; this pass never writes it back.
    store.remove(QStringLiteral("DShader"));
    store.setValue(QStringLiteral("clean"), true);
    MSettingsFormat::sync(store);
    // This object is synced too, so that it picks up the keys rewritten through store.
    MSettingsFormat::sync(*this);
}

// ---------------------------------------------------------------- shortcuts

void MSettings::setDefaultShortcut(const QObject *action, const QKeySequence &shortcut)
{
    // One default per action; setting it again replaces the earlier one.
    m_defaultShortcuts.insert(action, shortcut);
}

QString MSettings::defaultShortcut(const QObject *action) const
{
    const auto it = m_defaultShortcuts.constFind(action);
    if (it == m_defaultShortcuts.constEnd())
        return QString();
    // An action with no default gives an empty text; the others give portable text such as
    // "Ctrl+S".
    return it.value().toString(QKeySequence::PortableText);
}

// ---------------------------------------------------------------- accessors

// Each property reads and writes through its row of the table.
#define M_SETTING(Type, Argument, name, setter)                                                                        \
    Type MSettings::name() const { return read(QStringLiteral(#name)).value<Type>(); }                               \
    void MSettings::setter(Argument value) { write(QStringLiteral(#name), QVariant::fromValue<Type>(value)); }

// The getter's name is turned into the key string, so it must match both a row of the table and a
// property; read asserts the first, write relies on the second.
M_SETTING(bool, bool, saveLayout, set_saveLayout)
M_SETTING(QString, const QString &, userLangId, set_userLangId)
M_SETTING(bool, bool, translateCompositionModes, set_translateCompositionModes)
M_SETTING(bool, bool, showInstructions, set_showInstructions)
M_SETTING(int, int, textDuration, set_textDuration)
M_SETTING(QString, const QString &, openGlSdkUrl, set_openGlSdkUrl)
M_SETTING(int, int, colorListLength, set_colorListLength)
M_SETTING(int, int, swatchSize, set_swatchSize)
M_SETTING(int, int, pointSize, set_pointSize)
M_SETTING(int, int, defaultWidth, set_defaultWidth)
M_SETTING(int, int, defaultHeight, set_defaultHeight)
M_SETTING(int, int, paperType, set_paperType)
M_SETTING(QColor, const QColor &, paperColor, set_paperColor)
M_SETTING(QString, const QString &, paperName, set_paperName)
M_SETTING(bool, bool, showEmptyPaper, set_showEmptyPaper)
M_SETTING(int, int, resolutionUnit, set_resolutionUnit)
M_SETTING(int, int, undoLimit, set_undoLimit)
M_SETTING(double, double, undoMemoryMax, set_undoMemoryMax)
M_SETTING(bool, bool, autoExtent, set_autoExtent)
M_SETTING(int, int, paintMargin, set_paintMargin)
M_SETTING(QColor, const QColor &, widgetBackgroundColor, set_widgetBackgroundColor)
M_SETTING(int, int, gridSize, setGridSize)
M_SETTING(bool, bool, showGrid, setShowGrid)
M_SETTING(QColor, const QColor &, gridColor, setGridColor)
M_SETTING(bool, bool, alignToGrid, set_alignToGrid)
M_SETTING(int, int, alignToGridSize, set_alignToGridSize)
M_SETTING(bool, bool, smoothPixels, set_smoothPixels)
// The view compares the zoom with it in single precision.
double MSettings::smoothMaxScale() const
{
    // Rounded through float, so the value matches the view's own: a stored 0.1 reads as
    // 0.100000001490116...
    return double(float(read(QStringLiteral("smoothMaxScale")).toDouble()));
}

void MSettings::set_smoothMaxScale(double value)
{
    // Stored at double precision; only the getter rounds.
    write(QStringLiteral("smoothMaxScale"), value);
}

M_SETTING(bool, bool, showThumbnails, set_showThumbnails)
M_SETTING(bool, bool, showThumbnailsNamesOnly, set_showThumbnailsNamesOnly)
M_SETTING(int, int, thumbnailSize, set_thumbnailSize)
M_SETTING(double, double, thumbnailOpacity, set_thumbnailOpacity)
M_SETTING(QColor, const QColor &, thumbnailColor, set_thumbnailColor)
M_SETTING(QColor, const QColor &, thumbnailSelectionColor, set_thumbnailSelectionColor)
M_SETTING(int, int, thumbnailPosition, set_thumbnailPosition)
M_SETTING(bool, bool, showTiling, set_showTiling)
M_SETTING(int, int, editorTabSize, set_editorTabSize)
M_SETTING(QString, const QString &, editorFontName, set_editorFontName)
M_SETTING(int, int, editorFontSize, set_editorFontSize)
M_SETTING(bool, bool, editorSmartTab, set_editorSmartTab)
M_SETTING(QColor, const QColor &, tableSelectionColor, set_tableSelectionColor)
M_SETTING(QColor, const QColor &, textSelectionColor, set_textSelectionColor)
M_SETTING(QString, const QString &, userMail, set_userMail)
M_SETTING(QString, const QString &, serverUrl, set_serverUrl)
M_SETTING(QString, const QString &, lastFilesDir, set_lastFilesDir)
M_SETTING(bool, bool, openGL, set_openGL)
M_SETTING(QStringList, const QStringList &, recentFiles, set_recentFiles)
M_SETTING(QString, const QString &, startupFile, set_startupFile)
M_SETTING(QString, const QString &, lastFile, set_lastFile)
M_SETTING(int, int, undoType, set_undoType)
M_SETTING(double, double, undoMemorySize, set_undoMemorySize)
M_SETTING(bool, bool, drawTiles, set_drawTiles)
M_SETTING(int, int, gradientPanelIndex, set_gradientPanelIndex)
M_SETTING(bool, bool, firstUse, set_firstUse)
M_SETTING(int, int, paletteIndex, set_paletteIndex)
M_SETTING(bool, bool, autoHidePanels, set_autoHidePanels)
M_SETTING(bool, bool, generateMipmaps, set_generateMipmaps)

#undef M_SETTING
