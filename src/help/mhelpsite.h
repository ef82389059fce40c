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

    // Every source the site is made of is read first: a page, a template
    // or a file of the resource folders that is there but cannot be read
    // (a named pipe, a device, a folder, no permission) refuses the build,
    // which then leaves the published site as it was: false, with the
    // logged line in why when given.
    bool build(QString *why = nullptr);
    bool createPage(const MHelpItem *item, QProgressDialog *progress = nullptr);
    // The pages the last build went through, written or cancelled.
    int pageCounter() const { return m_pageCounter; }

    QString navigationPanel(const MHelpItem *item, const QString &page) const;
    QString navigationRail(const MHelpItem *item, const QString &page) const;
    void copyResourceFolders() const;
    static QString link(const QString &text, const QString &id, const QString &className, int depth);

private:
    // The text of the topic's page; false when a source of it cannot be read.
    bool composePage(const MHelpItem *item, QString &page, QString *why) const;
    bool writePage(const MHelpItem *item, const QString &page, QProgressDialog *progress);
    // False when a file the resource folders would copy cannot be read, or
    // a published file's source became a folder.
    bool resourcesReadable(QString *why) const;
    static void emptyFolder(const QString &path);

    const MHelpEngine &m_engine;
    int m_pageCounter = 0;
};
