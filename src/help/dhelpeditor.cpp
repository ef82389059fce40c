/*
 * A main window for writing help topics. It shows the engine's topic tree, a plain-text editor
 * holding the selected topic's source HTML, and a rendered preview. Selecting a topic goes through
 * selectionChanged(), which saves the previously edited topic if its document was modified and
 * then loads the new one with editTopic(). m_currentItem is always the topic whose text sits in
 * the editor. Most commands wrap or insert markup at the cursor, with <t> elements marking text to
 * translate. Saving writes the page file, refreshes the preview and has the engine regenerate that
 * page.
 */
#include "dhelpeditor.h"
#include "ui_dhelpeditor.h"

#include "ddynadial.h"
#include "dgrabwidget.h"
#include "dhelpindexeditor.h"
#include "dtopiclink.h"
#include "mhelpengine.h"
#include "mhelpitem.h"
#include "mlogger.h"
#include "mtextfinder.h"
#include "mutility.h"

#include <QClipboard>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QUrl>

namespace {
// QTextCursor::selectedText() separates lines with U+2029 instead of '\n', so every command that
// splits or joins selected text uses this character.
const QChar paragraph = QChar::ParagraphSeparator;

const QRegularExpression &tagPattern()
{
    // Matches one tag such as "<p>" or "</a>": a '<', a run holding no angle bracket, then a '>'.
    static const QRegularExpression pattern(QStringLiteral("[<][^<>]*[>]"));
    return pattern;
}

// Addresses with a scheme are links out of the help; anything else names a topic.
bool isExternal(const QString &target)
{
    // A leading scheme such as "http:" or "mailto:" makes the target external. A topic id such as
    // "drawTools" has no colon and stays internal.
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    return scheme.match(target).hasMatch();
}
} // namespace

DHelpEditor::DHelpEditor(MHelpEngine *engine, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::DHelpEditor)
    , m_engine(engine)
    , m_finder(new MTextFinder(this))
{
    ui->setupUi(this);
    ui->treeView->setModel(m_engine);
    ui->treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->treeView->expandAll();
    ui->treeView->resizeColumnToContents(MHelpEngine::TitleColumn);
    // When the window grows, the second pane of the splitter takes three times the extra width
    // that the first one gets.
    ui->splitter->setStretchFactor(1, 3);
    ui->textEdit->setEnabled(false);
    // A tab advances four space widths of the editor's own font.
    ui->textEdit->setTabStopDistance(4 * ui->textEdit->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    ui->actionWrap_text->setChecked(true);
    m_finder->set_textEdit(ui->textEdit);

    const QStringList classes{QStringLiteral("w3-red"), QStringLiteral("w3-light-grey"), QStringLiteral("w3-small"),
                              QStringLiteral("w3-large"), QStringLiteral("w3-margin-left"), QStringLiteral("w3-panel"),
                              QStringLiteral("w3-border"), QStringLiteral("w3-code")};
    for (const QString &name : classes)
        ui->classBox->addItem(name, name);
    // No class is shown as chosen at start, so picking any entry, the first included, reaches
    // insertClass with a real index.
    ui->classBox->setCurrentIndex(-1);
    // activated is emitted on every user pick, so the same class can be inserted again without
    // choosing another one first.
    connect(ui->classBox, QOverload<int>::of(&QComboBox::activated), this, &DHelpEditor::insertClass);
    connect(ui->findEdit, &QLineEdit::returnPressed, this, &DHelpEditor::search);
    connect(ui->treeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &DHelpEditor::selectionChanged);
    // A reload deletes every topic: the one being edited is saved first.
    connect(m_engine, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_currentItem && ui->textEdit->document()->isModified())
            saveTopic(m_currentItem);
        // The pointer is cleared so that nothing uses the old topic. After the reset,
        // selectionChanged() finds no current topic and loads whatever topic the tree now has
        // current.
        m_currentItem = nullptr;
    });
    connect(m_engine, &QAbstractItemModel::modelReset, this, [this] {
        ui->treeView->expandAll();
        selectionChanged();
    });
    ui->splitter->setSizes({300, 900});
    // The author starts on the first page rather than on an empty editor.
    if (m_engine->rowCount() > 0)
        ui->treeView->setCurrentIndex(m_engine->index(0, 0));
}

