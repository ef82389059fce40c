#include "mloopguard.h"

#include <QStringList>

namespace {
const QString kGoesOn = QStringLiteral("f_loopGoesOn()");

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The index just past the comment or preprocessor line starting at i, or i
// when none starts there.
int skipIgnored(const QString &text, int i)
{
    if (text.midRef(i, 2) == QLatin1String("//")) {
        const int end = text.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? text.size() : end;
    }
    if (text.midRef(i, 2) == QLatin1String("/*")) {
        const int end = text.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? text.size() : end + 2;
    }
    if (text.at(i) == QLatin1Char('#')) {
        int start = i;
        while (start > 0 && (text.at(start - 1) == QLatin1Char(' ') || text.at(start - 1) == QLatin1Char('\t')))
            --start;
        if (start == 0 || text.at(start - 1) == QLatin1Char('\n')) {
            const int end = text.indexOf(QLatin1Char('\n'), i);
            return end < 0 ? text.size() : end;
        }
    }
    return i;
}

// The index of the parenthesis closing the one at open, or -1.
int closingParen(const QString &text, int open)
{
    int depth = 0;
    for (int i = open; i < text.size();) {
        const int skipped = skipIgnored(text, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i;
        ++i;
    }
    return -1;
}

// The header of a `for` between its parentheses split at its own
// semicolons; empty when it does not have three parts.
QStringList forParts(const QString &inside)
{
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < inside.size(); ++i) {
        const QChar c = inside.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(';') && depth == 0) {
            parts << inside.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << inside.mid(start);
    return parts.size() == 3 ? parts : QStringList();
}
} // namespace

QString MLoopGuard::guarded(const QString &source)
{
    QString out;
    out.reserve(source.size() + 256);
    bool changed = false;
    int copied = 0;
    for (int i = 0; i < source.size();) {
        const int skipped = skipIgnored(source, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (!isIdentifierChar(source.at(i))) {
            ++i;
            continue;
        }
        int end = i;
        while (end < source.size() && isIdentifierChar(source.at(end)))
            ++end;
        const QStringRef word = source.midRef(i, end - i);
        const bool isFor = word == QLatin1String("for");
        if (!isFor && word != QLatin1String("while")) {
            i = end;
            continue;
        }
        int open = end;
        while (open < source.size() && source.at(open).isSpace())
            ++open;
        const int close = open < source.size() && source.at(open) == QLatin1Char('(') ? closingParen(source, open) : -1;
        if (close < 0) {
            i = end;
            continue;
        }
        const QString inside = source.mid(open + 1, close - open - 1);
        QString header;
        if (isFor) {
            const QStringList parts = forParts(inside);
            if (parts.isEmpty()) {
                i = close + 1;
                continue;
            }
            const QString condition = parts.at(1).trimmed().isEmpty()
                ? QLatin1Char(' ') + kGoesOn
                : QStringLiteral(" (%1) && %2").arg(parts.at(1), kGoesOn);
            header = parts.at(0) + QLatin1Char(';') + condition + QLatin1Char(';') + parts.at(2);
        } else {
            header = QStringLiteral("(%1) && %2").arg(inside, kGoesOn);
        }
        out += source.midRef(copied, open + 1 - copied);
        out += header;
        copied = close;
        changed = true;
        i = close + 1;
    }
    if (!changed)
        return source;
    out += source.midRef(copied);
    // Declared before anything that may loop: after the version line.
    const QString declarations = QStringLiteral("int f_loopsLeft = %1;\n"
                                                "bool f_loopGoesOn() { return --f_loopsLeft >= 0; }\n")
                                     .arg(budget);
    int at = 0;
    if (out.startsWith(QLatin1String("#version"))) {
        const int newline = out.indexOf(QLatin1Char('\n'));
        at = newline < 0 ? out.size() : newline + 1;
        if (newline < 0)
            out += QLatin1Char('\n');
    }
    out.insert(at, declarations);
    return out;
}
