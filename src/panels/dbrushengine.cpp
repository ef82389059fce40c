/*
 * Lets the painter pick one brush engine from the effect library. A proxy over the library,
 * limited to brush shaders, feeds the table, and the search box narrows what it shows. Ok, or a
 * double click on a row, maps the current proxy row back to the library and keeps that shader as
 * the result.
 */
#include "dbrushengine.h"
#include "mtableviewsetup.h"
#include "ui_dbrushengine.h"

#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderproxy.h"
#include "mwidgetutility.h"

#include <QHeaderView>

DBrushEngine::DBrushEngine(MShaderList *library, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DBrushEngine)
    , m_library(library)
    , m_proxy(new MShaderProxy(this))
{
    ui->setupUi(this);
    m_proxy->set(MShader::BrushShader);
    m_proxy->setSourceModel(m_library);
    ui->tableView->setModel(m_proxy);
    MTableViewSetup::setup(ui->tableView, m_library, {"description", "group"});
    connect(ui->searchLineEdit, &QLineEdit::textChanged, this, &DBrushEngine::search);
    connect(ui->tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DBrushEngine::onCurrentIndexChanged);
    // A double click goes through the same check as Ok, so a row with no shader is refused here
    // too.
    connect(ui->tableView, &QAbstractItemView::doubleClicked, this, &DBrushEngine::on_okButton_clicked);
}

DBrushEngine::~DBrushEngine()
{
    delete ui;
}

void DBrushEngine::search()
{
    m_proxy->setSearchText(ui->searchLineEdit->text());
    // What is found can be taken with Return at once: the first row found
    // is chosen while none is.
    if (!ui->searchLineEdit->text().isEmpty() && !ui->tableView->currentIndex().isValid() && m_proxy->rowCount() > 0)
        ui->tableView->setCurrentIndex(m_proxy->index(0, ui->tableView->horizontalHeader()->logicalIndex(0)));
}

void DBrushEngine::onCurrentIndexChanged()
{
}

void DBrushEngine::on_okButton_clicked()
{
    const QModelIndex index = ui->tableView->currentIndex();
    if (index.isValid()) {
        // Filtering changes row numbers, so the proxy row is mapped to the library row before the
        // shader is looked up.
        m_shader = m_library->shaderAt(m_proxy->mapToSource(index).row());
        if (m_shader) {
            accept();
            return;
        }
    }
    // Reached when no row is current or the row has no shader; the dialog stays open.
    MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"), tr("Please select a valid brush engine."));
}

void DBrushEngine::on_cancelButton_clicked()
{
    reject();
}