DHelpEditor::~DHelpEditor()
{
    delete ui;
}

MHelpItem *DHelpEditor::selectedItem() const
{
    const QModelIndex current = ui->treeView->currentIndex();
    if (!current.isValid())
        return nullptr;
    // Rebuilding the index in column 0 yields the same topic whichever column holds the current
    // cell.
    return m_engine->itemOf(m_engine->index(current.row(), 0, current.parent()));
}

void DHelpEditor::selectItem(MHelpItem *item)
{
    ui->treeView->setCurrentIndex(m_engine->indexOf(item));
}

void DHelpEditor::editTopic(MHelpItem *item)
{
    if (!item)
        return;
    setWindowTitle(tr("Edit topic %1").arg(item->title()));
    const QString path = m_engine->sourcePagePath(item);
    if (QFileInfo(path).isFile()) {
        QString text;
        MUtility::readTextFile(text, path);
        ui->textEdit->setPlainText(text);
    } else {
        // A topic without a page file starts as a heading of its escaped title: "A & B" gives
        // "<h1>A &amp; B</h1>". The file itself is only created on save.
        ui->textEdit->setPlainText(QStringLiteral("<h1>%1</h1>").arg(item->title().toHtmlEscaped()));
    }
    showPreview(item);
    // Marking the freshly loaded text as unmodified keeps a mere visit from counting as an edit,
    // so switching away does not rewrite the page.
    ui->textEdit->document()->setModified(false);
}

bool DHelpEditor::saveTopic(MHelpItem *item)
{
    if (!item)
        return false;
    const QString path = m_engine->sourcePagePath(item);
    // An empty path means either that the id's page name is not a plain file name or that no help
    // root is set. Nothing is written in that case.
    if (path.isEmpty()) {
        MLogger::log(QStringLiteral("Help page refused: the id \"%1\" leaves the help folder").arg(item->id()));
        QMessageBox::critical(this, tr("Help"), tr("The topic id \"%1\" cannot name a page: it leaves the help folder.")
                                                    .arg(item->id()));
        return false;
    }
    // The editor text is written as it stands. Only on success is the document marked unmodified
    // and the exported page regenerated.
    if (!MUtility::writeTextFile(ui->textEdit->toPlainText(), path)) {
        MLogger::log(QStringLiteral("Unable to write the help page %1").arg(path));
        QMessageBox::critical(this, tr("Help"), tr("Unable to write %1.").arg(path));
        return false;
    }
    ui->textEdit->document()->setModified(false);
    updateItem(item);
    return true;
}

void DHelpEditor::showPreview(MHelpItem *item)
{
    const QString path = m_engine->sourcePagePath(item);
    if (!QFileInfo(path).isFile()) {
        ui->preview->setHtml(QStringLiteral("<h1>%1</h1>").arg(tr("No topic yet")));
        return;
    }
    QString text;
    MUtility::readTextFile(text, path);
    // Using the page file as base URL lets relative sources such as "images/x.png" resolve against
    // the source pages folder.
    ui->preview->document()->setBaseUrl(QUrl::fromLocalFile(path));
    ui->preview->setHtml(text);
}

void DHelpEditor::updateItem(MHelpItem *item)
{
    if (!item)
        return;
    showPreview(item);
    // The preview reads the saved source file, so it must follow the write made in saveTopic.
    m_engine->createPage(item);
}

