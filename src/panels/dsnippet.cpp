/*
 * Dialog over the code-fragment library. A filtering proxy sits between the library and the table,
 * and the current fragment's source fills a highlighted editor. Edits to the editor text or to
 * library properties are written into the current fragment and remembered in m_changed. Adding or
 * removing a fragment first cuts every connection through m_connector and remakes them afterwards,
 * so the selection and text changes this causes reach no slot. The remembered fragments are saved
 * when the dialog is left by insert, the close button or the window's close.
 */
#include "dsnippet.h"
#include "mtableviewsetup.h"
#include "ui_dsnippet.h"

#include "mconnector.h"
#include "meditorparserglsl.h"
#include "msnippet.h"
#include "msnippetlist.h"
#include "msnippetproxy.h"
#include "mwidgetutility.h"

#include <QCloseEvent>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMessageBox>

DSnippet::DSnippet(MSnippetList *library, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DSnippet)
    , m_library(library)
    , m_connector(new MConnector(this))
{
    ui->setupUi(this);
    m_highlighter = new MEditorParserGLSL(this);
    m_highlighter->setDocument(ui->plainTextEdit->document());

    m_proxy = new MSnippetProxy(this);
    m_proxy->setSourceModel(m_library);
    ui->tableView->setModel(m_proxy);
    MTableViewSetup::setup(ui->tableView, m_library, {"description"});
    ui->tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    showSnippet(currentSnippet());
    makeConnections();
}

DSnippet::~DSnippet()
{
    delete ui;
}

void DSnippet::makeConnections()
{
    // Returns at once while m_connector reports it is connected, so a second call does not add
    // each connection twice.
    if (m_connector->isConnected())
        return;
    m_connector->add(connect(ui->searchEdit, &QLineEdit::textChanged, this, &DSnippet::search))
        ->add(connect(ui->tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                      &DSnippet::onCurrentIndexChanged, Qt::QueuedConnection))
        ->add(connect(ui->plainTextEdit, &QPlainTextEdit::textChanged, this, &DSnippet::onSomethingChanged))
        ->add(connect(m_library, &MTableModel::propertyChanged, this, &DSnippet::onSomethingChanged));
}

MSnippet *DSnippet::currentSnippet() const
{
    const QModelIndex index = ui->tableView->currentIndex();
    if (!index.isValid())
        return nullptr;
    // The view's index counts proxy rows, and mapToSource turns it into a library row: with a
    // filter showing only library row 5, proxy row 0 maps to 5.
    return m_library->snippetAt(m_proxy->mapToSource(index).row());
}

void DSnippet::showSnippet(MSnippet *snippet)
{
    // Showing a fragment is no edit of it.
    m_showing = true;
    ui->plainTextEdit->setEnabled(snippet != nullptr);
    ui->plainTextEdit->setPlainText(snippet ? snippet->source() : QString());
    m_showing = false;
}

void DSnippet::search()
{
    // A search for vec becomes the wildcard *vec*, matched without case in every column (key
    // column -1). An empty search goes back to *, which lets every row through.
    m_proxy->setFilterRole(Qt::DisplayRole);
    const QString text = ui->searchEdit->text().trimmed();
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    if (!text.isEmpty()) {
        m_proxy->setFilterKeyColumn(-1);
        m_proxy->setFilterWildcard(QLatin1Char('*') + text + QLatin1Char('*'));
    } else {
        m_proxy->setFilterWildcard(QStringLiteral("*"));
    }
}

void DSnippet::onCurrentIndexChanged()
{
    MSnippet *snippet = currentSnippet();
    if (!snippet)
        return;
    // m_text follows the selection, so text() holds the fragment shown last even when the dialog
    // is left without inserting.
    m_text = snippet->source();
    showSnippet(snippet);
}

void DSnippet::onSomethingChanged()
{
    if (m_showing)
        return;
    MSnippet *snippet = currentSnippet();
    if (!snippet)
        return;
    snippet->set_source(ui->plainTextEdit->toPlainText());
    // m_changed is a set, so a fragment edited many times is saved once on leaving.
    m_changed.insert(snippet);
}

void DSnippet::on_addButton_clicked()
{
    bool ok = false;
    const QString description = QInputDialog::getText(this, tr("Snippet"), tr("Snippet description:"),
                                                      QLineEdit::Normal, tr("new snippet"), &ok);
    if (!ok)
        return;
    m_connector->disconnectAll();
    auto *snippet = new MSnippet();
    snippet->set_description(description);
    snippet->set_source(QStringLiteral("// empty snippet"));
    m_library->append(snippet);
    m_library->saveItem(snippet);

    const QModelIndex index = m_proxy->mapFromSource(m_library->index(m_library->indexOf(snippet), 0));
    QTableView *view = ui->tableView;
    view->setFocus();
    view->scrollTo(index);
    view->selectRow(index.row());
    view->setCurrentIndex(index);
    const QModelIndex shown = m_proxy->mapFromSource(
        m_library->index(m_library->indexOf(snippet), m_library->itemMetaObject().indexOfProperty("description")));
    view->edit(shown.isValid() ? shown : index);

    // The new fragment joins m_changed, so the description and source typed now are saved again on
    // leaving.
    m_changed.insert(snippet);
    m_text = snippet->source();
    showSnippet(snippet);
    makeConnections();
}

void DSnippet::on_removeButton_clicked()
{
    MSnippet *snippet = currentSnippet();
    if (!snippet)
        return;
    const QMessageBox::StandardButton answer = MWidgetUtility::showMessage(
        QMessageBox::Question, tr("Delete snippet"),
        tr("Are you sure you want to delete the snippet %1?").arg(snippet->description()),
        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    const int row = m_library->indexOf(snippet);
    if (row < 0)
        return;
    m_connector->disconnectAll();
    // The fragment is dropped from m_changed before removal, so saveChanged does not write the
    // removed fragment.
    m_changed.remove(snippet);
    m_library->removeAt(row);
    // The editor then shows whichever row the view has made current, or is disabled when there is
    // none.
    showSnippet(currentSnippet());
    makeConnections();
}

void DSnippet::on_insertButton_clicked()
{
    MSnippet *snippet = currentSnippet();
    if (!snippet) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Snippet"), tr("Please select a valid snippet."));
        return;
    }
    m_text = snippet->source();
    // m_text is set before accept, so the caller reads the chosen fragment's source through
    // text().
    saveChanged();
    accept();
}

void DSnippet::on_closeButton_clicked()
{
    saveChanged();
    reject();
}

void DSnippet::closeEvent(QCloseEvent *event)
{
    // Closing the window saves edits just like the close button does.
    saveChanged();
    event->accept();
}

void DSnippet::saveChanged()
{
    for (MSnippet *snippet : qAsConst(m_changed))
        m_library->saveItem(snippet);
}
