#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDockWidget;
class QMenu;
class QObject;
class QWidget;

// The starting text of the help page of a piece of the window, made from
// its tool tips and "What's this" texts: a menu with the functions it
// holds, an action with its icon, a panel with a picture of it and its
// buttons. The engine says where the pictures go, how an object's name
// becomes a page's, and how a link to a page reads.
class MHelpUiPage
{
public:
    struct Naming
    {
        // The images folder of the help sources, made when missing.
        std::function<QString()> imagesFolder;
        // The page name of an object's name; empty when it is no safe file name.
        std::function<QString(const QString &objectName)> safePageName;
        std::function<QString(const QString &text, const QString &id, int depth)> link;
    };

    explicit MHelpUiPage(Naming naming);

    QString menuHelp(QMenu *menu) const;
    QString actionHelp(QAction *action) const;
    QString panelHelp(QDockWidget *dock) const;

private:
    void functionList(QStringList &lines, QWidget *widget) const;
    static void appendElement(QStringList &lines, const QString &tag, const QString &text, int depth);
    static void appendOpenTag(QStringList &lines, const QString &tag, int depth);
    static void appendImage(QStringList &lines, const QString &name, int depth);
    static void appendBreak(QStringList &lines, int depth);
    static void heading(QStringList &lines, const QString &toolTip, const QString &whatsThis,
                        const QString &emptyTitle);

    Naming m_naming;
};