void DHelpEditor::selectionChanged()
{
    MHelpItem *item = selectedItem();
    // The editor accepts input only while some topic is selected.
    ui->textEdit->setEnabled(item != nullptr);
    // Returning when the topic is unchanged keeps unsaved edits in the editor instead of reloading
    // them from the file.
    if (!item || item == m_currentItem)
        return;
    if (m_currentItem && ui->textEdit->document()->isModified())
        saveTopic(m_currentItem);
    m_currentItem = item;
    editTopic(item);
}

void DHelpEditor::insertClass(int index)
{
    // Activation with no current entry inserts nothing.
    if (index == -1)
        return;
    ui->textEdit->insertPlainText(ui->classBox->currentData().toString());
}

void DHelpEditor::search()
{
    m_finder->set_textToFind(ui->findEdit->text());
    m_finder->find();
}

void DHelpEditor::wrapSelection(const QString &tag)
{
    QTextCursor cursor = ui->textEdit->textCursor();
    if (!cursor.hasSelection()) {
        // With no selection, the whole current line becomes the text to wrap.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    // Paragraphs and tags starting with 'h' get an inner <t> that marks their text for
    // translation. Wrapping "Hello" with "p" gives "<p><t>Hello</t></p>", while "ul" gives
    // "<ul>Hello</ul>".
    const QString format = tag == QLatin1String("p") || tag.startsWith(QLatin1Char('h'))
        ? QStringLiteral("<%1><t>%2</t></%1>")
        : QStringLiteral("<%1>%2</%1>");
    cursor.insertText(format.arg(tag, cursor.selectedText()));
    ui->textEdit->setTextCursor(cursor);
}

void DHelpEditor::insertLink(const QString &target, const QString &text)
{
    QTextCursor cursor = ui->textEdit->textCursor();
    QString linkText = text;
    if (linkText.isEmpty()) {
        // With no link text given, the selection is used, or the word under the cursor when
        // nothing is selected.
        if (!cursor.hasSelection())
            cursor.select(QTextCursor::WordUnderCursor);
        linkText = cursor.selectedText();
    }
    // Internal targets become page file names: "drawTools" gives "draw-tools.html".
    const QString href = isExternal(target) ? target : MHelpEngine::fileNameOf(target) + QStringLiteral(".html");
    // Only the address is escaped. The link text goes in as given, so a caller passing a title
    // must escape it first.
    cursor.insertText(QStringLiteral("<a href=\"%1\"><t>%2</t></a>").arg(href.toHtmlEscaped(), linkText));
    ui->textEdit->setTextCursor(cursor);
}

QTextCursor DHelpEditor::selectionOrDocument() const
{
    QTextCursor cursor = ui->textEdit->textCursor();
    // Commands built on this act on the whole document when nothing is selected.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::Document);
    return cursor;
}

void DHelpEditor::insertAtLineStart(const QString &text)
{
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    // One edit block lets a single undo remove both the text and the line break. The break moves
    // the former contents of the line below the inserted text.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.insertBlock();
    cursor.endEditBlock();
    ui->textEdit->setTextCursor(cursor);
}

// ---------------------------------------------------------------- commands

void DHelpEditor::on_actionReload_topic_triggered()
{
    if (MHelpItem *item = selectedItem())
        showPreview(item);
}

void DHelpEditor::on_actionOpen_in_browser_triggered()
{
    MHelpItem *item = selectedItem();
    const QString path = m_engine->exportPagePath(item);
    // The path is empty when no topic is selected or its page name is not a plain file name.
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path))
        m_engine->createPage(item);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DHelpEditor::on_actionGenerate_html_triggered()
{
    if (MHelpItem *item = selectedItem()) {
        // Only the topic loaded in the editor is saved before the build, and only when it is also
        // the selected one. A failed build shows the engine's reason.
        if (item == m_currentItem)
            saveTopic(item);
    }
    QString why;
    if (!m_engine->build(&why))
        QMessageBox::critical(this, tr("Help"), why);
}

