// The effect source editor window: the compile check on the GPU, saving and
// closing with their questions, read-only mode, templates and sections, code
// fragments and find.

#include "dshader.h"
#include "dtextureparam.h"
#include "meditor.h"
#include "mfolders.h"
#include "mlogger.h"
#include "msettings.h"
#include "mshader.h"
#include "msnippet.h"
#include "msnippetlist.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmodaldriver.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTableView>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QOpenGLContext>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// Parses into a params section with one float and a main body that scales the current layer's
// colour, so both section reading and GLSL compilation succeed.
const QString kGood = QStringLiteral("@params\n"
                                     "float amount = 0.5 \"amount\";\n"
                                     "@main\n"
                                     "vec4 c = texture(f_currentLayerTexture, v_texCoords0);\n"
                                     "f_color = vec4(c.rgb * amount, c.a);\n");
// Its sections read correctly, but the body uses an undeclared name, so only the GLSL compiler
// rejects it.
const QString kBadGlsl = QStringLiteral("@main\n"
                                        "vec4 c = texture(f_currentLayerTexture, v_texCoords0);\n"
                                        "f_color = c * undefinedThing;\n");
} // namespace

// The fields hold one open editor window with its effect and fragment list; open replaces the
// window and the effect for every call, and cleanup resets the window before the effect.
class TestShaderEditor : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before the application object exists, which is when shared OpenGL
    // context setup has to be done.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    // Kept across tests unless a test replaces it; open creates it only when none exists.
    std::unique_ptr<MSnippetList> snippets;
    std::unique_ptr<DShader> window;
    std::unique_ptr<MShader> shader;

    // Each helper looks the child up by object name on every call, so it always sees the window
    // from the latest open.
    MEditor *editor() const { return window->findChild<MEditor *>(QStringLiteral("sourceEdit")); }
    QPlainTextEdit *console() const { return window->findChild<QPlainTextEdit *>(QStringLiteral("consoleEdit")); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

    // A failing QVERIFY here returns from open only; the caller goes on, but the test is already
    // marked failed.
    void open(const QString &source, int mode = DShader::Editable)
    {
        shader.reset(new MShader());
        // Each effect gets a fresh id, and its file name follows the id, as failedWriteIsNoSave
        // relies on.
        shader->set_id(MParamList::newItemId());
        shader->set_description(QStringLiteral("test effect"));
        shader->set_source(source);
        if (!snippets)
            snippets = std::make_unique<MSnippetList>();
        window.reset(new DShader(snippets.get()));
        window->setShader(shader.get());
        window->setMode(mode);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Types a line at the end of the source, from the keyboard.
    void typeLine(const QString &text)
    {
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor(), text);
    }

    // Puts the editor's cursor at the start of the line holding the text.
    void cursorTo(const QString &text)
    {
        // find returns a null cursor when the text is absent, which fails here instead of leaving
        // the cursor where it was.
        QTextCursor cursor = editor()->document()->find(text);
        QVERIFY(!cursor.isNull());
        cursor.movePosition(QTextCursor::StartOfBlock);
        editor()->setTextCursor(cursor);
    }

    // Success is read from the console's final line, so a run that ends with a warning counts as
    // not compiled.
    bool compiles()
    {
        action("actionCompile")->trigger();
        return console()->toPlainText().endsWith(QStringLiteral("The effect was successfully compiled!"));
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy can record the MShader pointer from shaderModified, and value<MShader *>()
        // can read it back, only once the type is registered.
        qRegisterMetaType<MShader *>();
    }
    void cleanup()
    {
        // Removes any dialog handler a test installed, so a queued answer left by a failed test
        // cannot answer the next test's question.
        MWidgetUtility::setDialogHandler({});
        window.reset();
        shader.reset();
    }

    void compileCheck_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("good");
        QTest::newRow("good") << kGood << true;
        QTest::newRow("GLSL error") << kBadGlsl << false;
        QTest::newRow("parameter error") << "@params\nfloat = ;\n@main\nf_color = vec4(1.0);\n" << false;
        // Text no section's reader sees is no compiled effect.
        QTest::newRow("no section at all") << "hello world this is not glsl {{{ ;;; )))" << false;
        // "@mainf_color" is not read as a main section, so the source has no body.
        QTest::newRow("misspelled main") << "@params\nint levels = 2;\n@mainf_color = vec4(1.0);\n" << false;
        // Leading text plus a params section with no body: failure is expected here, unlike
        // unreadTextIsWarned, where a body follows.
        QTest::newRow("text before the sections, no body") << "tint it\n@params\nfloat a;\n" << false;
    }
    void compileCheck()
    {
        QFETCH(QString, source);
        QFETCH(bool, good);
        open(source);
        action("actionCompile")->trigger();
        // Compiling shows the output dock even when it was hidden.
        QVERIFY(window->findChild<QDockWidget *>(QStringLiteral("dockWidget"))->isVisible());
        const QString text = console()->toPlainText();
        QCOMPARE(text.endsWith(QStringLiteral("The effect was successfully compiled!")), good);
        // Exactly one of the two final messages appears on every row.
        QCOMPARE(text.endsWith(QStringLiteral("An error has occurred during compilation.")), !good);
        // The check leaves no context current behind it.
        QVERIFY(!QOpenGLContext::currentContext());
    }

    void glslErrorNamesTheEditorLine()
    {
        open(QStringLiteral("@params\nfloat amount = 1;\n\n") + kBadGlsl);
        action("actionCompile")->trigger();
        // value() returns an empty string past the end, so a short output fails the comparisons
        // instead of crashing the test.
        const QStringList lines = console()->toPlainText().split(QLatin1Char('\n'));
        // The line the painter sees in the editor, and its text.
        QCOMPARE(lines.value(0), QStringLiteral("Error near line 6"));
        QCOMPARE(lines.value(1), QStringLiteral("f_color = c * undefinedThing;"));
        QCOMPARE(lines.value(3), QStringLiteral("Errors during GLSL compilation:"));
        QVERIFY2(lines.value(4).startsWith(QStringLiteral("-- line 6 col ")), qPrintable(lines.join('\n')));
        QVERIFY(lines.value(4).contains(QStringLiteral("undefinedThing")));
        QVERIFY(lines.last().endsWith(QStringLiteral("An error has occurred during compilation.")));
        // The output shows from its top.
        QCOMPARE(console()->textCursor().position(), 0);
    }

    // Text before the first section, with a body left to compile: the
    // effect compiles, but the check does not call it a success.
    void unreadTextIsWarned()
    {
        open(QStringLiteral("tint it a bit\n") + kGood);
        action("actionCompile")->trigger();
        const QString text = console()->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("warning!\nWarning: line 1 col 1: text outside every section is read "
                                                "by nothing: \"tint it a bit\"")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("successfully")));
        QVERIFY(text.endsWith(QStringLiteral("see the warning above.")));
    }

    void saveWritesAndTells_data()
    {
        QTest::addColumn<QString>("source");
        // 0 answers "save anyway" and 1 answers "don't save" to the question asked after a failed
        // check.
        QTest::addColumn<int>("answer");   // to the question when the check fails; -1 none asked
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("compiled");
        QTest::newRow("good source") << kGood << -1 << true << true;
        QTest::newRow("bad source saved anyway") << kBadGlsl << 0 << true << false;
        QTest::newRow("bad source not saved") << kBadGlsl << 1 << false << false;
    }
    void saveWritesAndTells()
    {
        QFETCH(QString, source);
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QFETCH(bool, compiled);
        open(QStringLiteral("@main\n"));
        QSignalSpy modified(window.get(), &DShader::shaderModified);
        MTestDialogScript script;
        // Nothing changed: nothing to save.
        action("actionSave")->trigger();
        QCOMPARE(modified.count(), 0);
        QVERIFY(!QFile::exists(shader->fileName()));

        editor()->selectAll();
        editor()->insertPlainText(source);
        // The answer is queued before the save, so the question it asks is answered from the
        // script.
        if (answer >= 0)
            script.answer(answer);
        action("actionSave")->trigger();
        QCOMPARE(script.requests().size(), answer >= 0 ? 1 : 0);
        if (answer >= 0)
            QCOMPARE(script.requests().at(0).text, QStringLiteral("An error occurred during compilation."));
        QCOMPARE(modified.count(), saved ? 1 : 0);
        QCOMPARE(QFile::exists(shader->fileName()), saved);
        // Only a successful save clears the editor's modified flag.
        QCOMPARE(editor()->isModified(), !saved);
        QCOMPARE(shader->source(), saved ? source : QStringLiteral("@main\n"));
        if (saved) {
            QCOMPARE(modified.at(0).at(0).value<MShader *>(), shader.get());
            // The second signal argument reports whether the saved source compiled, so a source
            // saved anyway reports false.
            QCOMPARE(modified.at(0).at(1).toBool(), compiled);
            MShader read;
            // Loading the written file back proves the text on disk matches what was typed.
            QVERIFY(read.load(shader->fileName()));
            QCOMPARE(read.source(), source);
            // Removed so later rows start without a saved file for this effect.
            QFile::remove(shader->fileName());
        }
    }

    void failedWriteIsNoSave()
    {
        open(QStringLiteral("@main\n"));
        // A slash in the id puts the file in a folder that does not exist, so the write fails.
        shader->set_id(QStringLiteral("no/such"));
        QSignalSpy modified(window.get(), &DShader::shaderModified);
        MTestDialogScript script;
        typeLine(QStringLiteral("f_color = vec4(1.0);"));
        action("actionSave")->trigger();
        QCOMPARE(modified.count(), 0);
        QVERIFY(editor()->isModified());
        QCOMPARE(shader->source(), QStringLiteral("@main\n"));
        // The failed write is reported in a single message, while the effect and the modified flag
        // stay as before.
        QCOMPARE(script.requests().size(), 1);
    }

    void closeAsks_data()
    {
        QTest::addColumn<QString>("typed");
        // Answers index the buttons Save, Don't save and Cancel; -2 stands for closing the box
        // without a button and is sent to the script as -1.
        QTest::addColumn<int>("answer");  // -1: no question expected
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("question");
        QTest::newRow("unmodified") << "" << -1 << true << false << "";
        QTest::newRow("save") << "f_color = vec4(1.0);" << 0 << true << true << "Save effect.";
        QTest::newRow("don't save") << "f_color = vec4(1.0);" << 1 << true << false << "Save effect.";
        QTest::newRow("cancel") << "f_color = vec4(1.0);" << 2 << false << false << "Save effect.";
        // Closing the box counts as Cancel: the window stays open and nothing is saved.
        QTest::newRow("box closed") << "f_color = vec4(1.0);" << -2 << false << false << "Save effect.";
        // A source that fails the check asks a different question but offers the same three
        // buttons.
        QTest::newRow("bad source") << "f_color = nothing;" << 2 << false << false
                                    << "An error occurred during compilation.";
    }
    void closeAsks()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        QFETCH(QString, question);
        open(QStringLiteral("@main\n"));
        QSignalSpy modified(window.get(), &DShader::shaderModified);
        if (!typed.isEmpty())
            typeLine(typed);
        // Captured before closing, so a refused close can be checked to leave the text untouched.
        const QString text = editor()->toPlainText();
        MTestDialogScript script;
        if (answer != -1)
            script.answer(answer == -2 ? -1 : answer);
        // close() returns false when the answer keeps the window open.
        QCOMPARE(window->close(), closed);
        QCOMPARE(window->isVisible(), !closed);
        QCOMPARE(script.requests().size(), answer == -1 ? 0 : 1);
        if (answer != -1) {
            QCOMPARE(script.requests().at(0).text, question);
            QCOMPARE(script.requests().at(0).buttons, (QStringList{"Save", "Don't save", "Cancel"}));
        }
        QCOMPARE(modified.count(), saved ? 1 : 0);
        // A saved close stores exactly the editor text as it was before the close.
        QCOMPARE(shader->source(), saved ? text : QStringLiteral("@main\n"));
        if (!closed)
            QCOMPARE(editor()->toPlainText(), text);
        QVERIFY(MSettings::instance()->contains(QStringLiteral("ShaderEditor/Geometry")));
        // Unsaved rows have no file, and the removal then simply fails.
        QFile::remove(shader->fileName());
    }

    void readOnlyBlocksEveryEdit()
    {
        open(QStringLiteral("@params\n@main\nf_color = vec4(1.0);\n"), DShader::ReadOnly);
        // Read-only mode adds a suffix to the effect's description in the title.
        QCOMPARE(window->windowTitle(), QStringLiteral("test effect - read only"));
        const QString before = editor()->toPlainText();
        MTestDialogScript script;
        // The clipboard holds text, so a paste that got through would change the document.
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor(), QStringLiteral("typed"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClick(editor(), Qt::Key_Backspace);
        editor()->selectAll();
        // Tab and Backtab are sent over a full selection, which would indent or unindent every
        // line.
        QTest::keyClick(editor(), Qt::Key_Tab);
        QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ShiftModifier);
        for (const char *name : {"actionPaste", "actionCut", "actionInsert_params_section",
                                 "actionInsert_functions_section", "actionInsert_options_section",
                                 "actionInsert_float_param", "actionInsert_bolean_param", "actionInsert_enum_param",
                                 "actionInsert_color_param", "actionInsert_2D_texture_param",
                                 "actionInsert_code_fragment", "actionReplace", "actionReplace_all"}) {
            QVERIFY2(!action(name)->isEnabled(), name);
            action(name)->trigger(); // a disabled action does nothing even when asked
        }
        // The slots refuse by themselves too, whatever reaches them.
        window->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->setText(QStringLiteral("f_color"));
        window->findChild<QLineEdit *>(QStringLiteral("replaceEdit"))->setText(QStringLiteral("x"));
        for (const char *button : {"btnReplace", "btnReplaceAll"})
            QTest::mouseClick(window->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        // invokeMethod returns false for a name with no such slot, so this also checks that each
        // slot name exists.
        for (const char *slot : {"insertFloat", "insertBool", "insertEnum", "insertColor", "insertTexture",
                                 "insertParamsSection", "insertFunctionsSection", "insertCodeFragment",
                                 "on_actionInsert_options_section_triggered"})
            QVERIFY(QMetaObject::invokeMethod(window.get(), slot));
        QCOMPARE(editor()->toPlainText(), before);
        // Refused edits must not even mark the document modified, or close would ask to save.
        QVERIFY(!editor()->isModified());
        QCOMPARE(script.requests().size(), 0);
        // Save is offered, and says why nothing is saved.
        QVERIFY(action("actionSave")->isEnabled());
        // Save stays enabled so it can explain, in one message, that nothing is saved.
        action("actionSave")->trigger();
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, QStringLiteral("The effect test effect is open read only: nothing is saved."));
        // Close asks nothing further, because the document is unmodified.
        QVERIFY(window->close());
        QCOMPARE(script.requests().size(), 1);
        QVERIFY(!QFile::exists(shader->fileName()));
    }

    void templatesCompile_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("float") << "actionInsert_float_param"
                               << "float varName = 0.0 \"description\" min = 0.0 max = 1.0 increment = 0.01;";
        QTest::newRow("bool") << "actionInsert_bolean_param" << "bool varName = false \"description\";";
        QTest::newRow("enum") << "actionInsert_enum_param" << "enum varName = 0 \"description\" enum values =";
        QTest::newRow("color") << "actionInsert_color_param" << "color varName = rgb(255, 255, 255) \"description\";";
        // Only the prefix up to the opening quote is fixed; the rest depends on what the texture
        // dialog returns.
        QTest::newRow("texture") << "actionInsert_2D_texture_param" << "texture varName \"";
    }
    void templatesCompile()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, firstLine);
        MTestFolder folder;
        // A real 4x4 image on disk lets the texture parameter point at a file that exists, so the
        // effect can compile.
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString imagePath = folder.filePath(QStringLiteral("grain.png"));
        QVERIFY(image.save(imagePath));
        open(QStringLiteral("@params\nfloat a = 1.0 \"a\";\n@main\nf_color = vec4(a);\n"));
        cursorTo(QStringLiteral("float a"));
        if (actionName.contains(QLatin1String("texture"))) {
            // The texture action opens its dialog modally, so this handler fills in the name and
            // file and presses Ok when the dialog appears.
            MTestModalDriver::onNextDialog("DTextureParam", [&](QDialog *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"))->setText(QStringLiteral("varName"));
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(imagePath);
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okBtn")), Qt::LeftButton);
            });
        }
        action(actionName.toLatin1().constData())->trigger();
        const QStringList lines = editor()->toPlainText().split(QLatin1Char('\n'));
        // A line of its own above the cursor's line.
        QCOMPARE(lines.value(0), QStringLiteral("@params"));
        QVERIFY2(lines.value(1).startsWith(firstLine), qPrintable(lines.value(1)));
        QVERIFY(lines.contains(QStringLiteral("float a = 1.0 \"a\";")));
        // The template must compile as inserted, with no warning either.
        QVERIFY2(compiles(), qPrintable(console()->toPlainText()));
        QVERIFY(!console()->toPlainText().contains(QStringLiteral("warning!")));
        QVERIFY(editor()->isModified());
    }

    void sections_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("cursorLine"); // the cursor starts at this line's start
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selected");
        // A section found ahead of the cursor is selected and nothing is inserted; one behind the
        // cursor does not count, so a second @params is inserted at the cursor's line.
        QTest::newRow("params found ahead") << "x\n@params\n@main" << "x" << "actionInsert_params_section"
                                            << "x\n@params\n@main" << "@params";
        QTest::newRow("params behind the cursor") << "@params\nx\n@main" << "x" << "actionInsert_params_section"
                                                  << "@params\n@params\nx\n@main" << "";
        // The search ignores case, so @OPTIONS is found and selected.
        QTest::newRow("options case-insensitive") << "x\n@OPTIONS" << "x" << "actionInsert_options_section"
                                                  << "x\n@OPTIONS" << "@OPTIONS";
        // A new functions section is placed directly above @main, and with no @main nothing is
        // inserted.
        QTest::newRow("functions above main") << "@params\nx\n@main\ny" << "x" << "actionInsert_functions_section"
                                              << "@params\nx\n@functions\n@main\ny" << "";
        QTest::newRow("functions found") << "x\n@functions\n@main" << "x" << "actionInsert_functions_section"
                                         << "x\n@functions\n@main" << "@functions";
        QTest::newRow("functions without main") << "x\ny" << "x" << "actionInsert_functions_section" << "x\ny" << "";
    }
    void sections()
    {
        QFETCH(QString, source);
        QFETCH(QString, cursorLine);
        QFETCH(QString, actionName);
        open(source);
        cursorTo(cursorLine);
        action(actionName.toLatin1().constData())->trigger();
        QTEST(editor()->toPlainText(), "expected");
        QTEST(editor()->textCursor().selectedText(), "selected");
    }

    void fontSizeSteps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<int>("size");
        QTest::newRow("up") << 11 << true << 12;
        QTest::newRow("down") << 11 << false << 10;
        // Steps are clamped to 5 through 70 points, so 70 up and 5 down stay where they are.
        QTest::newRow("at the top") << 70 << true << 70;
        QTest::newRow("at the bottom") << 5 << false << 5;
    }
    void fontSizeSteps()
    {
        QFETCH(int, start);
        QFETCH(bool, increase);
        QFETCH(int, size);
        open(QStringLiteral("@main\n"));
        // Point sizes are compared directly, which assumes no device scaling.
        QCOMPARE(qApp->devicePixelRatio(), 1.0);
        QFont font = editor()->font();
        font.setPointSize(start);
        editor()->setFont(font);
        // Set to a value no row expects, so the comparison below proves the step itself wrote the
        // new size.
        MSettings::instance()->set_editorFontSize(3);
        QAction *step = action(increase ? "actionIncrease_font_size" : "actionDecrease_font_size");
        step->trigger();
        QCOMPARE(editor()->font().pointSize(), size);
        QCOMPARE(MSettings::instance()->editorFontSize(), size);
        // Each step moves by one point only.
        step->trigger();
        // For example, "up" goes 11 to 12 to 13, while "at the top" stays at 70 both times.
        QCOMPARE(editor()->font().pointSize(), qBound(5, size + (increase ? 1 : -1), 70));
    }

    void selectAllAndFind()
    {
        open(QStringLiteral("vec4 a;\nvec4 b;\n"));
        action("actionSelect_all")->trigger();
        // Qt reports line breaks in a selection as U+2029, not as newline.
        QCOMPARE(editor()->textCursor().selectedText(), QStringLiteral("vec4 a;\u2029vec4 b;\u2029"));
        QVERIFY(action("actionCopy")->isEnabled());

        cursorTo(QStringLiteral("vec4 b"));
        // Find takes the word under the cursor into the search field and selects its next match.
        action("actionFind")->trigger();
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->text(), QStringLiteral("vec4"));
        QCOMPARE(editor()->textCursor().selectedText(), QStringLiteral("vec4"));
        const int found = editor()->textCursor().selectionStart();
        action("actionFind_next")->trigger();
        QCOMPARE(editor()->textCursor().selectedText(), QStringLiteral("vec4"));
        // Find next must move to the other occurrence of "vec4".
        QVERIFY(editor()->textCursor().selectionStart() != found);
    }

    void addCodeFragment_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("source");
        // 0 to 15 covers "vec4 a;" (7), the newline (1) and "vec4 b;" (7), and stops before the
        // final newline.
        QTest::newRow("two lines") << 0 << 15 << "vec4 a;\nvec4 b;";
        // With no selection the fragment is still created, with an empty source.
        QTest::newRow("no selection") << 3 << 3 << "";
    }
    void addCodeFragment()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        MTestFolder folder;
        // System and user fragment folders inside a temporary folder, so the saved fragment can be
        // read back from disk.
        snippets = std::make_unique<MSnippetList>(folder.path() + "system", folder.path() + "user");
        // Adding a fragment only reads the editor, so it works in read-only mode too.
        open(QStringLiteral("vec4 a;\nvec4 b;\n"), DShader::ReadOnly);
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
        MTestModalDriver::onNextDialog("QInputDialog", [](QDialog *input) {
            QTest::keyClicks(input->findChild<QLineEdit *>(), QStringLiteral("two vectors"));
            QTest::keyClick(input->findChild<QLineEdit *>(), Qt::Key_Return);
        });
        action("actionAdd_code_fragment")->trigger();
        MSnippetList *list = snippets.get();
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->snippetAt(0)->description(), QStringLiteral("two vectors"));
        QTEST(list->snippetAt(0)->source(), "source");
        // Read back from its file.
        const MSnippetList reread(folder.path() + "system", folder.path() + "user");
        QTEST(reread.snippetAt(0)->source(), "source");
        // The window is destroyed before the list it was given, and both go before the temporary
        // folder is removed at the end of scope.
        window.reset();
        snippets.reset();
    }

    void shippedFragmentsInsertAndCompile_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("section"); // where the fragment goes
        QTest::newRow("blur") << "3x3 box blur of the current layer" << "@main";
        QTest::newRow("hash") << "pseudo-random number from a position" << "@functions";
        QTest::newRow("hsv to rgb") << "hsv to rgb conversion" << "@functions";
        QTest::newRow("luminance") << "luminance of a colour" << "@functions";
        QTest::newRow("rgb to hsv") << "rgb to hsv conversion" << "@functions";
    }
    void shippedFragmentsInsertAndCompile()
    {
        QFETCH(QString, description);
        QFETCH(QString, section);
        // The window was built on the previous list, so it goes first before the list is replaced.
        window.reset();
        snippets = std::make_unique<MSnippetList>();
        // The default list loads exactly five shipped fragments, one per row.
        QCOMPARE(snippets->count(), 5);
        open(QStringLiteral("@functions\n@main\nf_color = texture(f_currentLayerTexture, v_texCoords0);\n"));
        // Body fragments go at the f_color line inside @main, and function fragments at the @main
        // line.
        cursorTo(section == QLatin1String("@main") ? QStringLiteral("f_color") : QStringLiteral("@main"));
        QString inserted;
        bool chosen = false;
        MTestModalDriver::onNextDialog("DSnippet", [&](QDialog *dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("searchEdit")), description);
            auto *view = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
            // The description filter must leave exactly one row.
            QCOMPARE(view->model()->rowCount(), 1);
            view->setCurrentIndex(view->model()->index(0, 1));
            // Lets the preview follow the new current row before its text is read.
            QCoreApplication::processEvents();
            inserted = dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->toPlainText();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("insertButton")), Qt::LeftButton);
        }, &chosen);
        // Asked for from the editor's keyboard.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        editor()->setFocus();
        // Ctrl+Shift+Space in the editor opens the fragment dialog.
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(chosen);
        QVERIFY(!inserted.isEmpty());
        // The inserted fragment ends with a line break of its own.
        QVERIFY2(editor()->toPlainText().contains(inserted + QLatin1Char('\n')), qPrintable(editor()->toPlainText()));
        QVERIFY2(compiles(), qPrintable(console()->toPlainText()));
        // Only looked at: the shipped file is not copied to the user folder.
        QVERIFY(QDir(MFolders::snippetsDirectory(MFolders::UserPath)).entryList({"*.kxn"}).isEmpty());
    }

    void copyFormattedPutsHtml()
    {
        open(QStringLiteral("vec4 a; // note\n"));
        // Formatted copy must place HTML on the clipboard, carrying the comment text and the
        // colour code given for it.
        action("actionCopyFormatted")->trigger();
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasHtml());
        QVERIFY(data->html().contains(QStringLiteral("// note")));
        QVERIFY(data->html().contains(QStringLiteral("#008000")));
    }
};

QTEST_MAIN(TestShaderEditor)
#include "tst_dshader.moc"
