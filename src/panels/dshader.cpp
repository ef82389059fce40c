/*
 * Main window for editing one effect's source (an MShader) with GLSL highlighting, find and
 * replace, parameter templates, section markers and saved code fragments. setShader loads the text
 * and setMode switches between read-only and editable, enabling the editing actions accordingly.
 * compile checks a copy of the text in a separate offscreen OpenGL context and reports in the
 * console dock. Saving writes through MShader::save and emits shaderModified; closing asks about
 * unsaved edits and stores the window layout.
 */
#include "dshader.h"
#include "ui_dshader.h"

#include "dsnippet.h"
#include "dtextureparam.h"
#include "mclipboardoffer.h"
#include "mconnector.h"
#include "meditor.h"
#include "meditorparserglsl.h"
#include "mlogger.h"
#include "mopengl.h"
#include "msettings.h"
#include "mshader.h"
#include "msnippet.h"
#include "msnippetlist.h"
#include "mtextfinder.h"
#include "mwidgetutility.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {
// Settings keys under which the window geometry and dock state are kept between sessions.
const char kGeometryKey[] = "ShaderEditor/Geometry";
const char kStateKey[] = "ShaderEditor/State";
// Bounds of the editor font point size that stepFontSize clamps to.
const int kMaximumFontSize = 70;
const int kMinimumFontSize = 5;
} // namespace

