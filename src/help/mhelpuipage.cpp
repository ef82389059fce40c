/*
 * Builds the HTML text of a help page for a menu, an action or a dock panel, as tab-indented lines
 * joined by newlines. Each public method first calls heading, which writes an h1 title and a
 * description paragraph. It then adds its own part: the function table for a menu, the icon for an
 * action, or a picture and the button texts for a panel. Pictures are saved as PNG files in the
 * folder Naming gives, and the page refers to them by the relative path "images/<name>.png".
 */
#include "mhelpuipage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QPixmap>
#include <QTextDocument>
#include <QToolButton>

#include <utility>

namespace {
// The texts were the engine's: their translations are found under its name.
QString tr(const char *text)
{
    return QCoreApplication::translate("MHelpEngine", text);
}

QString indentation(int depth)
{
    // Zero or a negative depth gives no indentation; a depth of 3 gives three tabs.
    return depth > 0 ? QString(depth, QLatin1Char('\t')) : QString();
}

// Tool tips are plain text; a "What's this" text may already be rich text.
QString htmlOf(const QString &text)
{
    return Qt::mightBeRichText(text) ? text : text.toHtmlEscaped();
}
} // namespace

MHelpUiPage::MHelpUiPage(Naming naming)
    : m_naming(std::move(naming))
{
}

void MHelpUiPage::appendElement(QStringList &lines, const QString &tag, const QString &text, int depth)
{
    // An empty text becomes the translated "no text", so no element is left empty. For example,
    // tag "p", text "Open" and depth 1 give "\t<p>Open</p>".
    lines.append(indentation(depth) + QStringLiteral("<%1>%2</%1>").arg(tag, text.isEmpty() ? tr("no text") : text));
}

void MHelpUiPage::appendOpenTag(QStringList &lines, const QString &tag, int depth)
{
    // Also writes closing tags, when the tag is passed with its slash: "/td" gives "</td>".
    lines.append(indentation(depth) + QStringLiteral("<%1>").arg(tag));
}

void MHelpUiPage::appendImage(QStringList &lines, const QString &name, int depth)
{
    // The src is relative, so the picture is found only where an "images" folder lies beside the
    // page.
    lines.append(indentation(depth) + QStringLiteral("<img src=\"%1/%2.png\" />").arg(QStringLiteral("images"), name));
}

void MHelpUiPage::appendBreak(QStringList &lines, int depth)
{
    lines.append(indentation(depth) + QStringLiteral("<br>"));
}

void MHelpUiPage::heading(QStringList &lines, const QString &toolTip, const QString &whatsThis,
                          const QString &emptyTitle)
{
    // A tool tip is escaped as plain text; the fallback title is a translated text and goes in
    // unescaped.
    appendElement(lines, QStringLiteral("h1"), toolTip.isEmpty() ? emptyTitle : toolTip.toHtmlEscaped(), 0);
    appendElement(lines, QStringLiteral("p"), whatsThis.isEmpty() ? tr("No description") : htmlOf(whatsThis), 0);
}

QString MHelpUiPage::menuHelp(QMenu *menu) const
{
    QStringList lines;
    heading(lines, menu->toolTip(), menu->whatsThis(), tr("Menu"));
    functionList(lines, menu);
    return lines.join(QLatin1Char('\n'));
}

QString MHelpUiPage::actionHelp(QAction *action) const
{
    QStringList lines;
    heading(lines, action->toolTip(), action->whatsThis(), tr("Action"));
    // An empty name means the object's name is no safe file name: no picture is saved and none is
    // referenced.
    const QString name = m_naming.safePageName(action->objectName());
    if (!action->icon().isNull() && !name.isEmpty()) {
        // The icon is taken at 16 x 16 in its normal, off state.
        const QPixmap pixmap = action->icon().pixmap(16, 16, QIcon::Normal, QIcon::Off);
        pixmap.save(m_naming.imagesFolder() + name + QStringLiteral(".png"), "PNG");
        appendImage(lines, name, 3);
    }
    return lines.join(QLatin1Char('\n'));
}

QString MHelpUiPage::panelHelp(QDockWidget *dock) const
{
    QStringList lines;
    heading(lines, dock->toolTip(), dock->whatsThis(), tr("Panel"));
    const QString name = m_naming.safePageName(dock->objectName());
    if (!name.isEmpty()) {
        // grab paints the dock as it now stands on screen. The picture gets one break before it
        // and two after it, which sets it apart from the button texts.
        dock->grab().save(m_naming.imagesFolder() + name + QStringLiteral(".png"), "PNG");
        appendBreak(lines, 0);
        appendImage(lines, name, 0);
        appendBreak(lines, 0);
        appendBreak(lines, 0);
    }
    // findChildren searches all descendants, not only direct children. Each button's title is its
    // tool tip, else its object name, else the untranslated "NoName".
    for (QToolButton *button : dock->findChildren<QToolButton *>()) {
        QString tip = button->toolTip();
        if (tip.isEmpty())
            tip = button->objectName().isEmpty() ? QStringLiteral("NoName") : button->objectName();
        appendElement(lines, QStringLiteral("p"), tip.toHtmlEscaped(), 0);
        if (!button->whatsThis().isEmpty())
            appendElement(lines, QStringLiteral("p"), htmlOf(button->whatsThis()), 0);
    }
    return lines.join(QLatin1Char('\n'));
}

void MHelpUiPage::functionList(QStringList &lines, QWidget *widget) const
{
    const QList<QAction *> actions = widget->actions();
    // A widget with no actions gets neither the heading nor the table.
    if (actions.isEmpty())
        return;
    appendElement(lines, QStringLiteral("h2"), tr("Function list"), 0);
    appendOpenTag(lines, QStringLiteral("table"), 0);
    for (QAction *action : actions) {
        // Separators carry no text and get no row.
        if (action->isSeparator())
            continue;
        appendOpenTag(lines, QStringLiteral("tr"), 1);
        // Each row opens with an empty first cell, closed by the "/td" tag, and the text goes in
        // the second cell.
        appendOpenTag(lines, QStringLiteral("td"), 2);
        appendOpenTag(lines, QStringLiteral("/td"), 2);
        appendOpenTag(lines, QStringLiteral("td"), 2);
        // The shown text is the escaped tool tip, while the raw object name goes to Naming::link
        // as the page id.
        lines.append(m_naming.link(action->toolTip().toHtmlEscaped(), action->objectName(), 3));
        if (!action->whatsThis().isEmpty())
            appendElement(lines, QStringLiteral("p"), htmlOf(action->whatsThis()), 3);
        appendOpenTag(lines, QStringLiteral("/td"), 2);
        appendOpenTag(lines, QStringLiteral("/tr"), 1);
    }
    appendOpenTag(lines, QStringLiteral("/table"), 0);
}
