/*
 * Implements a text format for QSettings, together with the care taken over the settings file
 * around it. toText and fromText turn the settings map into sectioned key=value text and back,
 * using percent-escaped keys, quoted and backslash-escaped values, comma lists and @-prefixed
 * typed values. read and write are the callbacks that install() registers and makes the default
 * format. write pushes the bytes through the file descriptor and fsyncs them before QSettings
 * swaps the file in, and reportFailure uses saveFailing to show only the first of a run of failed
 * saves. Before the framework reads the file, install() and sync() replace a link with a copy or
 * move a non-file aside, and install() also sets damaged files aside and removes leftover
 * temporary files, with the resulting notice waiting until takeSetAsideNotice hands it out.
 */
#include "msettingsformat.h"

#include "mlogger.h"
#include "mregularfile.h"
#include "msavefile.h"
#include "msetasidefiles.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QTextCodec>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// These upper-case digits serve the %XX and %UXXXX key escapes. The \x value escapes use
// QByteArray::number instead, which gives lower case, and both readers accept either case.
const char hexDigits[] = "0123456789ABCDEF";

// Set from the first failed save until the next one that works: only the
// first of a row of failures is shown.
std::atomic<bool> saveFailing{false};
// Every run of the writer, so that a sync can tell whether it ran at all.
std::atomic<quint64> writerRuns{0};

// ---------------------------------------------------------------- writing

void appendKey(const QString &key, QByteArray &result)
{
    // Keys keep only letters, digits, '_', '-' and '.' as they are; everything else is escaped, so
    // that '=', '[' or ';' in a key cannot end it early. '/' becomes a backslash, which
    // unescapedKey turns back into '/'. Worked: "a b" gives "a%20b", and a character above 0xFF
    // such as U+4E2D gives "%U4E2D".
    for (const QChar c : key) {
        uint ch = c.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            result += char(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += hexDigits[ch / 16];
            result += hexDigits[ch % 16];
        } else {
            result += "%U";
            char code[4];
            // Fills the four hex digits from the last one backwards, shifting four bits each step.
            // A QChar holds 16 bits, so four digits always suffice.
            for (int i = 3; i >= 0; --i) {
                code[i] = hexDigits[ch % 16];
                ch >>= 4;
            }
            result.append(code, 4);
        }
    }
}

void appendString(const QString &text, QByteArray &result)
{
    // Set when the text holds ';', which nextLine takes as the end of a line outside quotes, ',',
    // which unescapedValue takes as a list separator, or '='. Any of them makes the whole value
    // quoted.
    bool needsQuotes = false;
    // After a numeric escape a following hex digit would join it.
    bool escapeNextIfDigit = false;
    const int start = result.size();
    for (const QChar c : text) {
        const uint ch = c.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // unescapedValue keeps taking hex digits after \x, and octal digits after \0, so a digit
        // right after such an escape is escaped too. continue leaves the flag set, so a run of
        // digits is escaped one by one. Worked: U+0001 followed by '5' gives "\x1\x35", which
        // reads back as two characters rather than as U+0015.
        if (escapeNextIfDigit
            && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a': result += "\\a"; break;
        case '\b': result += "\\b"; break;
        case '\f': result += "\\f"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        case '\v': result += "\\v"; break;
        case '"':
        case '\\':
            result += '\\';
            result += char(ch);
            break;
        default:
            // Control characters and everything from 0x7F up become \x escapes, so the written
            // bytes are plain ASCII whatever the text holds; é, for example, becomes \xe9.
            if (ch <= 0x1F || ch >= 0x7F) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                result += char(ch);
            }
        }
    }
    // Quotes also protect a leading or trailing space, which unescapedValue would otherwise drop.
    // They go around only the part this call wrote, counted from start, so earlier list items stay
    // outside them; an empty text gets no quotes.
    if (needsQuotes || (start < result.size() && (result.at(start) == ' ' || result.at(result.size() - 1) == ' '))) {
        result.insert(start, '"');
        result += '"';
    }
}

