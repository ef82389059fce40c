/*
 * Shows the library's effect shaders in a filtered, searchable table and passes the user's choices
 * on. The search field sets the proxy's search text, the view's current row becomes the library's
 * current row, and a double click triggers whatever apply action was handed in. The five command
 * actions are held through MHeldAction, each tied to its own button and change signal. Because the
 * proxy sits between the library and the view, every row the view reports has to be mapped back to
 * a library row before use.
 */
#include "mshaderwidget.h"
#include "mtableviewsetup.h"
#include "ui_mshaderwidget.h"

#include "mheldaction.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderproxy.h"
#include "mwidgetutility.h"

#include <QAction>

MShaderWidget::MShaderWidget(MShaderList *library, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MShaderWidget)
    , m_library(library)
    , m_proxy(new MShaderProxy(this))
{
    ui->setupUi(this);
    // The kind is set on the proxy before the library becomes its source and before the view is
    // attached.
    m_proxy->set(MShader::EffectShader);
    m_proxy->setSourceModel(library);
    QTableView *view = ui->tableView;
    view->setModel(m_proxy);
    MTableViewSetup::setup(view, library, {"preview", "description", "group"});
    // The preview column and every row are both 64 pixels, so each preview cell is square.
    MTableViewSetup::setColumnWidth(view, library, "preview", 64);
    MTableViewSetup::setRowHeight(view, 64);
    MWidgetUtility::applySelectionPalette(view);
    // Rows are dragged onto the canvas, never within the list.
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    // Every edit of the field re-filters at once; there is no separate search button.
    connect(ui->searchLineEdit, &QLineEdit::textChanged, this, &MShaderWidget::search);
    // The selection model belongs to the model set at setModel, so this connection must come after
    // the view has been given the proxy.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MShaderWidget::onCurrentIndexChanged);
    connect(view, &QAbstractItemView::doubleClicked, this, &MShaderWidget::onApplyShader);
}

MShaderWidget::~MShaderWidget()
{
    delete ui;
}

QTableView *MShaderWidget::tableView() const
{
    return ui->tableView;
}

void MShaderWidget::set_newShaderAction(QAction *action)
{
    MHeldAction::set(this, m_newShaderAction, action, &MShaderWidget::newShaderActionChanged, ui->btnNewShader);
}

void MShaderWidget::set_removeShaderAction(QAction *action)
{
    MHeldAction::set(this, m_removeShaderAction, action, &MShaderWidget::removeShaderActionChanged, ui->btnRemoveShader);
}

void MShaderWidget::set_duplicateShaderAction(QAction *action)
{
    MHeldAction::set(this, m_duplicateShaderAction, action, &MShaderWidget::duplicateShaderActionChanged, ui->btnDuplicateShader);
}

void MShaderWidget::set_editShaderAction(QAction *action)
{
    MHeldAction::set(this, m_editShaderAction, action, &MShaderWidget::editShaderActionChanged, ui->btnEditShader);
}

void MShaderWidget::set_applyShaderAction(QAction *action)
{
    MHeldAction::set(this, m_applyShaderAction, action, &MShaderWidget::applyShaderActionChanged, ui->btnApplyShader);
}

void MShaderWidget::onCurrentIndexChanged()
{
    const QModelIndex index = ui->tableView->currentIndex();
    // Proxy rows differ from library rows whenever a search hides some: with only library rows 3
    // and 7 left, proxy row 1 maps to 7. No current row gives -1.
    m_library->setCurrentRow(index.isValid() ? m_proxy->mapToSource(index).row() : -1);
}

void MShaderWidget::onApplyShader()
{
    // With no apply action handed in, a double click does nothing.
    if (m_applyShaderAction)
        m_applyShaderAction->trigger();
}

void MShaderWidget::search()
{
    m_proxy->setSearchText(ui->searchLineEdit->text());
}