DShader::DShader(MSnippetList *snippets, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::DShader)
    , m_snippets(snippets)
    , m_connector(new MConnector(this))
    , m_clipboard(new MClipboardOffer(this))
{
    ui->setupUi(this);
    MEditor *editor = ui->sourceEdit;
    // The window opens read-only until setMode says otherwise.
    m_mode = ReadOnly;
    editor->setReadOnly(true);
    updateActions();
    updateTitle();

    // The highlighter is attached to the editor's document, and search later sets its highlighted
    // term.
    m_highlighter = new MEditorParserGLSL(this);
    m_highlighter->setDocument(editor->document());

    m_finder = new MTextFinder(this);
    m_finder->set_textEdit(editor);

    ui->actionUndo->setEnabled(editor->document()->isUndoAvailable());
    ui->actionRedo->setEnabled(editor->document()->isRedoAvailable());
    ui->actionCut->setEnabled(false);
    ui->actionCopy->setEnabled(false);

    ui->consoleEdit->setFont(MEditor::settingsFont());
    ui->menuBar->setNativeMenuBar(false);

    QSettings *store = MSettings::instance();
    restoreGeometry(store->value(QLatin1String(kGeometryKey)).toByteArray());
    restoreState(store->value(QLatin1String(kStateKey)).toByteArray(), 0);

    // The connections are made only when the connector reports none yet; each one is registered
    // with it.
    if (m_connector->isConnected())
        return;
    QTextDocument *document = editor->document();
    // The Undo and Redo actions follow the document's availability. Cut is enabled only with a
    // selection in an editable mode, and Copy with any selection.
    m_connector->add(connect(document, &QTextDocument::undoAvailable, ui->actionUndo, &QAction::setEnabled))
        ->add(connect(document, &QTextDocument::redoAvailable, ui->actionRedo, &QAction::setEnabled))
        ->add(connect(ui->actionUndo, &QAction::triggered, editor, &QPlainTextEdit::undo))
        ->add(connect(ui->actionRedo, &QAction::triggered, editor, &QPlainTextEdit::redo))
        ->add(connect(ui->actionCut, &QAction::triggered, editor, &QPlainTextEdit::cut))
        ->add(connect(ui->actionCopy, &QAction::triggered, editor, &QPlainTextEdit::copy))
        ->add(connect(ui->actionPaste, &QAction::triggered, editor, &QPlainTextEdit::paste))
        ->add(connect(ui->actionSelect_all, &QAction::triggered, editor, &QPlainTextEdit::selectAll))
        ->add(connect(editor, &QPlainTextEdit::copyAvailable, this,
                      [this](bool available) { ui->actionCut->setEnabled(available && m_mode != ReadOnly); }))
        ->add(connect(editor, &QPlainTextEdit::copyAvailable, ui->actionCopy, &QAction::setEnabled))
        ->add(connect(m_clipboard, &MClipboardOffer::changed, this, &DShader::clipboardDataChanged))
        ->add(connect(ui->btnWholeWord, &QToolButton::clicked, m_finder, &MTextFinder::set_wholeWord))
        ->add(connect(ui->btnCaseSensitive, &QToolButton::clicked, m_finder, &MTextFinder::set_caseSensitive))
        ->add(connect(ui->btnCaseSensitive, &QToolButton::clicked, this, &DShader::search))
        ->add(connect(ui->btnWholeWord, &QToolButton::clicked, this, &DShader::search))
        ->add(connect(ui->btnFind, &QPushButton::clicked, this, &DShader::on_actionFind_triggered))
        ->add(connect(ui->btnNext, &QPushButton::clicked, this, &DShader::on_actionFind_next_triggered))
        ->add(connect(ui->btnPrevious, &QPushButton::clicked, this, &DShader::on_actionFind_previous_triggered))
        ->add(connect(ui->btnReplace, &QPushButton::clicked, this, &DShader::on_actionReplace_triggered))
        ->add(connect(ui->btnReplaceAll, &QPushButton::clicked, this, &DShader::on_actionReplace_all_triggered))
        ->add(connect(ui->searchEdit, &QLineEdit::textChanged, this, &DShader::search))
        ->add(connect(ui->searchEdit, &QLineEdit::returnPressed, this, &DShader::on_actionFind_next_triggered))
        ->add(connect(ui->actionCompile, &QAction::triggered, this, &DShader::compileSource))
        ->add(connect(ui->actionInsert_params_section, &QAction::triggered, this, &DShader::insertParamsSection))
        ->add(connect(ui->actionInsert_functions_section, &QAction::triggered, this, &DShader::insertFunctionsSection))
        ->add(connect(ui->actionInsert_float_param, &QAction::triggered, this, &DShader::insertFloat))
        ->add(connect(ui->actionInsert_bolean_param, &QAction::triggered, this, &DShader::insertBool))
        ->add(connect(ui->actionInsert_enum_param, &QAction::triggered, this, &DShader::insertEnum))
        ->add(connect(ui->actionInsert_color_param, &QAction::triggered, this, &DShader::insertColor))
        ->add(connect(ui->actionInsert_2D_texture_param, &QAction::triggered, this, &DShader::insertTexture))
        ->add(connect(ui->actionInsert_code_fragment, &QAction::triggered, this, &DShader::insertCodeFragment))
        ->add(connect(ui->actionAdd_code_fragment, &QAction::triggered, this, &DShader::addCodeFragment))
        ->add(connect(ui->actionSave, &QAction::triggered, this, &DShader::save))
        ->add(connect(editor, &MEditor::escapeKeyPressed, m_highlighter, &MEditorParser::resetSearch))
        ->add(connect(editor, &MEditor::insertCodeFragment, this, &DShader::insertCodeFragment));
}

DShader::~DShader()
{
    delete ui;
}

void DShader::setShader(MShader *shader)
{
    // The shader is not owned here; a null one leaves an empty editor and the plain title.
    m_shader = shader;
    // What the last check said was of the effect shown before.
    ui->consoleEdit->clear();
    ui->sourceEdit->setPlainText(shader ? shader->source() : QString());
    // Loading the text does not count as an edit, so closing straight away asks nothing.
    ui->sourceEdit->setModified(false);
    updateTitle();
}

void DShader::setMode(int mode)
{
    m_mode = mode;
    ui->sourceEdit->setReadOnly(m_mode == ReadOnly);
    updateActions();
    updateTitle();
}

void DShader::updateTitle()
{
    if (!m_shader) {
        setWindowTitle(tr("Source editor"));
        return;
    }
    // The title is the effect's description, with a read-only suffix in ReadOnly mode.
    setWindowTitle(m_shader->description() + (m_mode == ReadOnly ? tr(" - read only") : QString()));
}

