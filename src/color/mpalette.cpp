/*
 * Keeps a named palette as two parallel lists, colours and their names, which every method here
 * changes together, plus a column count, a file path and a system flag. Palettes are stored as
 * indented JSON files named after the palette in the user swatches folder; save, saveAs and rename
 * check the name and refuse to write over another palette's file. Readers fill the lists from that
 * JSON or import binary swatch files, whose big-endian sections are read with bounds checks.
 * Loading takes the palette's name and path from the file name first and rejects files over a size
 * limit before reading them.
 */
#include "mpalette.h"

#include "mfolders.h"
#include "mlogger.h"
#include "mregularfile.h"
#include "mutility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtEndian>

MPalette::MPalette(QObject *parent)
    : QObject(parent)
{
}

void MPalette::clear()
{
    m_isSystem = false;
    m_colors.clear();
    m_names.clear();
    // The column count goes back to 8 without a columnsChanged signal, and the system flag without
    // isSystemChanged.
    m_columns = 8;
    m_name.clear();
}

QString MPalette::hexText(const QColor &color)
{
    // Lower-case #rrggbb, the default name of a colour and the form written to palette files.
    return color.name(QColor::HexRgb).toLower();
}

void MPalette::appendUnique(const QColor &color, const QString &name)
{
    // A colour already present moves to the end and keeps its old name, dropping the name passed
    // in: appending red to [red, blue] gives [blue, red].
    const int index = indexOf(color);
    if (index >= 0) {
        m_colors.append(m_colors.takeAt(index));
        m_names.append(m_names.takeAt(index));
        return;
    }
    m_colors.append(color);
    m_names.append(name);
}

void MPalette::appendColor(const QColor &color)
{
    appendUnique(color, hexText(color));
}

void MPalette::appendColor(const QColor &color, const QString &name)
{
    appendUnique(color, name);
}

void MPalette::appendColors(const QList<QColor> &colors)
{
    // appendColor searches the whole palette for each colour. Plain RGB
    // colours are equal exactly when their 16-bit channels are, so a batch
    // of them that repeats nothing goes in at once; anything else one by one.
    QSet<quint64> taken;
    // Only existing RGB colours go into the set; a batch colour already there, repeated within the
    // batch or not RGB sends the whole batch down the slow path.
    for (const QColor &color : qAsConst(m_colors)) {
        if (color.spec() == QColor::Rgb)
            taken.insert(quint64(color.rgba64()));
    }
    bool plain = true;
    for (const QColor &color : colors) {
        if (color.spec() != QColor::Rgb || taken.contains(quint64(color.rgba64()))) {
            plain = false;
            break;
        }
        taken.insert(quint64(color.rgba64()));
    }
    if (!plain) {
        for (const QColor &color : colors)
            appendColor(color);
        return;
    }
    // The fast path names every colour by its hex text, as appendColor would.
    m_colors.reserve(m_colors.size() + colors.size());
    for (const QColor &color : colors) {
        m_colors.append(color);
        m_names.append(hexText(color));
    }
}

void MPalette::prependColor(const QColor &color)
{
    // Like appendUnique but at the front, and a new colour is named by its hex text.
    const int index = indexOf(color);
    if (index >= 0) {
        m_colors.prepend(m_colors.takeAt(index));
        m_names.prepend(m_names.takeAt(index));
        return;
    }
    m_colors.prepend(color);
    m_names.prepend(hexText(color));
}

void MPalette::removeColor(int position)
{
    if (position < 0 || position >= m_colors.size())
        return;
    m_colors.removeAt(position);
    m_names.removeAt(position);
}

bool MPalette::moveColor(int from, int to)
{
    // Returns false, changing nothing, for a move onto itself or any position out of range.
    if (from == to || from < 0 || to < 0 || from >= m_colors.size() || to >= m_colors.size())
        return false;
    m_colors.move(from, to);
    m_names.move(from, to);
    return true;
}

QColor MPalette::colorAt(int position) const
{
    // QList::value gives a default QColor, which is invalid, for a position out of range.
    return m_colors.value(position);
}

int MPalette::indexOf(const QColor &color) const
{
    return m_colors.indexOf(color);
}

QString MPalette::nameAt(int position) const
{
    return m_names.value(position);
}

void MPalette::setNameAt(int position, const QString &name)
{
    if (position >= 0 && position < m_names.size())
        m_names[position] = name;
}

void MPalette::assign(const MPalette *other)
{
    // Copies colours, names and columns but not the name, path or system flag; null or self does
    // nothing.
    if (!other || other == this)
        return;
    m_colors = other->m_colors;
    m_names = other->m_names;
    setColumns(other->m_columns);
}

