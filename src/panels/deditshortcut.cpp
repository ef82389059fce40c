#include "deditshortcut.h"

#include "mkeysequenceedit.h"
#include "mlogger.h"
#include "msettings.h"
#include "ui_deditshortcut.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

DEditShortcut::DEditShortcut(const QString &shortcut, QAction *action, const QString &command, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DEditShortcut)
    , m_shortcut(shortcut)
    , m_action(action)
{
    ui->setupUi(this);
    ui->commandLabel->setText(tr("Shortcut of \"%1\":").arg(command));
    setWindowTitle(tr("Shortcut of \"%1\"").arg(command));
    m_edit = new MKeySequenceEdit(this);
    m_edit->setObjectName(QStringLiteral("keyEdit"));
    ui->editLayout->addWidget(m_edit);
    // Made after the form: Tab goes from the field on to the buttons.
    QWidget::setTabOrder(m_edit, ui->btnDefault);
    m_edit->setKeySequence(QKeySequence::fromString(shortcut, QKeySequence::PortableText));
    m_edit->setFocus();
    // A refused key is told beside the field until the next key is taken.
    connect(m_edit, &MKeySequenceEdit::keyRefused, this, [this](const QString &reason) {
        MLogger::log(QStringLiteral("Shortcut key refused: %1").arg(reason));
        ui->refusalLabel->setText(reason);
        ui->refusalLabel->show();
        adjustSize();
    });
    connect(m_edit, &MKeySequenceEdit::keySequenceChanged, ui->refusalLabel, &QLabel::hide);
}

DEditShortcut::~DEditShortcut()
{
    delete ui;
}

QString DEditShortcut::shortcut() const
{
    return m_edit->keySequence().toString(QKeySequence::PortableText);
}

void DEditShortcut::on_btnOk_clicked()
{
    accept();
}

void DEditShortcut::on_btnCancel_clicked()
{
    reject();
}

void DEditShortcut::on_btnReset_clicked()
{
    m_edit->setKeySequence(QKeySequence::fromString(m_shortcut, QKeySequence::PortableText));
    m_edit->setFocus();
    m_edit->lineEdit()->selectAll();
}

void DEditShortcut::on_btnDefault_clicked()
{
    // The default is kept as portable text: read it back the same way.
    m_edit->setKeySequence(QKeySequence::fromString(MSettings::instance()->defaultShortcut(m_action),
                                                    QKeySequence::PortableText));
    m_edit->setFocus();
    m_edit->lineEdit()->selectAll();
}
