#include "mshapewidget.h"
#include "mtableviewsetup.h"
#include "ui_mshapewidget.h"

#include "dsortlist.h"
#include "mfield.h"
#include "mproxymodel.h"
#include "mshapelist.h"
#include "mtablemodel.h"
#include "mwidgetutility.h"

#include <QHeaderView>

MShapeWidget::MShapeWidget(MShapeList *shapes, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_MShapeWidget)
{
    ui->setupUi(this);
    setShapes(shapes);
}

MShapeList *MShapeWidget::shapes() const
{
    return m_shapes;
}

void MShapeWidget::setShapes(MShapeList *shapes)
{
    if (shapes == m_shapes && m_proxy)
        return;
    m_shapes = shapes;
    QTableView *view = ui->tableView;
    // The old proxy's filter and selection bindings go with it.
    view->setModel(nullptr);
    delete m_proxy;
    m_proxy = nullptr;
    if (!shapes)
        return;
    m_proxy = new MProxyModel(shapes, view, ui->filterEdit, this);
    m_proxy->setColumns({"preview", "description", "group"});
    m_proxy->setSortColumn("description");
    MTableViewSetup::setup(view, shapes, {"preview", "description", "group"});
    MTableViewSetup::setRowHeight(view, 55);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    MWidgetUtility::applySelectionPalette(view);
    view->sortByColumn(shapes->column("description")->index(), Qt::AscendingOrder);
}

MShapeWidget::~MShapeWidget()
{
    delete ui;
}

void MShapeWidget::on_sortBtn_clicked()
{
    MShapeList *library = m_shapes;
    if (!library)
        return;
    DSortList dialog(library, this);
    if (dialog.exec() == QDialog::Accepted)
        library->reorder();
}