void DShader::updateActions()
{
    // Each listed editing action is enabled exactly when the mode allows edits.
    const bool editable = m_mode != ReadOnly;
    for (QAction *action :
         {ui->actionCut, ui->actionReplace, ui->actionReplace_all, ui->actionPaste,
          ui->actionInsert_params_section, ui->actionInsert_functions_section, ui->actionInsert_float_param,
          ui->actionInsert_bolean_param, ui->actionInsert_enum_param, ui->actionInsert_color_param,
          ui->actionInsert_2D_texture_param, ui->actionInsert_code_fragment, ui->actionIncrease_font_size,
          ui->actionInsert_options_section})
        action->setEnabled(editable);
}

void DShader::clipboardDataChanged()
{
    // Paste needs both an editable mode and text on the clipboard.
    ui->actionPaste->setEnabled(m_mode != ReadOnly && m_clipboard->offersText());
}

void DShader::console(const QString &text)
{
    ui->consoleEdit->appendPlainText(text);
}

bool DShader::compile()
{
    // With no effect loaded there is nothing to check, and this counts as success.
    if (!m_shader)
        return true;
    ui->dockWidget->show();
    ui->consoleEdit->clear();
    // Reset before the check, so a context failure leaves it true and adds no warning.
    m_everyLineRead = true;

    // The check runs in a context of its own; whatever context was current
    // (the document's) is current again afterwards.
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    // The unique pointers destroy the context and the surface on every return path.
    std::unique_ptr<QOpenGLContext> context(new QOpenGLContext());
    context->setFormat(QSurfaceFormat::defaultFormat());
    std::unique_ptr<QOffscreenSurface> surface(new QOffscreenSurface());
    surface->setFormat(QSurfaceFormat::defaultFormat());
    surface->create();
    // On failure the previous context is made current again before returning, just as on success
    // below.
    if (!context->create() || !surface->isValid() || !context->makeCurrent(surface.get())) {
        console(tr("A system error occurred: unable to create opengl context."));
        if (previous && previousSurface)
            previous->makeCurrent(previousSurface);
        return false;
    }

    bool good = false;
    {
        // A separate MShader is checked, so the edited text never reaches the open effect until it
        // is saved.
        MShader probe;
        probe.set_type(m_shader->type());
        const QString text = ui->sourceEdit->toPlainText();
        probe.set_source(text);
        bool built = false;
        // Builds the full fragment source from the effect text. When built is false, errorText
        // explains why and no compile is tried.
        const QString source = probe.buildFragmentSource(&built);
        if (!built) {
            console(probe.errorText());
        } else {
            if (!probe.errorText().isEmpty()) {
                console(tr("warning!"));
                console(probe.errorText());
            }
            QString log;
            good = MOpenGL::compileFragmentShader(source, &log);
            if (!good) {
                // Handing the compiler log to the probe lets it work out the first error line and
                // the error text.
                probe.setCompilerLog(log);
                // The line named first, as the editor numbers it.
                const int line = probe.firstErrorLine();
                if (line > 0) {
                    console(tr("Error near line %1").arg(line));
                    console(text.split(QLatin1Char('\n')).value(line - 1).trimmed());
                    console(QString());
                }
                console(probe.errorText());
                // Scrolls the console back to the top, so the first message is the one seen.
                ui->consoleEdit->moveCursor(QTextCursor::Start);
            }
        }
        // Kept for compileSource, which warns when lines of the source were read by nothing.
        m_everyLineRead = probe.everyLineRead();
    }
    context->doneCurrent();
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
    return good;
}

void DShader::compileSource()
{
    if (!compile())
        console(tr("An error has occurred during compilation."));
    else if (m_everyLineRead)
        console(tr("The effect was successfully compiled!"));
    else
        console(tr("The effect was compiled, but lines of its source were read by nothing: see the warning above."));
}