// Gives each QVariant a text form that stringToVariant maps back. Strings, numbers, bools and key
// sequences become their plain text, a few geometry types become @Name(...), and everything else
// becomes @Variant holding its QDataStream bytes.
QString variantToString(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QStringLiteral("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence: {
        QString text = value.toString();
        // Text containing a NUL is wrapped in @String(...), which the reader strips back to the
        // inner text.
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + QLatin1Char(')');
        // Plain text starting with '@' gets a second '@', so the reader does not take it for a
        // type marker and strips only one: "@home" is stored as "@@home".
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    // The stream version is pinned to Qt_4_0, the version stringToVariant reads @Variant with. The
    // bytes go in as Latin-1 characters, and appendString escapes the unprintable ones.
    default: {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_4_0);
            stream << value;
        }
        return QStringLiteral("@Variant(") + QLatin1String(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    }
}

void appendValue(const QVariant &value, QByteArray &result)
{
    // A one-element QVariantList is not written as a list, because without a comma the reader
    // would see a single value. It falls instead to variantToString, whose default case keeps it
    // whole as @Variant, while lists of any other length become comma-separated items.
    const bool list = value.userType() == QMetaType::QStringList
                      || (value.userType() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        appendString(variantToString(value), result);
        return;
    }
    const QVariantList items = value.toList();
    // An empty list reads back as an invalid value, whose list is empty.
    if (items.isEmpty())
        result += "@Invalid()";
    // Worked: {"a", "b c"} gives "a, b c"; unescapedValue skips the space after each comma again
    // when reading.
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            result += ", ";
        appendString(variantToString(items.at(i)), result);
    }
}

