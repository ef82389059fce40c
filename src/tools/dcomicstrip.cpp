/*
 * Fills the comic-strip dialog from the tool's grid and, on OK, writes the fields back to the
 * tool. The write happens only after the tool confirms that the new margins, gaps and counts leave
 * each cell at least one pixel wide and high. A refused layout shows a warning and keeps the
 * dialog open with nothing changed. Without a tool the fields keep their form defaults and OK
 * simply closes.
 */
#include "dcomicstrip.h"
#include "ui_dcomicstrip.h"

#include "mcomicstriptool.h"
#include "mwidgetutility.h"

DComicStrip::DComicStrip(MComicStripTool *strip, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DComicStrip)
    , m_tool(strip)
{
    ui->setupUi(this);
    if (!strip)
        return;
    // Margins and gaps are doubles in the tool and are rounded to whole values for the fields,
    // e.g. 12.5 becomes 13.
    ui->editTopMargin->setValue(qRound(strip->topMargin()));
    ui->editLeftMargin->setValue(qRound(strip->leftMargin()));
    ui->editBottomMargin->setValue(qRound(strip->bottomMargin()));
    ui->editRightMargin->setValue(qRound(strip->rightMargin()));
    ui->editRowGap->setValue(qRound(strip->rowGap()));
    ui->editColGap->setValue(qRound(strip->colGap()));
    ui->editRows->setValue(strip->rows());
    ui->editColumns->setValue(strip->columns());
}

DComicStrip::~DComicStrip()
{
    delete ui;
}

MComicStripTool *DComicStrip::tool() const
{
    // m_tool is a QPointer, so this returns null once the tool is destroyed while the dialog is
    // open.
    return m_tool;
}

void DComicStrip::on_btnOk_clicked()
{
    // The setters signal only what really changed.
    if (MComicStripTool *strip = tool()) {
        // QMarginsF takes left, top, right, bottom, which is not the order of the fields above.
        const QMarginsF margins(ui->editLeftMargin->value(), ui->editTopMargin->value(), ui->editRightMargin->value(),
                                ui->editBottomMargin->value());
        // The check uses the field values before any setter runs, so a refusal leaves the tool
        // exactly as it was.
        const QString noRoom = strip->noRoomReason(ui->editRows->value(), ui->editColumns->value(), margins,
                                                   ui->editRowGap->value(), ui->editColGap->value());
        if (!noRoom.isEmpty()) {
            MWidgetUtility::showMessage(QMessageBox::Warning, windowTitle(), noRoom);
            return;
        }
        strip->set_topMargin(ui->editTopMargin->value());
        strip->set_leftMargin(ui->editLeftMargin->value());
        strip->set_bottomMargin(ui->editBottomMargin->value());
        strip->set_rightMargin(ui->editRightMargin->value());
        strip->set_rowGap(ui->editRowGap->value());
        strip->set_colGap(ui->editColGap->value());
        strip->set_rows(ui->editRows->value());
        strip->set_columns(ui->editColumns->value());
    }
    // Also reached when the tool is gone; the dialog then closes as accepted with nothing written.
    accept();
}

void DComicStrip::on_btnCancel_clicked()
{
    reject();
}