void DHelpEditor::on_actionExtract_images_triggered()
{
    // The list goes only to debug output, one "id$$source" entry per line.
    qDebug().noquote() << QStringLiteral("dhelpeditor::DHelpEditor::on_actionExtract_images_triggered")
                       << m_engine->extractImages().join(QLatin1Char('\n'));
}

void DHelpEditor::on_actionUndo_triggered()
{
    ui->textEdit->undo();
}

void DHelpEditor::on_actionRedo_triggered()
{
    ui->textEdit->redo();
}

void DHelpEditor::on_actionCopy_triggered()
{
    ui->textEdit->copy();
}

void DHelpEditor::on_actionCut_triggered()
{
    ui->textEdit->cut();
}

void DHelpEditor::on_actionPaste_triggered()
{
    ui->textEdit->paste();
}

void DHelpEditor::on_actionSelect_all_triggered()
{
    ui->textEdit->selectAll();
}

void DHelpEditor::on_actionCopy_text_only_triggered()
{
    QString text = ui->textEdit->textCursor().selectedText();
    // Tags are stripped and line separators become newlines: "<p>Hi</p>" U+2029 "<p>Yo</p>" is
    // copied as "Hi\nYo".
    text.remove(tagPattern());
    text.replace(paragraph, QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(text);
}

void DHelpEditor::on_actionPaste_formatted_triggered()
{
    QString result;
    for (const QString &line : QGuiApplication::clipboard()->text().split(QLatin1Char('\n'))) {
        // Each non-blank clipboard line becomes a paragraph followed by a line break: "a\n\nb"
        // gives "<p>a</p>" and "<p>b</p>", and the blank line is dropped.
        if (!line.trimmed().isEmpty())
            result += QStringLiteral("<p>") + line + QStringLiteral("</p>") + paragraph;
    }
    ui->textEdit->textCursor().insertText(result);
}

void DHelpEditor::on_actionNormal_triggered()
{
    wrapSelection(QStringLiteral("p"));
}

void DHelpEditor::on_actionHeader_1_triggered()
{
    wrapSelection(QStringLiteral("h1"));
}

void DHelpEditor::on_actionHeader_2_triggered()
{
    wrapSelection(QStringLiteral("h2"));
}

void DHelpEditor::on_actionHeader_3_triggered()
{
    wrapSelection(QStringLiteral("h3"));
}

void DHelpEditor::on_actionInsert_list_triggered()
{
    QTextCursor cursor = ui->textEdit->textCursor();
    // Without a selection, the current line is wrapped in <ul> as a whole. With a selection, each
    // selected line becomes an <li> holding its trimmed text marked for translation.
    if (!cursor.hasSelection()) {
        wrapSelection(QStringLiteral("ul"));
        return;
    }
    QString list = QStringLiteral("<ul>\n");
    for (const QString &line : cursor.selectedText().split(paragraph))
        list += QStringLiteral("\t<li><t>%1</t></li>\n").arg(line.trimmed());
    list += QStringLiteral("</ul>\n");
    cursor.insertText(list);
    ui->textEdit->setTextCursor(cursor);
}

void DHelpEditor::on_actionInsert_list_item_triggered()
{
    wrapSelection(QStringLiteral("li"));
}

void DHelpEditor::on_actionMakeTranslatable_triggered()
{
    wrapSelection(QStringLiteral("t"));
}

void DHelpEditor::on_actionInsert_table_triggered()
{
    DDynaDial dialog(this);
    // Rows and columns range from 1 to 100, defaulting to 2.
    dialog.addIntField("rows", tr("Rows"), 2, 1, 100, 1);
    dialog.addIntField("cols", tr("Cols"), 2, 1, 100, 1);
    dialog.addBoolField("compact", tr("Compact"), false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int rows = dialog.value("rows").toInt();
    const int cols = dialog.value("cols").toInt();
    const bool compact = dialog.value("compact").toBool();
    QStringList lines{QStringLiteral("<table>")};
    for (int row = 0; row < rows; ++row) {
        // A compact 2×2 table puts each row on one line, "\t<tr><td></td><td></td></tr>".
        // Otherwise each cell gets a line of its own, indented by two tabs.
        if (compact) {
            QString line = QStringLiteral("\t<tr>");
            for (int col = 0; col < cols; ++col)
                line += QStringLiteral("<td></td>");
            lines.append(line + QStringLiteral("</tr>"));
        } else {
            lines.append(QStringLiteral("\t<tr>"));
            for (int col = 0; col < cols; ++col)
                lines.append(QStringLiteral("\t\t<td></td>"));
            lines.append(QStringLiteral("\t</tr>"));
        }
    }
    lines.append(QStringLiteral("</table>"));
    insertAtLineStart(lines.join(QLatin1Char('\n')));
}

void DHelpEditor::on_actionInsert_image_from_clipboard_triggered()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // A current topic is required because the suggested image name starts from its page name.
    if (!m_currentItem || !data || !data->hasImage())
        return;
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return;
    bool ok = false;
    // The suggested name is the page name with a trailing dash, for example "draw-tools-".
    QString name = QInputDialog::getText(this, tr("html"), tr("image name:"), QLineEdit::Normal,
                                         MHelpEngine::fileNameOf(m_currentItem->id()) + QLatin1Char('-'), &ok)
                       .trimmed();
    if (!ok || name.isEmpty())
        return;
    // "shot" is saved as "shot.png". A name already ending in ".png" is kept as typed.
    if (!name.endsWith(QLatin1String(".png")))
        name += QStringLiteral(".png");
    // The name must be a single file name: no separator, "." or "..", so the image cannot land
    // outside the images folder.
    if (!MHelpEngine::isSafePageName(name)) {
        QMessageBox::critical(this, tr("help"), tr("An image name cannot hold a folder: %1").arg(name));
        return;
    }
    const QString path = m_engine->helpDir(MHelpEngine::SourceMode, MHelpEngine::ImagesKind) + name;
    if (QFileInfo::exists(path)
        && QMessageBox::question(this, tr("help"), tr("The file already exists. Continue?"),
                                 QMessageBox::Ok | QMessageBox::Cancel)
            != QMessageBox::Ok)
        return;
    // Only images wider than 800 pixels are shrunk, to fit an 800×800 box with the same ratio:
    // 1600×900 becomes 800×450.
    if (image.width() > 800)
        image = image.scaled(800, 800, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!image.save(path, "PNG")) {
        QMessageBox::critical(this, tr("help"), tr("Unable to write %1.").arg(path));
        return;
    }
    // The images folder sits inside the source pages folder, so "images/name" resolves relative to
    // the page.
    ui->textEdit->insertPlainText(QStringLiteral("<img src=\"%1/%2\">").arg(QStringLiteral("images"), name));
}

void DHelpEditor::on_actionInsert_image_from_file_triggered()
{
    const QString folder = m_engine->helpDir(MHelpEngine::SourceMode, MHelpEngine::ImagesKind);
    QFileDialog dialog(this, tr("Images"), folder);
    dialog.setNameFilters(MUtility::imageFileFilter(false));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList lines;
    for (const QString &file : dialog.selectedFiles())
        lines.append(QStringLiteral("<img src=\"%1/%2\">").arg(QStringLiteral("images"), QDir(folder).relativeFilePath(file)));
    ui->textEdit->insertPlainText(lines.join(QLatin1Char('\n')));
}

void DHelpEditor::on_actionInsert_internal_link_triggered()
{
    DTopicLink dialog(m_engine, this);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedItem())
        return;
    const QString selected = ui->textEdit->textCursor().selectedText();
    // The selected text becomes the link text, or the topic's escaped title when nothing is
    // selected.
    insertLink(dialog.selectedId(), selected.isEmpty() ? dialog.selectedTitle().toHtmlEscaped() : selected);
}

