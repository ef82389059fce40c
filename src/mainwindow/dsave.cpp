/*
 * Maps each button to a QMessageBox::StandardButton code passed to done(), which exec() then
 * returns.
 */
#include "dsave.h"
#include "ui_dsave.h"

#include <QMessageBox>

DSave::DSave(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DSave)
{
    ui->setupUi(this);
    connect(ui->btnSave, &QAbstractButton::clicked, this, &DSave::saveClicked);
    connect(ui->btnDoNotSave, &QAbstractButton::clicked, this, &DSave::doNotSaveClicked);
    connect(ui->btnCancel, &QAbstractButton::clicked, this, &DSave::cancelClicked);
}

DSave::~DSave()
{
    delete ui;
}

// Returns Cancel in place of QDialog::Rejected, which is 0.
void DSave::reject()
{
    done(QMessageBox::Cancel);
}

void DSave::saveClicked()
{
    done(QMessageBox::Ok);
}

void DSave::doNotSaveClicked()
{
    done(QMessageBox::Ignore);
}

void DSave::cancelClicked()
{
    done(QMessageBox::Cancel);
}
