/*
 * Rewrites a GLSL source so that each loop's condition also spends a shared turn count. guarded
 * walks the text one identifier at a time, skipping comments and preprocessor lines. At each for
 * or while followed by a parenthesised header, it finds the matching parenthesis, splits a for
 * header into its three parts and leaves short self-ending counted loops alone. For every other
 * loop it replaces the header with one that ANDs f_loopGoesOn() onto the condition. Text between
 * headers is copied unchanged, and the counter and its function are declared once near the top.
 */
#include "mloopguard.h"

#include <QRegularExpression>
#include <QSet>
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
    // A line comment stops at its newline, not past it, so the caller still sees the newline. A
    // block comment left open runs to the end of the text.
    if (text.midRef(i, 2) == QLatin1String("//")) {
        const int end = text.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? text.size() : end;
    }
    if (text.midRef(i, 2) == QLatin1String("/*")) {
        const int end = text.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? text.size() : end + 2;
    }
    // A # starts a preprocessor line only when nothing but spaces and tabs comes before it on its
    // line; a # anywhere else is returned as an ordinary character.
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
    // Depth counts from the parenthesis at open, so the first ')' that brings it back to zero is
    // the match. Parentheses inside comments are skipped, and a header that never balances yields
    // -1.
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
    // Only semicolons at depth zero split the header. for (;;) gives three empty parts, while a
    // header with one or three semicolons gives an empty list.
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
// The index just past the block starting at the first brace after i, or -1
// when the statement there is not a block.
int blockEnd(const QString &text, int i)
{
    // The statement must begin with '{' after blanks. A loop whose body is a single statement is
    // reported as -1, so it is never taken as self-ending.
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i >= text.size() || text.at(i) != QLatin1Char('{'))
        return -1;
    int depth = 0;
    for (; i < text.size();) {
        const int skipped = skipIgnored(text, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (text.at(i) == QLatin1Char('{'))
            ++depth;
        else if (text.at(i) == QLatin1Char('}') && --depth == 0)
            return i + 1;
        ++i;
    }
    return -1;
}

// Calls that cannot write their arguments: the built-in types' constructors
// and functions without an out parameter.
bool readsOnly(const QString &call)
{
    static const QSet<QString> calls{
        QStringLiteral("vec2"),  QStringLiteral("vec3"),    QStringLiteral("vec4"),       QStringLiteral("ivec2"),
        QStringLiteral("ivec3"), QStringLiteral("ivec4"),   QStringLiteral("float"),      QStringLiteral("int"),
        QStringLiteral("uint"),  QStringLiteral("bool"),    QStringLiteral("abs"),        QStringLiteral("min"),
        QStringLiteral("max"),   QStringLiteral("clamp"),   QStringLiteral("mix"),        QStringLiteral("step"),
        QStringLiteral("exp"),   QStringLiteral("sin"),     QStringLiteral("cos"),        QStringLiteral("pow"),
        QStringLiteral("sqrt"),  QStringLiteral("floor"),   QStringLiteral("ceil"),       QStringLiteral("fract"),
        QStringLiteral("mod"),   QStringLiteral("sign"),    QStringLiteral("dot"),        QStringLiteral("length"),
        QStringLiteral("texture"), QStringLiteral("texelFetch"), QStringLiteral("smoothstep")};
    return calls.contains(call);
}

// Whether the block only reads the counter: never assigns, steps or hands
// it to a call that might write it.
bool onlyReads(const QString &block, const QString &counter)
{
    // Matches the counter followed by an assignment, a compound or shift assignment, ++ or --, or
    // the counter preceded by ++ or --. The (?!=) keeps a comparison such as i == 3 from counting
    // as a write.
    const QRegularExpression written(QStringLiteral("\\b%1\\s*([-+*/%&|^]?=(?!=)|<<=|>>=|\\+\\+|--)|(\\+\\+|--)\\s*%1\\b")
                                         .arg(counter));
    if (written.match(block).hasMatch())
        return false;
    const QRegularExpression used(QStringLiteral("\\b%1\\b").arg(counter));
    for (auto it = used.globalMatch(block); it.hasNext();) {
        // Only a use whose nearest non-blank character before it is '(' or ',' is examined as an
        // argument; every other read passes.
        int at = it.next().capturedStart() - 1;
        while (at >= 0 && block.at(at).isSpace())
            --at;
        if (at < 0 || (block.at(at) != QLatin1Char('(') && block.at(at) != QLatin1Char(',')))
            continue;
        // An argument: the call whose parenthesis holds it.
        int depth = 0;
        // Walks back to the parenthesis that opens the enclosing argument list, counting ')' so
        // that nested calls are stepped over. E.g. in max(f(a), i) the walk from the comma passes
        // f(a) and stops at the parenthesis of max.
        for (; at >= 0; --at) {
            if (block.at(at) == QLatin1Char(')'))
                ++depth;
            else if (block.at(at) == QLatin1Char('(') && depth-- == 0)
                break;
        }
        int end = at;
        while (end > 0 && block.at(end - 1).isSpace())
            --end;
        // The call's name is the identifier just before that parenthesis. A bare grouping such as
        // (i + 1) yields an empty name, which is not in the set, so the loop is treated as one
        // that may write its counter.
        int start = end;
        while (start > 0 && isIdentifierChar(block.at(start - 1)))
            --start;
        if (!readsOnly(block.mid(start, end - start)))
            return false;
    }
    return true;
}