void DShader::storeAndSave(bool compiled)
{
    // Kept so that a failed save can put the effect's source back. The caller must ensure m_shader
    // is not null.
    const QString previous = m_shader->source();
    m_shader->set_source(ui->sourceEdit->toPlainText());
    if (!m_shader->save()) {
        // Nothing reached the file: the effect keeps what its file holds, the
        // text stays modified and no one is told of a change.
        m_shader->set_source(previous);
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effect source editor"),
                              tr("Unable to save the effect to %1.").arg(m_shader->fileName()));
        return;
    }
    // The compile result is passed along with the shader. The editor is marked unmodified only
    // after a successful write, so closeEvent can tell whether the save worked.
    emit shaderModified(m_shader, compiled);
    ui->sourceEdit->setModified(false);
}

void DShader::save()
{
    if (!m_shader)
        return;
    // Saving is asked for where nothing can be saved: said, rather than a
    // key that silently does nothing.
    if (m_mode == ReadOnly) {
        // The message names a brush engine or an effect, depending on the shader type.
        const bool engine = m_shader->type() == MShader::BrushShader;
        MWidgetUtility::showMessage(
            QMessageBox::Information, tr("Effect source editor"),
            (engine ? tr("The brush engine %1 is open read only: nothing is saved.")
                    : tr("The effect %1 is open read only: nothing is saved."))
                .arg(m_shader->description()),
            QMessageBox::Ok, QMessageBox::NoButton,
            engine ? tr("Duplicate the brush engine and edit the duplicated version to keep changes.")
                   : tr("Duplicate the effect and edit the duplicated version to keep changes."));
        return;
    }
    // An unmodified text is neither compiled nor written.
    if (!ui->sourceEdit->isModified())
        return;
    const bool compiled = compile();
    // When the compile fails, only the second answer, "Don't save", stops the save; choosing Save
    // writes the text anyway.
    if (!compiled
        && MWidgetUtility::askChoice({tr("Save"), tr("Don't save")}, tr("An error occurred during compilation."),
                               tr("Do you want to save modifications anyway?"))
               == 1)
        return;
    storeAndSave(compiled);
}

void DShader::showEvent(QShowEvent *event)
{
    // Its own size, or the one kept from another screen, may be larger than
    // this one: the compile output at its bottom must stay in view, and
    // the code keep the most of the room.
    MWidgetUtility::fitToScreen(this);
    // For example, a window 900 pixels high limits the compile dock to 300 pixels.
    const int most = height() / 3;
    if (ui->dockWidget->height() > most)
        resizeDocks({ui->dockWidget}, {most}, Qt::Vertical);
    QMainWindow::showEvent(event);
}

