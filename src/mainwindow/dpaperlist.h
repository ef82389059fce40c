#pragma once

#include <QDialog>

class MThumbnailModel;
class QFileSystemModel;

namespace Ui {
class DPaperList;
}

// Picks a paper image from the user papers folder, where papers can also be
// added and removed.
class DPaperList : public QDialog
{
    Q_OBJECT
public:
    DPaperList(const QString &fileName, QWidget *parent = nullptr);
    ~DPaperList() override;

    QString fileName() const { return m_fileName; }
    // Shows, in a box titled so, why the file cannot be a paper, when it
    // cannot (its picture does not decode, for one); false then.
    static bool refuses(const QString &path, const QString &title);

private slots:
    void chooseClicked();
    void addClicked();
    void removeClicked();

private:
    QString selectedName() const;
    void select(const QString &name);
    // Copies the file to the target; false, told, when it fails.
    bool copyIn(const QString &path, const QString &target) const;
    void logSkipped() const;

    Ui::DPaperList *ui;
    QString m_fileName;
    QString m_folder;
    QFileSystemModel *m_model;
    MThumbnailModel *m_thumbnails;
};