bool MPalette::isValidName(const QString &name)
{
    // A name must be non-empty after trimming, short enough as a file name and free of path,
    // wildcard and control characters; the dot is refused too.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (isNameTooLong(trimmed))
        return false;
    static const QString forbidden = QStringLiteral("./\\:*?\"<>|");
    for (const QChar c : trimmed) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool MPalette::isNameTooLong(const QString &name)
{
    // Counts the UTF-8 bytes of the whole file name, extension included, so non-ASCII names reach
    // the limit in fewer characters.
    const QString fileName = name.trimmed() + QLatin1Char('.') + QLatin1String(extension);
    return fileName.toUtf8().size() > MaximumFileNameBytes;
}

QString MPalette::id() const
{
    // With a file, the id is its file name with extension; otherwise it is the palette's name.
    return m_filePath.isEmpty() ? m_name : QFileInfo(m_filePath).fileName();
}

QString MPalette::filePathOf(const QString &name)
{
    return MFolders::swatchesDirectory(MFolders::UserPath) + name.trimmed() + QLatin1Char('.')
           + QLatin1String(extension);
}

static bool samePath(const QString &a, const QString &b)
{
    // An empty first path never matches, so a palette without a file owns no path.
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

static bool isPaletteFile(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String(MPalette::extension), Qt::CaseInsensitive) == 0;
}

bool MPalette::writeTo(const QString &path)
{
    // Never through a link in the swatches folder to a file elsewhere.
    if (!MUtility::writeFile(paletteData(), path))
        return false;
    m_filePath = path;
    return true;
}

QString MPalette::refusalOf(const QString &name) const
{
    if (!isValidName(name))
        return tr("The name %1 cannot be a palette file's name.").arg(name);
    const QString path = filePathOf(name);
    // The target file may exist only when it is this palette's own file; any other file there is
    // refused with a message naming both.
    if (QFileInfo::exists(path) && !samePath(path, m_filePath))
        return tr("The palette file %1 belongs to another palette: \"%2\" is not saved over it.")
            .arg(QDir::toNativeSeparators(path), m_name);
    return QString();
}

QString MPalette::saveRefusal() const
{
    // A palette already in a palette file saves in place without a name check; any other is
    // checked by its name.
    return isPaletteFile(m_filePath) ? QString() : refusalOf(m_name);
}

bool MPalette::save()
{
    if (isPaletteFile(m_filePath))
        return writeTo(m_filePath);
    // A new palette, or one imported from a swatch file, which is never
    // written over: it gets a palette file of its own when its name has none.
    return saveAs(m_name);
}

bool MPalette::saveAs(const QString &name)
{
    if (!refusalOf(name).isEmpty())
        return false;
    return writeTo(filePathOf(name));
}

bool MPalette::rename(const QString &name)
{
    if (m_isSystem || !isValidName(name))
        return false;
    const QString oldPath = m_filePath;
    const QString path = filePathOf(name);
    // A name that maps to the current file only renames in memory; otherwise the new file is
    // written before the old palette file is removed, and a swatch file it came from is kept.
    if (!samePath(path, oldPath)) {
        if (QFileInfo::exists(path) || !writeTo(path))
            return false;
        if (isPaletteFile(oldPath))
            QFile::remove(oldPath);
    }
    setName(name.trimmed());
    return true;
}

bool MPalette::removeFile()
{
    if (m_isSystem || m_filePath.isEmpty())
        return true;
    // A file already gone still clears the path; a failed removal keeps the path and returns
    // false.
    if (QFileInfo::exists(m_filePath) && !QFile::remove(m_filePath))
        return false;
    m_filePath.clear();
    return true;
}

void MPalette::takeFileName(const QString &path)
{
    const QString before = m_name;
    // clear empties the colours, so a file that then fails to read leaves an empty palette
    // carrying the file's name.
    clear();
    // The name is the file name up to its first dot: warm.tones.txt gives warm.
    m_name = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
    m_filePath = path;
    if (m_name != before)
        emit nameChanged(m_name);
}

QByteArray MPalette::paletteData() const
{
    QJsonArray colors;
    for (int i = 0; i < m_colors.size(); ++i) {
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), m_names.at(i));
        entry.insert(QStringLiteral("value"), hexText(m_colors.at(i)));
        colors.append(entry);
    }
    QJsonObject root;
    // An object with columns and a colors array of entries holding name and value.
    root.insert(QStringLiteral("columns"), m_columns);
    root.insert(QStringLiteral("colors"), colors);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

