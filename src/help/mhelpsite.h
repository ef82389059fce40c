#pragma once

#include <QCoreApplication>
#include <QString>

class MHelpEngine;
class MHelpItem;
class QProgressDialog;

// The generated site of an engine's help: each topic's page made of the
// templates, its source and the navigation of the topic tree, and the
// resource folders of the sources copied beside the pages.
class MHelpSite
{
    Q_DECLARE_TR_FUNCTIONS(MHelpSite)
public:
    explicit MHelpSite(const MHelpEngine &engine);

    // The site is made whole in a folder beside the published one, which it
    // replaces only once every page and file is written: a source that
    // cannot be read (a named pipe, a device, a folder, no permission, a link
    // out of the help root), a write that fails or a cancel leaves the
    // published site as it was and nothing beside it: false, with the
    // logged line naming the file in why when given.
    bool build(QString *why = nullptr);
    // Writes the topic's page straight into the published site.
    bool createPage(const MHelpItem *item, QProgressDialog *progress = nullptr);
    // The pages the last build went through, written or cancelled.
    int pageCounter() const { return m_pageCounter; }

    QString navigationPanel(const MHelpItem *item, const QString &page) const;
    QString navigationRail(const MHelpItem *item, const QString &page) const;
    static QString link(const QString &text, const QString &id, const QString &className, int depth);

private:
    // The text of the topic's page; false when a source of it cannot be read.
    bool composePage(const MHelpItem *item, QString &page, QString *why) const;
    // Writes the page into the folder, named as it is published; false with
    // the logged line in why when the write fails or the progress was
    // cancelled. A page whose id leaves the folder is only logged.
    bool writePage(const MHelpItem *item, const QString &page, const QString &folder, QProgressDialog *progress,
                   QString *why);
    // A source or template, empty when missing; false when it stands there
    // but cannot be read or lies out of the help root.
    bool readSource(QString &text, const QString &path, QString *why) const;
    // Why the existing path is not read for the site, in words: it leads out
    // of the help root or into the published site. Empty when it may be read.
    QString placeRefusal(const QString &path) const;
    // Copies the files of the resource folder relative (to the pages'
    // source folder; empty for that folder, whose own files are pages) into
    // the same place under staging. holders: the folders being copied, by
    // their real paths.
    bool copyResources(const QString &relative, const QString &staging, QStringList &holders, QString *why) const;

    const MHelpEngine &m_engine;
    int m_pageCounter = 0;
};