// A short loop over an int from one number to another in steps its block
// never changes: it ends by itself, and the compiler may unroll it, which a
// bound would prevent. Short, so that such loops nested in each other stay
// within reason too.
bool endsByItself(const QStringList &parts, const QString &block)
{
    constexpr int shortLoop = 64;
    // Each part must have an exact shape: an int declaration with a literal start, the counter
    // compared with a literal, and a step of ++, -- or += / -= a positive literal. Anything else,
    // such as a float counter or a bound held in a variable, gets guarded.
    static const QRegularExpression init(QStringLiteral("^\\s*int\\s+(\\w+)\\s*=\\s*(-?\\d+)\\s*$"));
    const QRegularExpressionMatch counter = init.match(parts.at(0));
    if (!counter.hasMatch())
        return false;
    const QString name = QRegularExpression::escape(counter.captured(1));
    const QRegularExpression condition(QStringLiteral("^\\s*%1\\s*(<|<=|>|>=)\\s*(-?\\d+)\\s*$").arg(name));
    const QRegularExpression step(
        QStringLiteral("^\\s*(?:(\\+\\+|--)\\s*%1|%1\\s*(\\+\\+|--)|%1\\s*([-+])=\\s*([1-9]\\d*))\\s*$").arg(name));
    const QRegularExpressionMatch until = condition.match(parts.at(1));
    const QRegularExpressionMatch by = step.match(parts.at(2));
    if (!until.hasMatch() || !by.hasMatch())
        return false;
    // Only one of the three captures is set, so sign is "++", "--", "+" or "-". A rising counter
    // must meet < or <=, and a falling one > or >=. E.g. int i = 10; i > 0; i -= 2 is falling with
    // >, span 10 and stride 2, so 5 turns, within 64.
    const QString sign = by.captured(1) + by.captured(2) + by.captured(3);
    const bool rising = sign.startsWith(QLatin1Char('+'));
    const bool below = until.captured(1).startsWith(QLatin1Char('<'));
    const qint64 span = qAbs(until.captured(2).toLongLong() - counter.captured(2).toLongLong());
    const qint64 stride = by.captured(4).isEmpty() ? 1 : by.captured(4).toLongLong();
    return rising == below && span / stride <= shortLoop && onlyReads(block, counter.captured(1));
}
} // namespace

QString MLoopGuard::guarded(const QString &source)
{
    QString out;
    out.reserve(source.size() + 256);
    bool changed = false;
    int copied = 0;
    // Whole identifiers are read at once, so "for" and "while" inside longer names such as before
    // are never taken for loops.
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
        // A for or while that is not followed by '(' after blanks, or whose parenthesis never
        // closes, is left untouched.
        const int close = open < source.size() && source.at(open) == QLatin1Char('(') ? closingParen(source, open) : -1;
        if (close < 0) {
            i = end;
            continue;
        }
        const QString inside = source.mid(open + 1, close - open - 1);
        QString header;
        if (isFor) {
            const QStringList parts = forParts(inside);
            const int end = parts.isEmpty() ? -1 : blockEnd(source, close + 1);
            // Resuming just after the header rather than after the block means loops nested inside
            // a loop left as written are still examined.
            if (parts.isEmpty() || (end > 0 && endsByItself(parts, source.mid(close + 1, end - close - 1)))) {
                i = close + 1;
                continue;
            }
            // Because && short-circuits, a turn is spent only while the original condition holds;
            // the test that ends the loop costs nothing. An empty condition, as in for (;;),
            // becomes the call alone. E.g. the header int i = 0; i < n; ++i becomes int i = 0; ( i
            // < n) && f_loopGoesOn(); ++i.
            const QString condition = parts.at(1).trimmed().isEmpty()
                ? QLatin1Char(' ') + kGoesOn
                : QStringLiteral(" (%1) && %2").arg(parts.at(1), kGoesOn);
            header = parts.at(0) + QLatin1Char(';') + condition + QLatin1Char(';') + parts.at(2);
        } else {
            header = QStringLiteral("(%1) && %2").arg(inside, kGoesOn);
        }
        // Copies up to and including the '(' and sets copied to the closing ')', so the next copy
        // keeps that parenthesis after the new header.
        out += source.midRef(copied, open + 1 - copied);
        out += header;
        copied = close;
        changed = true;
        i = close + 1;
    }
    // Returning the input itself leaves a source with no rewritten loop exactly as it was given.
    if (!changed)
        return source;
    out += source.midRef(copied);
    // Declared before anything that may loop: after the version line.
    const QString declarations = QStringLiteral("int f_loopsLeft = %1;\n"
                                                "bool f_loopGoesOn() { return --f_loopsLeft >= 0; }\n")
                                     .arg(budget);
    // f_loopsLeft starts at budget and is decremented before the test, so budget turns pass in all
    // and every guarded condition fails after that. A text opening with #version gets the
    // declarations on the line after it, with a newline added when the version line ends the text;
    // any other text gets them at its start.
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