void DShader::keyPressEvent(QKeyEvent *event)
{
    // What the editor and the fields leave of Escape closes the window, as
    // File > Exit does, asking first about unsaved edits.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void DShader::closeEvent(QCloseEvent *event)
{
    QSettings *store = MSettings::instance();
    // The layout is stored even if the close is cancelled below.
    store->setValue(QLatin1String(kGeometryKey), saveGeometry());
    store->setValue(QLatin1String(kStateKey), saveState(0));
    // A close with no effect, no edits or in read-only mode goes ahead without a question.
    if (!m_shader || !ui->sourceEdit->isModified() || m_mode == ReadOnly) {
        event->accept();
        return;
    }
    const bool compiled = compile();
    // The question depends on whether the text compiled. Cancel, the third choice, is passed as
    // the default answer.
    const int choice =
        compiled ? MWidgetUtility::askChoice({tr("Save"), tr("Don't save"), tr("Cancel")}, tr("Save effect."),
                                       tr("Effect has been modified, do you want to save modifications?"), 2)
                 : MWidgetUtility::askChoice({tr("Save"), tr("Don't save"), tr("Cancel")},
                                       tr("An error occurred during compilation."),
                                       tr("Do you want to save modifications anyway?"), 2);
    if (choice == 0) {
        storeAndSave(compiled);
        // If the write failed, the text is still marked modified, so the window stays open with
        // the edits kept.
        if (ui->sourceEdit->isModified()) {
            event->ignore();
            return;
        }
        event->accept();
    } else if (choice == 1) {
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------- templates and sections

void DShader::insertTemplateLine(const QString &text)
{
    // Each insertion does nothing in read-only mode.
    if (m_mode == ReadOnly)
        return;
    // The template goes at the start of the cursor's line and is followed by a new line, which
    // pushes the current line down below it.
    QTextCursor cursor = ui->sourceEdit->textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.insertText(text);
    cursor.insertBlock();
}

void DShader::insertFloat()
{
    insertTemplateLine(QStringLiteral("float varName = 0.0 \"description\" min = 0.0 max = 1.0 increment = 0.01;"));
}

void DShader::insertBool()
{
    insertTemplateLine(QStringLiteral("bool varName = false \"description\";"));
}

void DShader::insertColor()
{
    insertTemplateLine(QStringLiteral("color varName = rgb(255, 255, 255) \"description\";"));
}

void DShader::insertEnum()
{
    if (m_mode == ReadOnly)
        return;
    QTextCursor cursor = ui->sourceEdit->textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    // The four lines form one edit block, so a single undo removes the whole enum.
    cursor.beginEditBlock();
    for (const QString &line : {QStringLiteral("enum varName = 0 \"description\" enum values ="),
                                QStringLiteral("   0 \"value 0\""), QStringLiteral("   1 \"value 1\""),
                                QStringLiteral("   2 \"value 2\";")}) {
        cursor.insertText(line);
        cursor.insertBlock();
    }
    cursor.endEditBlock();
}

void DShader::insertTexture()
{
    if (m_mode == ReadOnly)
        return;
    DTextureParam dialog(this);
    // The declaration from the texture dialog is inserted only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        insertTemplateLine(dialog.declaration());
}

QTextCursor DShader::findSection(const QString &keyword) const
{
    const QTextCursor from = ui->sourceEdit->textCursor();
    // Searches forward from the end of the current selection, ignoring case, with the keyword used
    // as a pattern. It returns a null cursor when no match lies after that point.
    return ui->sourceEdit->document()->find(QRegularExpression(keyword, QRegularExpression::CaseInsensitiveOption),
                                            from.selectionEnd());
}

void DShader::selectOrInsertSection(const QString &keyword)
{
    if (m_mode == ReadOnly)
        return;
    const QTextCursor found = findSection(keyword);
    if (!found.isNull()) {
        // An existing marker is selected rather than added a second time.
        ui->sourceEdit->setTextCursor(found);
        return;
    }
    QTextCursor cursor = ui->sourceEdit->textCursor();
    // When no marker is found, it is typed at the cursor on a line of its own, replacing any
    // selection.
    cursor.insertText(keyword);
    cursor.insertBlock();
    ui->sourceEdit->setTextCursor(cursor);
}

void DShader::insertParamsSection()
{
    selectOrInsertSection(QStringLiteral("@params"));
}

void DShader::on_actionInsert_options_section_triggered()
{
    selectOrInsertSection(QStringLiteral("@options"));
}

void DShader::insertFunctionsSection()
{
    if (m_mode == ReadOnly)
        return;
    const QTextCursor found = findSection(QStringLiteral("@functions"));
    if (!found.isNull()) {
        ui->sourceEdit->setTextCursor(found);
        return;
    }
    const QTextCursor main = findSection(QStringLiteral("@main"));
    // The functions marker is placed only relative to @main; with no @main after the cursor,
    // nothing is inserted.
    if (main.isNull())
        return;
    QTextCursor cursor = main;
    cursor.clearSelection();
    // Inserting at the start of @main's line puts @functions on the line just before it.
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.insertText(QStringLiteral("@functions"));
    cursor.insertBlock();
    ui->sourceEdit->setTextCursor(cursor);
}

// ---------------------------------------------------------------- code fragments

void DShader::insertCodeFragment()
{
    if (m_mode == ReadOnly)
        return;
    // The fragment dialog chooses from the shared snippet list.
    DSnippet dialog(m_snippets, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextCursor cursor = ui->sourceEdit->textCursor();
    cursor.insertText(dialog.text());
    cursor.insertBlock();
    ui->sourceEdit->setTextCursor(cursor);
}

void DShader::addCodeFragment()
{
    // The editor separates the selected lines with U+2029; a fragment keeps "\n".
    const QString source = ui->sourceEdit->textCursor().selectedText().replace(QChar::ParagraphSeparator,
                                                                                QLatin1Char('\n'));
    bool ok = false;
    const QString description =
        QInputDialog::getText(this, tr("Snippet"), tr("Snippet description:"), QLineEdit::Normal, QString(), &ok);
    // The fragment is added when the description dialog is accepted, even with an empty
    // description or an empty selection.
    if (!ok)
        return;
    auto *snippet = new MSnippet();
    snippet->set_description(description);
    snippet->set_source(source);
    // The new snippet goes into the shared list, which writes it out at once.
    m_snippets->append(snippet);
    m_snippets->saveItem(snippet);
}

// ---------------------------------------------------------------- find and replace

void DShader::search()
{
    const QString text = ui->searchEdit->text();
    // This runs on every change in the search field or its option buttons, and it refreshes both
    // the highlighting and the found match.
    m_highlighter->setSearch(text, ui->btnCaseSensitive->isChecked(), ui->btnWholeWord->isChecked());
    m_finder->set_textToFind(text);
    m_finder->find();
}

void DShader::on_actionFind_triggered()
{
    MEditor *editor = ui->sourceEdit;
    // With nothing selected, the word under the cursor becomes the search term.
    if (!editor->textCursor().hasSelection()) {
        QTextCursor cursor = editor->textCursor();
        cursor.select(QTextCursor::WordUnderCursor);
        editor->setTextCursor(cursor);
    }
    const QString text = editor->textCursor().selectedText();
    // When the text differs from the field's, setting it also runs search through the field's
    // textChanged connection.
    ui->searchEdit->setText(text);
    m_finder->set_textToFind(text);
    // An empty term searches for nothing and leaves the highlighting unchanged.
    if (!text.isEmpty()) {
        m_finder->find();
        m_highlighter->setSearch(text, ui->btnCaseSensitive->isChecked(), ui->btnWholeWord->isChecked());
    }
}

void DShader::on_actionFind_next_triggered()
{
    m_finder->findNext();
}

void DShader::on_actionFind_previous_triggered()
{
    m_finder->findPrev();
}

void DShader::on_actionReplace_triggered()
{
    if (m_mode == ReadOnly)
        return;
    // Replace uses whatever the replace field holds at the moment it is pressed.
    m_finder->set_replaceText(ui->replaceEdit->text());
    m_finder->replace();
}

void DShader::on_actionReplace_all_triggered()
{
    if (m_mode == ReadOnly)
        return;
    m_finder->set_replaceText(ui->replaceEdit->text());
    m_finder->replaceAll();
}

// ---------------------------------------------------------------- view

void DShader::stepFontSize(int step)
{
    QFont font = ui->sourceEdit->font();
    // Point sizes are clamped to 5 to 70, so one step up from 70 stays at 70.
    const int size = qBound(kMinimumFontSize, font.pointSize() + step, kMaximumFontSize);
    font.setPointSize(size);
    ui->sourceEdit->setFont(font);
    // The new size is stored in the settings as well as applied to the editor.
    MSettings::instance()->set_editorFontSize(size);
}

void DShader::on_actionIncrease_font_size_triggered()
{
    stepFontSize(1);
}

void DShader::on_actionDecrease_font_size_triggered()
{
    stepFontSize(-1);
}

void DShader::on_actionExit_triggered()
{
    close();
}

void DShader::on_actionCopyFormatted_triggered()
{
    const QString html = ui->sourceEdit->formattedHtml();
    // The clipboard takes ownership of the mime data that is handed to it.
    auto *data = new QMimeData();
    data->setHtml(html);
    QApplication::clipboard()->setMimeData(data);
    MLogger::debug(QStringLiteral("dshader::on_actionCopyFormatted_triggered ") + html);
}

void DShader::on_actionShow_compilation_panel_triggered()
{
    ui->dockWidget->show();
}