// ---------------------------------------------------------------- reading

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// The next line from pos: its start and length, and where its first '=' out
// of quotes stands (-1 without one). Comment lines (';') are skipped; a
// backslash before a line end joins the next line, and so does a line end
// within quotes.
bool nextLine(const QByteArray &data, int &pos, int &lineStart, int &lineLength, int &equals)
{
    // pos is where the next call starts. The loop walks the bytes while tracking quotes, so that
    // '=', ';' and line ends inside quotes do not count.
    const int size = data.size();
    bool inQuotes = false;
    equals = -1;
    lineStart = pos;
    while (lineStart < size && isSpace(data.at(lineStart)))
        ++lineStart;
    int i = lineStart;
    while (i < size) {
        const char ch = data.at(i++);
        if (ch == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            // A backslash takes the next byte with it, so an escaped quote does not toggle
            // inQuotes and an escaped line end does not end the line. For a CR LF or LF CR pair,
            // both bytes are taken.
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            // A ';' first on the line makes the line a comment, which is skipped together with the
            // blanks after it. Met later outside quotes, ';' ends the line: "a=1;note" yields
            // "a=1", and the next call starts at ';' and skips "note" as a comment.
            if (i == lineStart + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    // Returns false once only blanks and comments are left, which ends fromText's loop.
    pos = i;
    lineLength = i - lineStart;
    return lineLength > 0;
}

// Undoes appendKey: a backslash becomes '/', and %XX or %UXXXX becomes its character. A '%'
// without enough valid hex digits after it, or standing as the last byte, is kept as it is, so
// "50%" reads back unchanged.
QString unescapedKey(const QByteArray &data, int from, int to)
{
    QString result;
    int i = from;
    while (i < to) {
        const uchar ch = uchar(data.at(i));
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(char(ch));
            ++i;
            continue;
        }
        int digits = 2;
        int first = i + 1;
        if (data.at(first) == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // The check first + digits <= to keeps the digits inside this key; when they would run
        // past it, ok stays false and the '%' is taken literally.
        const int code = first + digits <= to ? data.mid(first, digits).toInt(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// limit is the length text had when the last escape, or the last skip of leading blanks, ended, so
// only blanks copied after that point are chopped and an escaped \t at the end stays. Worked: "ab
// " is chopped to "ab".
void chopTrailingSpaces(QString &text, int limit)
{
    int n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A value: quotes, escapes, and commas out of quotes that make it a list.
bool unescapedValue(const QByteArray &data, int from, int to, QString &text, QStringList &list)
{
    // Single-letter escapes with their characters. The \x, octal and line-end escapes are handled
    // after this table has been searched.
    static const char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                    {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    int i = from;
    // True at the start and after each list comma or closing quote. Blanks there are skipped, and
    // chopLimit is reset so that chopping stops at what came before.
    bool skipSpaces = true;
    int chopLimit = 0;
    while (i < to) {
        if (skipSpaces) {
            while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
                ++i;
            skipSpaces = false;
            chopLimit = text.size();
            continue;
        }
        const char ch = data.at(i);
        if (ch == '\\') {
            ++i;
            if (i >= to)
                break;
            const char code = data.at(i++);
            bool simple = false;
            for (const auto &pair : codes) {
                if (code == pair[0]) {
                    text += QLatin1Char(pair[1]);
                    simple = true;
                    break;
                }
            }
            if (simple) {
                chopLimit = text.size();
                continue;
            }
            // \x takes hex digits up to the first non-digit, and an octal escape takes digits 0-7,
            // with no length limit; the value is cut to 16 bits. Worked: "\x1\x35" gives U+0001
            // then '5', because each escape stops at the next backslash.
            if (code == 'x' || (code >= '0' && code <= '7')) {
                const int base = code == 'x' ? 16 : 8;
                uint value = code == 'x' ? 0 : uint(code - '0');
                bool any = code != 'x';
                while (i < to) {
                    const int digit = hexValue(data.at(i));
                    if (digit < 0 || digit >= base)
                        break;
                    value = value * base + uint(digit);
                    any = true;
                    ++i;
                }
                // A bare \x with no digit after it adds nothing.
                if (any)
                    text += QChar(ushort(value));
            } else if (code == '\n' || code == '\r') {
                // A backslash before a line end continues the value on the next line and adds
                // nothing. A following CR or LF that differs from the first one is swallowed as
                // its pair.
                if (i < to && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != code)
                    ++i;
            }
            chopLimit = text.size();
        } else if (ch == '"') {
            // quoted stays set until the next comma, so the trailing blanks of this item are not
            // chopped.
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces = true;
        } else if (ch == ',' && !inQuotes) {
            // A comma outside quotes closes an item: the list is emptied on the first comma, and
            // each item is then appended. Worked: "a, b," gives ["a", "b", ""].
            if (!quoted)
                chopTrailingSpaces(text, chopLimit);
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipSpaces = true;
        } else {
            // Copies a run of plain bytes in one go, up to the next backslash, quote or comma. The
            // bytes are taken as Latin-1, which matches the ASCII the writer emits.
            int j = i + 1;
            while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
                ++j;
            text += QLatin1String(data.constData() + i, j - i);
            i = j;
        }
    }
    if (!quoted)
        chopTrailingSpaces(text, chopLimit);
    if (isList)
        list.append(text);
    return isList;
}

// open is the index of '(' in a text already known to end with ')': "@Size(3 4)" with open 5 gives
// "3 4", which splits into ["3", "4"].
QStringList splitArguments(const QString &text, int open)
{
    return text.mid(open + 1, text.size() - open - 2).split(QLatin1Char(' '));
}

// Reverses variantToString. Text without '@' stays a QString, so numbers and bools come back as
// strings and are converted by whoever reads them. An unknown @ form, or one with the wrong
// argument count, also comes back as plain text.
QVariant stringToVariant(const QString &text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return text.mid(11, text.size() - 12).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return text.mid(8, text.size() - 9);
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (text.startsWith(QLatin1String("@Variant(")) || dateTime) {
            QByteArray bytes = text.mid(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant result;
            stream >> result;
            return result;
        }
        // Each geometry form needs its exact argument count. The arguments go through toInt, so a
        // word that is not a number becomes 0.
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList args = splitArguments(text, 5);
            if (args.size() == 4)
                return QRect(args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList args = splitArguments(text, 5);
            if (args.size() == 2)
                return QSize(args[0].toInt(), args[1].toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList args = splitArguments(text, 6);
            if (args.size() == 2)
                return QPoint(args[0].toInt(), args[1].toInt());
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    // "@@home" gives "@home", undoing the doubling done in variantToString.
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    return text;
}

} // namespace

// ---------------------------------------------------------------- the format

QByteArray MSettingsFormat::toText(const QSettings::SettingsMap &map)
{
    // Keys are "section/key"; keys without a section go to [General].
    QMap<QString, QVector<QSettings::SettingsMap::const_iterator>> sections;
    // QSettings::SettingsMap is a QMap, so keys arrive sorted. Grouping by the part before the
    // first slash keeps that order within each section, and the keyless group, under the empty
    // name, sorts first.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        sections[slash < 0 ? QString() : it.key().left(slash)].append(it);
    }
    QByteArray text;
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        if (section != sections.constBegin())
            text += '\n';
        QByteArray name;
        appendKey(section.key(), name);
        // The keyless group is written as [General]. A real section whose escaped name is any case
        // of "general" gets a '%' in front, which fromText strips, so the two never merge.
        if (name.isEmpty())
            name = "General";
        else if (qstricmp(name.constData(), "general") == 0)
            name.prepend('%');
        text += '[' + name + "]\n";
        // skip drops the section name and its slash, so "view/grid" is written as grid under
        // [view]. Any further slash stays in the key, where appendKey writes it as a backslash:
        // "a/b/c" gives b\c under [a].
        const int skip = section.key().isEmpty() ? 0 : section.key().size() + 1;
        for (const auto &it : section.value()) {
            appendKey(it.key().mid(skip), text);
            text += '=';
            appendValue(it.value(), text);
            text += '\n';
        }
    }
    return text;
}

QSettings::SettingsMap MSettingsFormat::fromText(const QByteArray &text)
{
    QSettings::SettingsMap map;
    // Reading starts past these three leading bytes when the text begins with them.
    const int bom = text.startsWith("\xef\xbb\xbf") ? 3 : 0;
    int pos = bom;
    int lineStart = 0;
    int lineLength = 0;
    int equals = -1;
    QString section;
    while (nextLine(text, pos, lineStart, lineLength, equals)) {
        // A section header; when the line has no ']', the name runs to the end of the line. Every
        // later key gets this section and a slash in front.
        if (text.at(lineStart) == '[') {
            int close = text.indexOf(']', lineStart);
            if (close < 0 || close >= lineStart + lineLength)
                close = lineStart + lineLength;
            const QByteArray name = text.mid(lineStart + 1, close - lineStart - 1).trimmed();
            // The reverse of toText's naming: [General] in any case means no section, [%general]
            // means a real section named general, and other names are unescaped like keys.
            if (qstricmp(name.constData(), "general") == 0)
                section.clear();
            else if (qstricmp(name.constData(), "%general") == 0)
                section = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                section = unescapedKey(name, 0, name.size()) + QLatin1Char('/');
            continue;
        }
        // A line with no '=' outside quotes is neither a header nor an entry, so it is skipped.
        if (equals < 0)
            continue;
        int keyEnd = equals;
        // Blanks before '=' are not part of the key: "grid = 8" stores the key "grid".
        while (keyEnd > lineStart && (text.at(keyEnd - 1) == ' ' || text.at(keyEnd - 1) == '\t'))
            --keyEnd;
        const QString key = section + unescapedKey(text, lineStart, keyEnd);
        QString value;
        QStringList list;
        if (unescapedValue(text, equals + 1, lineStart + lineLength, value, list)) {
            QVariantList items;
            for (const QString &item : qAsConst(list))
                items.append(stringToVariant(item));
            map.insert(key, items);
        } else {
            map.insert(key, stringToVariant(value));
        }
    }
    return map;
}

bool MSettingsFormat::read(QIODevice &device, QSettings::SettingsMap &map)
{
    // Always succeeds: text that does not parse yields fewer entries, or none, rather than a read
    // failure.
    map = fromText(device.readAll());
    return true;
}

bool MSettingsFormat::write(QIODevice &device, const QSettings::SettingsMap &map)
{
    // Counted before anything can fail, so sync sees that the writer ran even when the writer
    // reported a failure.
    ++writerRuns;
    const QByteArray text = toText(map);
    auto *file = qobject_cast<QFileDevice *>(&device);
    // -1 for a device that is not a file or has no descriptor. Such a device is written through
    // QIODevice and is not synced.
    const int fd = file ? file->handle() : -1;
    QString reason;
    // The framework's writer renames its file over what a link names: a
    // link put in the settings' place since they were read keeps it.
    if (file && QFileInfo(file->fileName()).isSymLink()) {
        reason = QStringLiteral("It is a link to %1, which is never written.")
                     .arg(QFileInfo(file->fileName()).symLinkTarget());
    } else if (fd < 0) {
        if (device.write(text) != text.size())
            reason = device.errorString();
    } else {
        // The framework renames its file over the settings as soon as this
        // returns true, whether its buffered bytes reached the disk or not:
        // they are written and synced here, where a failure can still keep
        // the old file.
        qint64 done = 0;
        // Short writes are continued from where they stopped, and EINTR is retried; any other
        // error ends the loop with its reason.
        while (done < text.size() && reason.isEmpty()) {
            const ssize_t written = ::write(fd, text.constData() + done, size_t(text.size() - done));
            if (written >= 0)
                done += written;
            else if (errno != EINTR)
                reason = qt_error_string(errno);
        }
        if (reason.isEmpty() && ::fsync(fd) != 0)
            reason = qt_error_string(errno);
    }
    if (!reason.isEmpty()) {
        reportFailure(file ? file->fileName() : QString(), reason);
        return false;
    }
    // A save that works clears the flag, so the next failure is shown again.
    saveFailing = false;
    return true;
}

void MSettingsFormat::reportFailure(const QString &path, const QString &reason)
{
    // exchange sets the flag and reports whether it was clear before, so only the first failure of
    // a run counts as first. Every failure is still logged.
    const bool first = !saveFailing.exchange(true);
    MLogger::log(QStringLiteral("Cannot save the settings to %1: %2").arg(path, reason));
    // Saves follow strokes and every other change: a failure that repeats
    // is shown once, until a save works again.
    QCoreApplication *application = QCoreApplication::instance();
    // No notice is shown without a callback set through setFailureNotice, or without an
    // application object to queue it on.
    if (!first || !failureNotice() || !application)
        return;
    // Saves happen in the middle of anything, from any object's destructor:
    // the painter is told once the event loop runs again.
    const FailureNotice notice = failureNotice();
    // Queued to the application object, so the callback runs from its event loop after this save
    // has returned. The lambda holds its own copies of notice, path and reason.
    QMetaObject::invokeMethod(
        application,
        [notice, path, reason]() {
            notice(QCoreApplication::translate("MSettingsFormat", "Settings"),
                   QCoreApplication::translate("MSettingsFormat",
                                               "The settings could not be saved to %1. The file "
                                               "keeps its earlier settings; the changes are "
                                               "saved again with the next change.")
                       .arg(path),
                   reason);
        },
        Qt::QueuedConnection);
}

MSettingsFormat::FailureNotice &MSettingsFormat::failureNotice()
{
    // One callback for the whole process, empty until setFailureNotice sets it.
    static FailureNotice notice;
    return notice;
}

void MSettingsFormat::setFailureNotice(const FailureNotice &notice)
{
    failureNotice() = notice;
}

void MSettingsFormat::sync(QSettings &settings)
{
    // The status and the writer count are taken before the sync, so the checks after it can tell
    // what this sync did.
    const bool failedBefore = settings.status() != QSettings::NoError;
    const quint64 runs = writerRuns;
    // A link put in the settings' place is set aside before it is written.
    const QString linked = setAside(settings.fileName());
    if (!linked.isEmpty())
        MLogger::systemError(linked);
    settings.sync();
    // The writer reports its own failures; a status once set stays set.
    if (settings.status() == QSettings::NoError || writerRuns != runs)
        return;
    // The framework's lock holds a line or two: can the folder take that?
    const QString path = settings.fileName();
    // Made anew, never opened through a link left at its name.
    const QByteArray probe = QFile::encodeName(path + QStringLiteral(".probe"));
    ::unlink(probe.constData());
    // After the unlink above, O_EXCL together with O_NOFOLLOW refuses anything still at that name,
    // a link included. Mode 0600 keeps the probe to the user.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const QByteArray bytes(64, 'x');
    QString reason;
    if (fd < 0)
        reason = qt_error_string(errno);
    // A write that returns 0 is tried again. When the open failed, reason is already set and
    // nothing is written.
    for (qint64 done = 0; reason.isEmpty() && done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written > 0)
            done += written;
        else if (written < 0 && errno != EINTR)
            reason = qt_error_string(errno);
    }
    // The probe is closed and removed whether or not its bytes went in.
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
    }
    // A status from an earlier failure says nothing of this sync, which may
    // have had nothing to save; a folder that takes no file says it failed.
    if (failedBefore && reason.isEmpty())
        return;
    // The folder takes files, the settings file itself none.
    if (reason.isEmpty() && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        reason = QStringLiteral("the file cannot be written: %1").arg(qt_error_string(errno));
    // When the folder takes files and the settings file is writable, the lock file named here is
    // given as the reason.
    if (reason.isEmpty())
        reason = QStringLiteral("the lock file %1 could not be made").arg(path + QStringLiteral(".lock"));
    reportFailure(path, reason);
}

void MSettingsFormat::removeLeftovers(const QString &settingsPath)
{
    // Whoever saves the file holds its lock: without it nobody is writing.
    QLockFile lock(settingsPath + QStringLiteral(".lock"));
    // tryLock(0) returns at once. While another process holds the lock, its temporary file may
    // still be in use, so nothing is removed.
    if (!lock.tryLock(0))
        return;
    const QFileInfo info(settingsPath);
    QDir folder = info.absoluteDir();
    // The framework's temporary names: the file name, a dot and six letters
    // or digits (where the file system cannot make unnamed files).
    const QString prefix = info.fileName() + QLatin1Char('.');
    // The wildcard matches any six characters, and QDir::Hidden includes names that start with a
    // dot; the check below keeps only names whose six characters are ASCII letters and digits.
    // Worked: for app.conf, app.conf.a1B2c3 is removed, while app.conf.lock does not match.
    const QStringList names = folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString tail = name.mid(prefix.size());
        const bool temporary = std::all_of(tail.begin(), tail.end(), [](QChar c) {
            return c.unicode() < 128 && c.isLetterOrNumber();
        });
        if (temporary && folder.remove(name))
            MLogger::log(QStringLiteral("Removed %1, left by a settings save that did not end")
                             .arg(folder.filePath(name)));
    }
    lock.unlock();
}

namespace {
QString &setAsideNotice()
{
    // Filled by install() and emptied by takeSetAsideNotice.
    static QString notice;
    return notice;
}

// Settings are text: a picture or a document a link names is not.
bool isSettingsText(const QByteArray &bytes)
{
    // A NUL byte or any invalid UTF-8 sequence rules the bytes out; an empty file passes.
    if (bytes.contains('\0'))
        return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0;
}

// Settings files are small; anything larger is no settings file.
constexpr qint64 maxSettingsBytes = 16 * 1024 * 1024;
} // namespace

// Reads what the link names as a regular file, up to maxSettingsBytes. If that is settings text,
// MSaveFile writes a copy in the link's own place, so later saves go to a file of their own. On a
// refusal or a failed copy, the link is moved aside instead. Either way the result is a message,
// never an empty string.
QString MSettingsFormat::replaceLink(const QString &settingsPath)
{
    const QString named = QFileInfo(settingsPath).symLinkTarget();
    MRegularFile file(settingsPath);
    QString refusal;
    QByteArray bytes;
    if (!file.openForReading())
        refusal = file.errorString();
    else if ((bytes = file.readAtMost(maxSettingsBytes)).size() > maxSettingsBytes || !isSettingsText(bytes))
        refusal = QStringLiteral("It is a link to %1, which holds no settings.").arg(named);
    // Closed before the copy is written, because the copy replaces the link whose target was just
    // read.
    file.close();
    if (refusal.isEmpty()) {
        // The copy is kept only if the open, the full write and the commit all succeed; otherwise
        // the copy's error becomes the refusal.
        MSaveFile copy(settingsPath, MSaveFile::ReplaceLink);
        if (copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size() && copy.commit())
            return QStringLiteral("The settings file %1 was a link to %2: the settings are read from it and "
                                  "kept in a file of their own, never written there")
                .arg(settingsPath, named);
        refusal = copy.errorString();
    }
    return QStringLiteral("The settings file %1 %2").arg(settingsPath, moveAside(settingsPath, refusal));
}

QString MSettingsFormat::setAside(const QString &settingsPath)
{
    const QFileInfo info(settingsPath);
    // A link is handled before the checks below, since QFileInfo::isFile follows a link to its
    // target.
    if (info.isSymLink())
        return replaceLink(settingsPath);
    // A regular file is the framework's to read.
    if (!info.exists() || info.isFile())
        return QString();
    // Reached only for something that exists and is neither a link nor a regular file, such as a
    // folder. It is moved aside, with MRegularFile's reason for refusing it.
    return QStringLiteral("The settings file %1 %2").arg(settingsPath, moveAside(settingsPath, MRegularFile::refusal(settingsPath)));
}

QString MSettingsFormat::moveAside(const QString &settingsPath, const QString &refusal)
{
    // An empty result means the move failed. The returned text completes a sentence that begins
    // with the settings file's path.
    const QString aside = MSetAsideFiles::moveAside(settingsPath, QStringLiteral(".not-a-file"));
    if (aside.isEmpty())
        return QStringLiteral("cannot be set aside: %1").arg(refusal);
    return QStringLiteral("is set aside as %1: %2").arg(aside, refusal);
}

QString MSettingsFormat::closedNotice(const QString &settingsPath)
{
    const QByteArray encoded = QFile::encodeName(settingsPath);
    // No notice for a file that does not exist or is not regular, since setAside deals with those.
    if (!QFileInfo(settingsPath).isFile())
        return QString();
    // access checks against the real user's rights. An unreadable file gets only the read message,
    // even when it is not writable either.
    if (::access(encoded.constData(), R_OK) != 0) {
        const QString why = qt_error_string(errno);
        return QCoreApplication::translate("MSettingsFormat",
                                           "The settings file %1 cannot be read (%2): the settings start from their "
                                           "defaults, and what you set in this run is not saved in it. Make it "
                                           "readable and writable for you, then start KalmiDraw again.")
            .arg(settingsPath, why);
    }
    if (::access(encoded.constData(), W_OK) != 0) {
        const QString why = qt_error_string(errno);
        return QCoreApplication::translate("MSettingsFormat",
                                           "The settings file %1 cannot be written (%2): what you set in this run is "
                                           "not saved in it. Make it writable for you, then start KalmiDraw again.")
            .arg(settingsPath, why);
    }
    return QString();
}

QString MSettingsFormat::takeSetAsideNotice()
{
    QString notice;
    // Swapping hands the notice out and leaves the store empty, so each notice is taken only once.
    notice.swap(setAsideNotice());
    return notice;
}

QSettings::Format MSettingsFormat::install()
{
    // The lambda runs once per process, so the format is registered once. Every later call returns
    // the same format but repeats the file checks below.
    static const QSettings::Format format = []() {
        const QSettings::Format registered = QSettings::registerFormat(QStringLiteral("conf"), &read, &write);
        QSettings::setDefaultFormat(registered);
        return registered;
    }();
    // Where the framework puts a user's settings file of this format, looked
    // at by every start in the process, before the framework reads it.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
                         + QCoreApplication::organizationName() + QLatin1Char('/')
                         + QCoreApplication::applicationName() + QStringLiteral(".conf");
    // setAside runs first. Damage and access are checked only while no earlier step has produced a
    // notice, so at most one notice is kept.
    QString notice = setAside(path);
    // Read as settings, damaged bytes would give none, and the fresh file
    // written next would take the painter's place for good.
    const QString damage = notice.isEmpty() ? MSetAsideFiles::damage(path, maxSettingsBytes) : QString();
    if (!damage.isEmpty())
        notice = MSetAsideFiles::setAside(
            path, damage,
            QCoreApplication::translate("MSettingsFormat", "The settings start from their defaults."));
    // A file the painter may not read or write is left as it is, and the
    // failed saves of this run are not told again.
    const QString closed = notice.isEmpty() ? closedNotice(path) : QString();
    // exchange marks saves as failing, so reportFailure does not announce this run's failed saves
    // again. If the flag was already set, this notice is skipped as well.
    if (!closed.isEmpty() && !saveFailing.exchange(true))
        notice = MSetAsideFiles::tell(closed);
    if (!notice.isEmpty())
        setAsideNotice() = notice;
    // Leftover temporary files are removed only on the first call.
    static bool cleared = false;
    if (!cleared) {
        cleared = true;
        // This QSettings is built only to ask where the framework keeps the file, and it is
        // destroyed at once.
        removeLeftovers(QSettings(format, QSettings::UserScope, QCoreApplication::organizationName(),
                                  QCoreApplication::applicationName())
                            .fileName());
    }
    return format;
}