static QString tooLarge(qint64 bytes)
{
    return MPalette::tr("The palette file has %1 bytes, more than the %2 a palette takes.")
        .arg(bytes)
        .arg(MPalette::MaximumFileBytes);
}

bool MPalette::readPaletteData(const QByteArray &data, QString *error)
{
    // Any failure leaves the palette empty with 0 columns.
    auto fail = [this, error](const QString &why) {
        m_colors.clear();
        m_names.clear();
        setColumns(0);
        if (error)
            *error = why;
        return false;
    };
    m_colors.clear();
    m_names.clear();
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject())
        return fail(tr("The palette file is not a palette document."));
    const QJsonObject root = document.object();
    const QJsonValue columns = root.value(QStringLiteral("columns"));
    // A missing or non-numeric columns value sets 0 columns.
    setColumns(columns.isDouble() ? columns.toInt() : 0);
    // A missing or non-array colors value reads as no colours, which still succeeds.
    const QJsonArray colors = root.value(QStringLiteral("colors")).toArray();
    // The count is checked before any entry is read.
    if (colors.size() > MaximumColors)
        return fail(tr("The palette file holds %1 colors, more than the %2 a palette can have.")
                        .arg(colors.size())
                        .arg(MaximumColors));
    for (const QJsonValue &value : colors) {
        const QJsonObject entry = value.toObject();
        const QJsonValue name = entry.value(QStringLiteral("name"));
        const QJsonValue text = entry.value(QStringLiteral("value"));
        // Entries without string fields become black, named Black; a non-object entry gets both
        // defaults.
        m_names.append(name.isString() ? name.toString() : QStringLiteral("Black"));
        m_colors.append(QColor(text.isString() ? text.toString() : QStringLiteral("#000000")));
    }
    return true;
}

bool MPalette::readPaletteFile(const QString &path, QString *error)
{
    MRegularFile file(path);
    QString why;
    if (!file.openForReading()) {
        why = file.errorString();
    } else {
        // The name and path are taken even when the read below fails.
        takeFileName(path);
        // The size first: parsing a huge file would cost many times its bytes.
        if (file.size() > MaximumFileBytes)
            why = tooLarge(file.size());
        else if (readPaletteData(file.readAll(), &why))
            return true;
    }
    // Failures go to the system log, and to error when one is passed.
    MLogger::systemError(tr("Palette %1 not read: %2").arg(path, why));
    if (error)
        *error = why;
    return false;
}

namespace {
// Big-endian reads that never pass the end of the data.
class SwatchReader
{
public:
    explicit SwatchReader(const QByteArray &data) : m_data(data) {}

    qint64 remaining() const { return m_data.size() - m_position; }

    bool read16(quint16 &value)
    {
        if (remaining() < 2)
            return false;
        // Each read checks the bounds first, then decodes the next bytes as big-endian.
        value = qFromBigEndian<quint16>(m_data.constData() + m_position);
        m_position += 2;
        return true;
    }

    bool peek16(quint16 &value) const
    {
        if (remaining() < 2)
            return false;
        value = qFromBigEndian<quint16>(m_data.constData() + m_position);
        return true;
    }

    bool read32(quint32 &value)
    {
        if (remaining() < 4)
            return false;
        value = qFromBigEndian<quint32>(m_data.constData() + m_position);
        m_position += 4;
        return true;
    }

private:
    // A reference: the data must outlive the reader, as it does in importSwatchData.
    const QByteArray &m_data;
    qint64 m_position = 0;
};
} // namespace

