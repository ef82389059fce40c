/*
 * A dialog that lists keywords in a table filtered by the search field and sorted by keyword, and
 * that ends with the chosen keyword. A double click or Return takes the selected row, or the first
 * visible row when none is selected, and keyword() then gives it.
 */
#include "dsearchengine.h"
#include "ui_dsearchengine.h"

#include "mkeyword.h"
#include "mkeywordlist.h"
#include "mproxymodel.h"
#include "mtableviewsetup.h"
#include "mwidgetutility.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QShortcut>

DSearchEngine::DSearchEngine(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DSearchEngine)
{
    ui->setupUi(this);
    m_keywords = new MKeywordList(this);
    m_proxy = new MProxyModel(m_keywords, ui->tableView, ui->searchEdit, this);
    m_proxy->setSortColumn("keyword");

    QTableView *view = ui->tableView;
    // Only the keyword and description columns are shown; cells cannot be edited, but rows can be
    // dragged out.
    MTableViewSetup::setup(view, m_keywords, {"keyword", "description"});
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->resizeColumnsToContents();
    view->horizontalHeader()->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    view->setDragEnabled(true);
    MWidgetUtility::applySelectionPalette(view);

    connect(view, &QAbstractItemView::doubleClicked, this, &DSearchEngine::acceptKeyword);
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Return), view);
    // With the window context, Return anywhere in the dialog takes a keyword, not only Return in
    // the table.
    enter->setContext(Qt::WindowShortcut);
    connect(enter, &QShortcut::activated, this, &DSearchEngine::acceptKeyword);
}

DSearchEngine::~DSearchEngine()
{
    delete ui;
}

void DSearchEngine::setSearchText(const QString &text)
{
    ui->searchEdit->setText(text);
}

void DSearchEngine::set_keyword(const QString &value)
{
    if (m_keyword == value)
        return;
    m_keyword = value;
    emit keywordChanged(value);
}

void DSearchEngine::acceptKeyword()
{
    int row = -1;
    if (ui->tableView->selectionModel()->hasSelection()) {
        row = m_keywords->currentRow();
    } else {
        // With nothing selected and no row passing the filter, the dialog stays open.
        if (m_proxy->rowCount() == 0)
            return;
        row = m_proxy->mapToSource(m_proxy->index(0, 0)).row();
    }
    const MKeyword *entry = m_keywords->keywordAt(row);
    if (!entry)
        return;
    m_keyword = entry->keyword();
    accept();
}
