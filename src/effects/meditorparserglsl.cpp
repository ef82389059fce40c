#include "meditorparserglsl.h"

#include "mkeyword.h"
#include "mkeywordlist.h"

MEditorParserGLSL::MEditorParserGLSL(QObject *parent)
    : MEditorParser(parent)
{
    setupRules();
}

// Each call puts a format at the next index of keywordFormats, so the order of calls decides which
// keyword class gets which colour. A transparent background leaves the format's background unset,
// and 75 and 50 are Qt's bold and normal weights.
void MEditorParserGLSL::addFormat(const QColor &color, bool bold, bool italic, const QColor &background)
{
    QTextCharFormat format;
    format.setForeground(color);
    if (background != QColor(Qt::transparent))
        format.setBackground(background);
    format.setFontWeight(bold ? 75 : 50);
    format.setFontItalic(italic);
    keywordFormats.append(format);
}

void MEditorParserGLSL::setupRules()
{
    rules.clear();
    keywordFormats.clear();

    multiLineCommentFormat = QTextCharFormat();
    multiLineCommentFormat.setForeground(Qt::darkGreen);
    multiLineCommentFormat.setFontWeight(0);
    multiLineCommentFormat.setFontItalic(true);

    // Seven formats, for keyword classes 0 to 6 in this order; classes 3 and 6 share dark cyan. A
    // keyword whose class falls outside 0..6 gets no rule.
    for (Qt::GlobalColor color :
         {Qt::black, Qt::darkYellow, Qt::darkRed, Qt::darkCyan, Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan})
        addFormat(color, true, false, Qt::transparent);

    const MKeywordList list;
    for (int row = 0; row < list.count(); ++row) {
        const MKeyword *keyword = list.keywordAt(row);
        if (!keyword || keyword->keywordClass() < 0 || keyword->keywordClass() >= keywordFormats.size())
            continue;
        // A keyword holding characters such as "." or "+" must match only itself.
        const QRegExp pattern(QStringLiteral("\\b%1\\b").arg(escaped(keyword->keyword())), Qt::CaseSensitive);
        rules.append({pattern, keywordFormats.at(keyword->keywordClass())});
    }

    QTextCharFormat stringFormat;
    stringFormat.setForeground(Qt::darkBlue);
    stringFormat.setFontWeight(0);
    stringFormat.setFontItalic(false);
    rules.append({QRegExp(QStringLiteral("\"[^\"]*\""), Qt::CaseSensitive), stringFormat});

    QTextCharFormat numberFormat;
    numberFormat.setForeground(Qt::black);
    numberFormat.setFontWeight(50);
    numberFormat.setFontItalic(false);
    // Matches digits with an optional fraction, e.g. 12, 3. and 3.14. In .5 only the 5 matches,
    // since the pattern needs a digit first.
    rules.append({QRegExp(QStringLiteral("\\b[0-9]+([.][0-9]*)?\\b"), Qt::CaseSensitive), numberFormat});

    QTextCharFormat lineCommentFormat;
    lineCommentFormat.setForeground(Qt::darkGreen);
    lineCommentFormat.setFontWeight(0);
    lineCommentFormat.setFontItalic(true);
    rules.append({QRegExp(QStringLiteral("[/][/][^\\n]*"), Qt::CaseSensitive), lineCommentFormat});

    commentStartExpression = QRegExp(QStringLiteral("/\\*"), Qt::CaseSensitive);
    commentEndExpression = QRegExp(QStringLiteral("\\*/"), Qt::CaseSensitive);
    filePattern = QStringLiteral("*.kxs");
    rehighlight();
}