void DHelpEditor::on_actionInsert_external_link_triggered()
{
    bool ok = false;
    const QString address = QInputDialog::getText(this, tr("html"), tr("href:"), QLineEdit::Normal,
                                                  QStringLiteral("http://"), &ok);
    // A cancelled dialog inserts nothing. With nothing selected, insertLink uses the word under
    // the cursor as the link text.
    if (ok)
        insertLink(address, ui->textEdit->textCursor().selectedText());
}

void DHelpEditor::on_actionInsert_topic_childs_triggered()
{
    if (!m_currentItem)
        return;
    DDynaDial dialog(this);
    dialog.addBoolField("asList", tr("As a ul list"), true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool asList = dialog.value("asList").toBool();
    QStringList lines;
    for (int i = 0; i < m_currentItem->childCount(); ++i) {
        const MHelpItem *child = m_currentItem->child(i);
        // Each child gives one line: a translatable link from its escaped title to its page,
        // inside <li> or <p>.
        lines.append(QStringLiteral("<%3><a href=\"%1\"><t>%2</t></a></%3>")
                         .arg(QString(MHelpEngine::fileNameOf(child->id()) + QStringLiteral(".html")).toHtmlEscaped(),
                              child->title().toHtmlEscaped(), asList ? QStringLiteral("li") : QStringLiteral("p")));
    }
    if (asList) {
        // The <ul> wrapper is added only in list mode, around all the child lines.
        lines.prepend(QStringLiteral("<ul>"));
        lines.append(QStringLiteral("</ul>"));
    }
    insertAtLineStart(lines.join(QLatin1Char('\n')));
}

void DHelpEditor::on_actionInsert_topic_title_triggered()
{
    if (m_currentItem)
        ui->textEdit->insertPlainText(m_currentItem->title().toHtmlEscaped());
}

void DHelpEditor::on_actionClear_tags_triggered()
{
    QTextCursor cursor = ui->textEdit->textCursor();
    // Without a selection there is nothing whose tags could be cleared.
    if (!cursor.hasSelection())
        return;
    QString text = cursor.selectedText();
    cursor.insertText(text.remove(tagPattern()));
    ui->textEdit->setTextCursor(cursor);
}

void DHelpEditor::on_actionEdit_index_triggered()
{
    // The id is kept as a string because accepting the dialog reloads the index, and the current
    // topic object does not survive that.
    const QString currentId = m_currentItem ? m_currentItem->id() : QString();
    if (m_currentItem && ui->textEdit->document()->isModified())
        saveTopic(m_currentItem);
    DHelpIndexEditor dialog(m_engine, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ui->treeView->expandAll();
    // The tree was rebuilt: the topic being edited is found again by its page name.
    for (MHelpItem *item : m_engine->allTopics()) {
        // Comparing page names lets an id written as "drawTools" match "draw-tools" after the
        // rewrite.
        if (MHelpEngine::fileNameOf(item->id()) == MHelpEngine::fileNameOf(currentId)) {
            selectItem(item);
            break;
        }
    }
    // This loads the topic found again. If none matched, the editor follows whatever topic the
    // tree has current.
    selectionChanged();
}

void DHelpEditor::on_actionCheck_index_triggered()
{
    m_engine->checkIndex();
}

void DHelpEditor::on_actionCopy_topic_id_triggered()
{
    if (const MHelpItem *item = selectedItem())
        QGuiApplication::clipboard()->setText(item->id());
}

void DHelpEditor::on_actionExtract_html_form_ui_triggered()
{
    if (!m_currentItem)
        return;
    // Confirmation is asked only when there is text that the generated HTML would replace.
    if (!ui->textEdit->toPlainText().isEmpty()
        && QMessageBox::question(this, tr("Html"), tr("Are you sure?"), QMessageBox::Ok | QMessageBox::Cancel)
            != QMessageBox::Ok)
        return;
    // The whole document is replaced with the generated HTML, which is also copied to the
    // clipboard. When the engine finds no matching interface object, the result is empty.
    const QString html = m_engine->getHtml(m_currentItem);
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.insertText(html);
    QGuiApplication::clipboard()->setText(html);
}

void DHelpEditor::on_actionSave_triggered()
{
    saveTopic(m_currentItem);
}

void DHelpEditor::on_actionGrab_widget_triggered()
{
    DGrabWidget grab(this);
    grab.exec();
}

void DHelpEditor::on_actionFind_triggered()
{
    m_finder->getTextToFind();
    ui->findEdit->setText(m_finder->textToFind());
    if (!m_finder->textToFind().isEmpty())
        m_finder->find();
}

void DHelpEditor::on_actionFind_next_triggered()
{
    m_finder->findNext();
}

void DHelpEditor::on_actionFind_previous_triggered()
{
    m_finder->findPrev();
}

void DHelpEditor::on_actionReplace_triggered()
{
    m_finder->set_replaceText(ui->replaceEdit->text());
    m_finder->replace();
}

void DHelpEditor::on_actionReplace_all_triggered()
{
    m_finder->set_replaceText(ui->replaceEdit->text());
    m_finder->replaceAll();
}

void DHelpEditor::on_actionExtract_texts_triggered()
{
    QString why;
    // The catalogue for "en" is rebuilt from the <t> texts of every page.
    if (m_engine->writePoFile(QStringLiteral("en"), &why))
        QMessageBox::information(this, QString(), tr("Traductions extraites !"));
    else
        QMessageBox::critical(this, QString(), why);
}

void DHelpEditor::on_actionTranslate_fr_to_en_triggered()
{
    // Both files come from the "translation" folder under the help root, paired line by line with
    // the extracted texts.
    const QString folder = m_engine->helpRoot() + QStringLiteral("translation/");
    m_engine->translate(folder + QStringLiteral("fr.txt"), folder + QStringLiteral("en.txt"));
}

void DHelpEditor::on_actionUntextify_selection_triggered()
{
    QTextCursor cursor = selectionOrDocument();
    QString text = cursor.selectedText();
    // Every <t> and </t> in the selection, or in the whole document, is removed.
    text.remove(QStringLiteral("<t>")).remove(QStringLiteral("</t>"));
    cursor.insertText(text);
}

void DHelpEditor::on_actionTextify_selection_triggered()
{
    QTextCursor cursor = selectionOrDocument();
    QString text = cursor.selectedText();
    for (const char *tag : {"p", "h1", "h2", "h3", "li"}) {
        const QString name = QLatin1String(tag);
        // A <t> is added after each opening p, h1–h3 or li tag not already followed by one, and a
        // </t> before each closing tag not already preceded by one. "<p>Hi</p>" becomes
        // "<p><t>Hi</t></p>", and a second run changes nothing.
        text.replace(QRegularExpression(QStringLiteral("<%1>(?![<]t[>])").arg(name)), QStringLiteral("<%1><t>").arg(name));
        text.replace(QRegularExpression(QStringLiteral("(?<![<]/t[>])</%1>").arg(name)),
                     QStringLiteral("</t></%1>").arg(name));
    }
    cursor.insertText(text);
}

void DHelpEditor::on_actionDelete_redondant_blank_lines_triggered()
{
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.select(QTextCursor::Document);
    static const QRegularExpression blank(QStringLiteral("^\\s*$"));
    QStringList kept;
    bool previousBlank = false;
    for (const QString &line : cursor.selectedText().split(paragraph)) {
        // Runs of blank or whitespace-only lines shrink to their first line: "a", "", "  ", "b"
        // keeps "a", "", "b".
        const bool isBlank = blank.match(line).hasMatch();
        if (!(isBlank && previousBlank))
            kept.append(line);
        previousBlank = isBlank;
    }
    // The whole document is replaced in one insertion.
    cursor.insertText(kept.join(paragraph));
}

void DHelpEditor::on_actionWrap_text_toggled(bool on)
{
    ui->textEdit->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}
