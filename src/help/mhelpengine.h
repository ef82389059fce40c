#pragma once

#include "mhelpsite.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

class MHelpItem;
class QProgressDialog;

// The help topic tree and its text index, the folders of the help sources
// and of the generated site (which MHelpSite makes) and the translation
// catalogues of their texts.
class MHelpEngine : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Mode { SourceMode = 0, ExportMode = 1 };
    enum Kind { PagesKind = 0, ImagesKind = 1, TemplatesKind = 2, CssKind = 3 };
    enum Column { TitleColumn = 0, IdColumn = 1, ColumnCount = 2 };

    // A text of a topic to translate: its title (positions -1) or a marked text of its page.
    struct TranslationRecord
    {
        MHelpItem *item = nullptr;
        int start = -1;
        int end = -1;
        int length = -1;
        QString text;
    };
    using TranslationList = QVector<TranslationRecord>;

    explicit MHelpEngine(QObject *parent = nullptr);
    ~MHelpEngine() override;

    QString helpRoot() const { return m_helpRoot; }
    void setHelpRoot(const QString &path);
    MHelpItem *rootItem() const { return m_rootItem; }
    QSet<QString> usedIds() const { return m_usedIds; }
    QHash<QString, QString> &variables() { return m_variables; }
    QObject *uiRoot() const { return m_uiRoot; }
    void setUiRoot(QObject *root) { m_uiRoot = root; }
    int pageCounter() const { return m_site.pageCounter(); }

    // Index and folders.
    QString languageId() const;
    QString helpDir(int mode, int kind) const;
    QString indexPath() const;
    void loadIndex(const QStringList &lines);
    QStringList indexLines() const;
    static QString fileNameOf(const QString &name);
    // Whether a help source was read, or is missing and so reads as empty:
    // false when something stands there but could not be read for reason,
    // with the logged line in why when given.
    static bool readOrAbsent(bool read, const QString &path, const QString &reason, QString *why);
    // Whether a page name stays inside its folder when made a file name:
    // no separators, no control characters.
    static bool isSafePageName(const QString &pageName);
    // Whether an existing path under the help root lies where its name says,
    // with no link on the way leading out of the root.
    bool staysInHelpRoot(const QString &path) const;
    // Empty when the topic's id would leave the pages' folder.
    QString sourcePagePath(const MHelpItem *item) const;
    QString exportPagePath(const MHelpItem *item) const;
    MHelpItem *itemOf(const QModelIndex &index) const;
    QModelIndex indexOf(MHelpItem *item) const;
    QList<MHelpItem *> allTopics() const;

    // Site generation, as MHelpSite::build and MHelpSite::createPage say.
    bool build(QString *why = nullptr);
    bool createPage(MHelpItem *item, QProgressDialog *progress = nullptr);
    static QString replaceVariable(const QString &page, const QString &name, const QString &value);
    QString replaceVariables(const QString &page) const;
    // The starting text of a topic about a menu, an action or a panel of
    // the window (uiRoot), as MHelpUiPage makes it.
    QString getHtml(const MHelpItem *item);

    // Translation.
    void extractTranslation(MHelpItem *item, TranslationList &records, bool recursive) const;
    QString poFilePath(const QString &language) const;
    // False, with the logged line in why when given, when the catalogue cannot be written.
    bool writePoFile(const QString &language, QString *why = nullptr);
    QStringList extractImages() const;
    QString translationOutputDir() const;
    void translate(const QString &sourceLinesPath, const QString &translatedLinesPath);
    QString textifyVars(const QString &text) const;
    static QString untextifyVars(const QString &text);

    // Item model.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    // A missing index is an empty one; false, with the logged line in why
    // when given, when the index is there but cannot be read (a named pipe,
    // a device, a link to either): the tree is then empty.
    bool loadIndex(QString *why = nullptr);
    bool saveIndex();
    void checkIndex();

private:
    void checkItem(const MHelpItem *item);

    QString m_helpRoot;
    MHelpItem *m_rootItem = nullptr;
    QSet<QString> m_usedIds;
    QHash<QString, QString> m_variables;
    QPointer<QObject> m_uiRoot;
    MHelpSite m_site;
};