namespace {
// One section of a swatch file: its colours, and their names where the
// section (version 2) carries them. The error is empty when it was read.
struct SwatchSection
{
    QList<QColor> colors;
    QStringList names;
    QString error;
};

QColor swatchColor(quint16 space, quint16 w, quint16 x, quint16 y, quint16 z)
{
    const double full = 65535.0;
    switch (space) {
    // All channels arrive as 0 to 65535; CMYK is stored inverted, so w = 65535 means no cyan.
    case 0: return QColor::fromRgbF(w / full, x / full, y / full);
    case 1: return QColor::fromHsvF(w / full, x / full, y / full).toRgb();
    case 2: return QColor::fromCmykF((full - w) / full, (full - x) / full, (full - y) / full, (full - z) / full).toRgb();
    case 8: {
        // Grey as ink: 0 is white and 10000 black.
        const double ink = qBound(0.0, w / 10000.0, 1.0);
        return QColor::fromRgbF(1.0 - ink, 1.0 - ink, 1.0 - ink);
    }
    // Any other colour space gives an invalid colour, which readSwatchSection skips.
    default: return QColor();
    }
}

SwatchSection readSwatchSection(SwatchReader &in)
{
    SwatchSection section;
    quint16 version = 0;
    quint16 count = 0;
    if (!in.read16(version) || !in.read16(count)) {
        section.error = MPalette::tr("The swatch file has no header.");
        return section;
    }
    // Only version 2 carries names; every other version is read unnamed.
    const bool named = version == 2;
    // A record is five 16-bit words, and a named one carries at least its
    // name length: a count the remaining bytes cannot hold is a lie.
    const qint64 recordSize = named ? 14 : 10;
    // For example 3 unnamed colours need 30 bytes; the check also keeps a large count from driving
    // a long loop over a short file.
    if (qint64(count) * recordSize > in.remaining()) {
        section.error = MPalette::tr("The swatch file announces %1 colors but is too short to hold them.").arg(count);
        return section;
    }
    for (int i = 0; i < count; ++i) {
        quint16 space = 0, w = 0, x = 0, y = 0, z = 0;
        if (!in.read16(space) || !in.read16(w) || !in.read16(x) || !in.read16(y) || !in.read16(z)) {
            section.error = MPalette::tr("The swatch file is cut short in color %1.").arg(i + 1);
            return section;
        }
        QString name;
        if (named) {
            quint32 length = 0;
            // length counts 16-bit units, so twice it must fit in what is left.
            if (!in.read32(length) || qint64(length) * 2 > in.remaining()) {
                section.error = MPalette::tr("The name of color %1 runs past the end of the swatch file.").arg(i + 1);
                return section;
            }
            for (quint32 k = 0; k < length; ++k) {
                quint16 unit = 0;
                // The length check above guarantees these reads have their bytes; zero units are
                // dropped.
                in.read16(unit);
                if (unit != 0)
                    name.append(QChar(unit));
            }
        }
        const QColor color = swatchColor(space, w, x, y, z);
        // A skipped colour has still consumed its record and its name.
        if (!color.isValid())
            continue;
        section.colors.append(color.toRgb());
        // An empty or missing name falls back to the colour's hex text.
        section.names.append(name.isEmpty() ? MPalette::hexText(color) : name);
    }
    return section;
}
} // namespace

bool MPalette::importSwatchData(const QByteArray &data, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    m_colors.clear();
    m_names.clear();
    if (data.size() > MaximumFileBytes)
        return fail(tooLarge(data.size()));
    SwatchReader in(data);
    SwatchSection section = readSwatchSection(in);
    if (!section.error.isEmpty())
        return fail(section.error);
    // The other programs write the swatches twice: without names, then with
    // them in a version 2 section. The named one is the whole file's when
    // it reads.
    quint16 next = 0;
    // peek16 leaves the position alone, so readSwatchSection sees the version word again.
    if (in.peek16(next) && next == 2) {
        SwatchSection named = readSwatchSection(in);
        // A named section that fails or holds nothing leaves the unnamed one in place.
        if (named.error.isEmpty() && !named.colors.isEmpty())
            section = named;
    }
    m_colors = section.colors;
    m_names = section.names;
    // Colours in unknown spaces are skipped, so a file holding only those fails here.
    if (m_colors.isEmpty())
        return fail(tr("The swatch file holds no RGB, HSB, CMYK or grey color."));
    return true;
}

bool MPalette::importSwatchFile(const QString &path, QString *error)
{
    MRegularFile file(path);
    QString why;
    if (!file.openForReading()) {
        why = file.errorString();
    } else {
        takeFileName(path);
        // Read whole at every start: the size is checked before anything is read.
        if (file.size() > MaximumFileBytes)
            why = tooLarge(file.size());
        else if (importSwatchData(file.readAtMost(MaximumFileBytes), &why))
            return true;
    }
    // Import failures go to the ordinary log, not to the system log that readPaletteFile uses.
    MLogger::log(tr("Palette %1 not imported: %2").arg(path, why));
    if (error)
        *error = why;
    return false;
}

void MPalette::setName(const QString &value)
{
    // Each setter emits only on a real change.
    if (m_name == value)
        return;
    m_name = value;
    emit nameChanged(value);
}

void MPalette::setIsSystem(bool value)
{
    if (m_isSystem == value)
        return;
    m_isSystem = value;
    emit isSystemChanged(value);
}

void MPalette::setColumns(int value)
{
    if (m_columns == value)
        return;
    m_columns = value;
    emit columnsChanged(value);
}
