#pragma once

#include <QDialog>
#include <QPointer>

class MComicStripTool;

namespace Ui {
class DComicStrip;
}

// Sets the grid of the comic-strip tool: margins, gaps, rows and columns.
// It edits the tool it is given directly and keeps no values of its own.
class DComicStrip : public QDialog
{
    Q_OBJECT
public:
    explicit DComicStrip(MComicStripTool *tool, QWidget *parent = nullptr);
    ~DComicStrip() override;

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    MComicStripTool *tool() const;

    Ui::DComicStrip *ui;
    QPointer<MComicStripTool> m_tool;
};
