#pragma once

#include "mpaper.h"

#include <QDialog>
#include <QPointF>

class MPaperFields;

namespace Ui {
class DPaper;
}

// Edits the paper of the open document: type, image, colour, auto extension,
// extent margin and the size of the painted rectangle.
class DPaper : public QDialog
{
    Q_OBJECT
public:
    DPaper(MPaper *paper, QWidget *parent = nullptr);
    ~DPaper() override;

signals:
    // Ok: the paper the painter asked for, with the painted rectangle
    // (empty when the size was not edited) of exactly the size asked about
    // the old centre. The document's owner records it as an undo step.
    void paperWanted(const MPaper::Look &look, const QRectF &rect);

private slots:
    void autoExtentChanged(bool checked);
    void editColorClicked();
    void clearColorClicked();
    void okClicked();
    void cancelClicked();
    void editPaperClicked();
    void widthChanged(int width);
    void heightChanged(int height);

private:
    void connectSize(bool on);
    // Bounds the size fields by what the document holds about the centre,
    // and says so when that is less than they take.
    void showLargest(const QPointF &centre);

    Ui::DPaper *ui;
    MPaper *m_document;
    MPaperFields *m_paper;
    double m_ratio = 1;
    bool m_sizeChanged = false;
};
