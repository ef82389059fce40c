/*
 * Tests for the help editor, each driving it through its actions and checking the text, the
 * clipboard, the files written and the dialogs it opens. Before every test, init copies a help
 * root into the test folder, loads the engine's index from it, opens an editor on that engine and
 * selects the "start" topic, so topic-dependent results such as "Start" come from that selection.
 * Modal dialogs block the triggering action, so every test scripts its answer with
 * MTestModalDriver::onNextDialog before calling trigger. Cleanup deletes the editor before the
 * engine it was built on.
 */
#include "ddynadial.h"
#include "dhelpeditor.h"
#include "dhelpindexeditor.h"
#include "dtopiclink.h"
#include "mhelpengine.h"
#include "mhelpitem.h"
#include "mintspinbox.h"
#include "mtestfilesizelimit.h"
#include "mtestfolder.h"
#include "mtesthelproot.h"
#include "mtestmodaldriver.h"
#include "mtestotherprogram.h"
#include "mtestscreenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

class TestDHelpEditor : public QObject
{
    Q_OBJECT

private:
    // One folder serves every test function of this object; init copies the help root into it
    // again before each one.
    MTestFolder m_folder;
    // Created in init and deleted in cleanup, after the editor that was handed it.
    MHelpEngine *m_engine = nullptr;
    DHelpEditor *m_editor = nullptr;

    // Looked up by object name on every call, so a renamed widget yields null and the caller
    // crashes rather than failing a check.
    QPlainTextEdit *textEdit() const { return m_editor->findChild<QPlainTextEdit *>(QStringLiteral("textEdit")); }

    void trigger(const QString &command)
    {
        // Actions are found as "action" plus the command, e.g. "Insert_list" gives
        // "actionInsert_list"; a missing one fails the test, but QVERIFY2 leaves only this helper,
        // so the caller's later checks still run.
        auto *action = m_editor->findChild<QAction *>(QStringLiteral("action") + command);
        QVERIFY2(action, qPrintable(command));
        action->trigger();
    }

    void select(MHelpItem *item)
    {
        // Selecting goes through the tree's current index, the same path a click takes, so the
        // editor reacts as it would to the user.
        m_editor->findChild<QTreeView *>(QStringLiteral("treeView"))->setCurrentIndex(m_engine->indexOf(item));
    }

    MHelpItem *topic(const QString &id) const
    {
        // Linear search over every topic by id; the caller gets null when no topic has that id.
        for (MHelpItem *item : m_engine->allTopics()) {
            if (item->id() == id)
                return item;
        }
        return nullptr;
    }

    // The editor's text with a selection from start to end (no selection when equal).
    void setText(const QString &text, int start, int end)
    {
        textEdit()->setPlainText(text);
        // The anchor is placed at start and the position at end, so e.g. "a word here" with 2 and
        // 6 selects "word".
        QTextCursor cursor(textEdit()->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        textEdit()->setTextCursor(cursor);
    }

private slots:
    void init()
    {
        QVERIFY(MTestHelpRoot::copyTo(m_folder.path()));
        m_engine = new MHelpEngine;
        m_engine->setHelpRoot(m_folder.path());
        m_engine->loadIndex();
        m_editor = new DHelpEditor(m_engine);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        // Every test begins with "start" selected; the topic-title row of textCommands relies on
        // it to insert "Start".
        select(topic("start"));
    }

    void cleanup()
    {
        // Deleted before the engine because the editor was built with it.
        delete m_editor;
        delete m_engine;
    }

    void textCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("result");
        // The " two " line comes back trimmed to "two", and the empty third line still becomes an
        // empty item.
        const QString lines = "one\n two \n\nthree";
        QTest::newRow("list of the selected lines, empty ones kept")
            << "Insert_list" << lines << 0 << lines.size()
            << "<ul>\n\t<li><t>one</t></li>\n\t<li><t>two</t></li>\n\t<li><t></t></li>\n\t<li><t>three</t></li>\n</ul>\n";
        // Position 3 falls inside "item" ("a\n" takes 0 and 1), so only that line is wrapped, with
        // no li or t marks.
        QTest::newRow("list without selection wraps the line") << "Insert_list" << "a\nitem\nb" << 3 << 3
                                                              << "a\n<ul>item</ul>\nb";
        // Position 9 is inside "second line" (it starts at 6), so that whole line becomes the
        // heading.
        QTest::newRow("heading on an empty selection wraps the current line")
            << "Header_2" << "first\nsecond line\nthird" << 9 << 9 << "first\n<h2><t>second line</t></h2>\nthird";
        // Characters 2 to 6 are exactly "word", so only it is wrapped.
        QTest::newRow("paragraph of a selection") << "Normal" << "a word here" << 2 << 6 << "a <p><t>word</t></p> here";
        QTest::newRow("translatable mark") << "MakeTranslatable" << "x" << 0 << 1 << "<t>x</t>";
        QTest::newRow("list item") << "Insert_list_item" << "x" << 0 << 0 << "<li>x</li>";
        // With no selection the whole text is treated: p, h1, li and h3 get t marks, a half-marked
        // element is completed on either side, and div is left untouched.
        QTest::newRow("textify the whole document")
            << "Textify_selection" << "<p>a</p>\n<h1><t>b</t></h1>\n<li>c</li><p><t>d</p>\n<h3>e</t></h3><div>f</div>" << 0 << 0
            << "<p><t>a</t></p>\n<h1><t>b</t></h1>\n<li><t>c</t></li><p><t>d</t></p>\n<h3><t>e</t></h3><div>f</div>";
        QTest::newRow("textify leaves marked texts alone")
            << "Textify_selection" << "<p><t>a</t></p>" << 0 << 0 << "<p><t>a</t></p>";
        // End 8 is the length of "<p>a</p>", so only the first paragraph is in the selection.
        QTest::newRow("textify only the selection") << "Textify_selection" << "<p>a</p><p>b</p>" << 0 << 8
                                                    << "<p><t>a</t></p><p>b</p>";
        QTest::newRow("untextify the whole document")
            << "Untextify_selection" << "<p><t>a</t></p>\n<h1><t>b</t></h1>" << 0 << 0 << "<p>a</p>\n<h1>b</h1>";
        // End 15 is the length of "<p><t>a</t></p>", covering just the first paragraph.
        QTest::newRow("untextify only the selection")
            << "Untextify_selection" << "<p><t>a</t></p><p><t>b</t></p>" << 0 << 15 << "<p>a</p><p><t>b</t></p>";
        // Each run of blank or whitespace-only lines shrinks to its first line, kept as it was: ""
        // stays for the first run and "\t" for the second.
        QTest::newRow("repeated blank lines") << "Delete_redondant_blank_lines" << "a\n\n\n  \nb\n\t\n\nc\n" << 0 << 0
                                              << "a\n\nb\n\t\nc\n";
        QTest::newRow("no blank lines") << "Delete_redondant_blank_lines" << "a\nb" << 1 << 1 << "a\nb";
        // End 15 covers the first paragraph only, so the second keeps its p tags.
        QTest::newRow("clear tags of the selection") << "Clear_tags" << "<p><t>a</t></p>\n<p>b</p>" << 0 << 15
                                                     << "a\n<p>b</p>";
        // The title of the topic selected in init goes in at the cursor, between "a" and "b".
        QTest::newRow("topic title at the cursor") << "Insert_topic_title" << "ab" << 1 << 1 << "aStartb";
    }

    void textCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, result);
        setText(text, start, end);
        trigger(command);
        QCOMPARE(textEdit()->toPlainText(), result);
        // One step of the editor's undo brings the text back.
        textEdit()->undo();
        QCOMPARE(textEdit()->toPlainText(), text);
    }

    void clipboardCommands()
    {
        const QString page = "<h1><t>Title</t></h1>\n<p>Body <b>bold</b></p>";
        setText(page, 0, page.size());
        trigger("Copy_text_only");
        // Tags are dropped and each element keeps its own line.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Title\nBody bold"));
        QGuiApplication::clipboard()->setText("first\n\n  \nsecond");
        setText("x", 1, 1);
        trigger("Paste_formatted");
        // Each non-blank clipboard line becomes a paragraph followed by a newline; the blank and
        // whitespace-only lines are dropped.
        QCOMPARE(textEdit()->toPlainText(), QStringLiteral("x<p>first</p>\n<p>second</p>\n"));
    }

    void insertTable_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("result");
        // Zero rows or columns means the form's offered value is kept; rows is checked to be 2 and
        // the result shows two columns too.
        QTest::newRow("two by two, as offered")
            << 0 << 0 << false << true
            << "before\n<table>\n\t<tr>\n\t\t<td></td>\n\t\t<td></td>\n\t</tr>\n\t<tr>\n\t\t<td></td>\n\t\t<td></td>\n\t</tr>\n"
               "</table>\nafter";
        QTest::newRow("compact rows") << 1 << 3 << true << true
                                      << "before\n<table>\n\t<tr><td></td><td></td><td></td></tr>\n</table>\nafter";
        QTest::newRow("cancelled") << 5 << 5 << true << false << "before\nafter";
    }

    void insertTable()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(bool, compact);
        QFETCH(bool, accept);
        QFETCH(QString, result);
        // Position 9 lies inside "after" (which starts at 7), and the expected texts show the
        // table placed on its own lines before that line.
        setText("before\nafter", 9, 9);
        bool done = false;
        // The handler is armed before the action opens the modal form; done is handed to the
        // driver and must be true afterwards, so a form that never opened fails the test.
        MTestModalDriver::onNextDialog("DDynaDial", [&](QDialog *dialog) {
            auto *form = qobject_cast<DDynaDial *>(dialog);
            // Waits until the form has built its editors; a failed check inside the lambda only
            // leaves the lambda.
            QTRY_VERIFY(form->editor("compact"));
            QCOMPARE(qobject_cast<MIntSpinBox *>(form->editor("rows"))->value(), 2);
            if (rows)
                qobject_cast<MIntSpinBox *>(form->editor("rows"))->set_value(rows);
            if (cols)
                qobject_cast<MIntSpinBox *>(form->editor("cols"))->set_value(cols);
            // The click toggles the box, so compact mode assumes it starts unchecked, as the
            // two-by-two row expects.
            if (compact)
                MTestModalDriver::click(form->editor("compact"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(accept ? "okBtn" : "cancelBtn"), Qt::LeftButton);
        }, &done);
        trigger("Insert_table");
        QVERIFY(done);
        QCOMPARE(textEdit()->toPlainText(), result);
    }

    void subTopicLinks()
    {
        select(topic("tools"));
        setText("<h1>Tools</h1>", 0, 0);
        MTestModalDriver::onNextDialog("DDynaDial", [](QDialog *dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton *>("okBtn"), Qt::LeftButton);
        });
        trigger("Insert_topic_childs");
        // Titles are escaped, so "Brush <tool> & co" becomes "Brush &lt;tool&gt; &amp; co", and
        // the list lands before the existing heading, where the cursor was.
        QCOMPARE(textEdit()->toPlainText(),
                 QStringLiteral("<ul>\n<li><a href=\"brush-tool.html\"><t>Brush &lt;tool&gt; &amp; co</t></a></li>\n"
                                "<li><a href=\"eraser.html\"><t>Eraser</t></a></li>\n</ul>\n<h1>Tools</h1>"));
    }

    void switchingTopicSavesTheEditedOne()
    {
        select(topic("pressure"));
        QVERIFY(textEdit()->toPlainText().startsWith("<h1><t>Pressure</t></h1>"));
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("Edit topic Pressure"));
        setText("<p><t>Écrit à la main</t></p>", 0, 0);
        // Marked modified by hand so that selecting another topic writes this page.
        textEdit()->document()->setModified(true);
        select(topic("eraser"));
        // The source page holds exactly the typed bytes, while the exported page only has to
        // contain them.
        QCOMPARE(m_folder.readFile("source/en/pressure.html"), QByteArray("<p><t>Écrit à la main</t></p>"));
        QVERIFY(m_folder.readFile("export/en/pressure.html").contains("<p><t>Écrit à la main</t></p>"));
        // A topic without a page starts from its title.
        QCOMPARE(textEdit()->toPlainText(), QStringLiteral("<h1>Eraser</h1>"));
        QVERIFY(!textEdit()->document()->isModified());
        // Unchanged, it is not written.
        select(topic("about"));
        // Eraser was left unchanged when "about" was selected, so no source page was created for
        // it.
        QVERIFY(!QFile::exists(m_folder.path() + "source/en/eraser.html"));
    }

    void topicLeavingTheFolderIsNotSaved()
    {
        MHelpItem *about = topic("about");
        select(about);
        // An id climbing out of the help root: saving must refuse it, and the box that explains it
        // is accepted by the handler.
        about->set_id("../../outside");
        setText("text", 0, 0);
        MTestModalDriver::onNextDialog("QMessageBox", [](QDialog *box) { box->accept(); });
        QVERIFY(!m_editor->saveTopic(about));
        // Neither the root itself nor the source folder may receive the page.
        QVERIFY(!QFile::exists(m_folder.path() + "outside.html"));
        QVERIFY(!QFile::exists(m_folder.path() + "source/outside.html"));
    }
    void editIndexReloadsTheTree_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    void editIndexReloadsTheTree()
    {
        QFETCH(bool, accept);
        select(topic("pressure"));
        // Kept to check the cancelled case leaves the index file byte for byte.
        const QByteArray before = m_folder.readFile("source/en/index.txt");
        // Each line is title, then $$, then id; the tab makes Pressure a child of Tools, so the
        // three lines give two top-level rows.
        const QString typed = "Première $$ first\nTools $$ tools\n\tPressure $$ pressure\n";
        MTestModalDriver::onNextDialog("DHelpIndexEditor", [&](QDialog *dialog) {
            auto *editor = qobject_cast<DHelpIndexEditor *>(dialog);
            QCOMPARE(editor->text().toUtf8(), before);
            QCOMPARE(editor->windowTitle(), QStringLiteral("Help index"));
            editor->setText(typed);
            QTest::mouseClick(dialog->findChild<QPushButton *>(accept ? "btnOk" : "btnCancel"), Qt::LeftButton);
        });
        trigger("Edit_index");
        if (!accept) {
            QCOMPARE(m_folder.readFile("source/en/index.txt"), before);
            // Cancelling keeps the three top-level rows loaded in init.
            QCOMPARE(m_engine->rowCount(), 3);
            return;
        }
        QCOMPARE(m_folder.readFile("source/en/index.txt"), typed.toUtf8());
        QCOMPARE(m_engine->rowCount(), 2);
        QCOMPARE(m_engine->rootItem()->child(0)->title(), QString("Première"));
        // The page being edited is still the one shown.
        QCOMPARE(m_editor->currentItem(), topic("pressure"));
        QVERIFY(textEdit()->toPlainText().startsWith("<h1><t>Pressure</t></h1>"));
    }

    // The index is edited in the code editors' font at the size set: a
    // screen scaled by two scales it already, so a line of the index is as
    // high in the screen's units as on an unscaled screen. Checked by a run
    // of this program on a screen scaled by two.
    void indexEditorKeepsItsSizeOnAScaledScreen()
    {
        // Line height in the screen's units, filled in by the handler while the dialog is open.
        int line = 0;
        MTestModalDriver::onNextDialog("DHelpIndexEditor", [&](QDialog *dialog) {
            line = QFontMetrics(dialog->findChild<QPlainTextEdit *>(QStringLiteral("textEdit"))->font()).height();
            // The file name carries the dialog's pixel ratio, so the runs on unscaled and scaled
            // screens keep separate pictures.
            MTestScreenshot::keep(dialog->grab(), QStringLiteral("help-index-editor-scaled-%1.png")
                                                      .arg(dialog->devicePixelRatioF()));
            dialog->reject();
        });
        trigger("Edit_index");
        QVERIFY(line > 0);
        QString failure;
        // The same test runs in another process on a screen scaled by two and must measure the
        // same line height; failure gets the reason.
        QVERIFY2(MTestOtherProgram::sameOnADoubleScaledScreen(QStringLiteral("indexEditorKeepsItsSizeOnAScaledScreen"), line, failure),
                 qPrintable(failure));
    }

    void internalLink_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("result");
        QTest::newRow("the topic title as text") << 4 << 4 << "See <a href=\"brush-tool.html\"><t>Brush &lt;tool&gt; &amp; co</t></a> here";
        QTest::newRow("the selection as text") << 4 << 8 << "See <a href=\"brush-tool.html\"><t>here</t></a>";
    }

    void internalLink()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, result);
        // Without a selection the text has two spaces and the cursor sits between them, so the
        // link lands as "See <a>... here"; with one, "here" (4 to 8) is replaced.
        setText(start == end ? "See  here" : "See here", start, end);
        MTestModalDriver::onNextDialog("DTopicLink", [this](QDialog *dialog) {
            auto *picker = qobject_cast<DTopicLink *>(dialog);
            auto *tree = dialog->findChild<QTreeView *>();
            // A cell of the id column picks its row's topic.
            tree->setCurrentIndex(tree->model()->index(0, 1, m_engine->indexOf(topic("tools"))));
            // The picked row is the first child of the tools topic, whose id and unescaped title
            // are reported.
            QCOMPARE(picker->selectedId(), QStringLiteral("BrushTool"));
            QCOMPARE(picker->selectedTitle(), QStringLiteral("Brush <tool> & co"));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        trigger("Insert_internal_link");
        QCOMPARE(textEdit()->toPlainText(), result);
    }

    void findAndReplace()
    {
        // The cursor at 1 is inside the first "cat"; Find takes that word into its field and
        // selects it.
        setText("cat dog cat", 1, 1);
        trigger("Find");
        QCOMPARE(m_editor->findChild<QLineEdit *>("findEdit")->text(), QStringLiteral("cat"));
        QCOMPARE(textEdit()->textCursor().selectedText(), QStringLiteral("cat"));
        m_editor->findChild<QLineEdit *>("replaceEdit")->setText("cow");
        trigger("Replace_all");
        // Replace all changes both occurrences, not only the selected one.
        QCOMPARE(textEdit()->toPlainText(), QStringLiteral("cow dog cow"));
    }
    void imageFromTheClipboard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("saved");
        // 1200 by 600 is halved to 800 by 400, keeping its two-to-one ratio; 300 by 900 shows a
        // height of 900 alone is kept.
        QTest::newRow("wide image is fitted") << "shot" << QSize(1200, 600) << QSize(800, 400);
        QTest::newRow("small image kept, suffix kept") << "small.png" << QSize(300, 900) << QSize(300, 900);
    }

    void imageFromTheClipboard()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QSize, saved);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(image);
        setText("", 0, 0);
        MTestModalDriver::onNextDialog("QInputDialog", [&](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            // The offered name starts from the selected topic's id, "start", followed by a dash.
            QCOMPARE(input->textValue(), QStringLiteral("start-"));
            input->setTextValue(name);
            input->accept();
        });
        trigger("Insert_image_from_clipboard");
        // ".png" is appended only when the name lacks it.
        const QString file = name.endsWith(".png") ? name : name + ".png";
        QCOMPARE(QImage(m_folder.path() + "source/en/images/" + file).size(), saved);
        QCOMPARE(textEdit()->toPlainText(), QStringLiteral("<img src=\"images/%1\">").arg(file));
        // Asked again for the same name, Cancel keeps the file as it was.
        QGuiApplication::clipboard()->setImage(QImage(10, 10, QImage::Format_RGB32));
        MTestModalDriver::onNextDialog("QInputDialog", [&](QDialog *dialog) {
            qobject_cast<QInputDialog *>(dialog)->setTextValue(name);
            // Armed inside the first handler so it answers the box that follows this name, not an
            // earlier one.
            MTestModalDriver::onNextDialog("QMessageBox", [](QDialog *box) {
                QCOMPARE(qobject_cast<QMessageBox *>(box)->text(), QStringLiteral("The file already exists. Continue?"));
                box->reject();
            });
            dialog->accept();
        });
        trigger("Insert_image_from_clipboard");
        // The box was refused, so the 10 by 10 image did not replace the saved file.
        QCOMPARE(QImage(m_folder.path() + "source/en/images/" + file).size(), saved);
    }
    void linksOutAndTopicCommands()
    {
        setText("our site", 4, 8);
        MTestModalDriver::onNextDialog("QInputDialog", [](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QCOMPARE(input->textValue(), QStringLiteral("http://"));
            input->setTextValue("https://example.org/a?b=1&c=2");
            input->accept();
        });
        trigger("Insert_external_link");
        // The ampersand in the address is escaped in href, and the selected "site" becomes the
        // marked link text.
        QCOMPARE(textEdit()->toPlainText(), QStringLiteral("our <a href=\"https://example.org/a?b=1&amp;c=2\"><t>site</t></a>"));

        select(topic("BrushTool"));
        trigger("Copy_topic_id");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("BrushTool"));

        QString message;
        MTestModalDriver::onNextDialog("QMessageBox", [&message](QDialog *box) {
            message = qobject_cast<QMessageBox *>(box)->text();
            box->accept();
        });
        trigger("Extract_texts");
        QCOMPARE(message, QStringLiteral("Traductions extraites !"));
        // The catalogue's first entry comes from start.html with its title as msgid.
        QVERIFY(m_folder.readFile("translation/translation-en.po").startsWith("#: start.html\nmsgid \"Start\"\n"));
    }
    // A catalogue that cannot be written (a folder holds its name) is
    // refused, and the box says why.
    void extractTextsRefusedSaysWhy()
    {
        const QString catalogue = m_folder.path() + "translation/translation-en.po";
        QFile::remove(catalogue);
        // A folder at the catalogue's path makes writing the file fail.
        QVERIFY(QDir().mkpath(catalogue + "/inside"));
        QString message;
        MTestModalDriver::onNextDialog("QMessageBox", [&message](QDialog *box) {
            message = qobject_cast<QMessageBox *>(box)->text();
            box->accept();
        });
        trigger("Extract_texts");
        // Removed before the message is checked, so a failing check still leaves the folder as the
        // other tests expect.
        QVERIFY(QDir(catalogue).removeRecursively());
        QVERIFY2(message.startsWith(QStringLiteral("Unable to write the catalogue "))
                     && message.endsWith(QStringLiteral("translation-en.po.")),
                 qPrintable(message));
    }

    // The disk fills while the editor builds the site: a box names the page
    // that could not be written, and the published site stays as it was.
    void buildOnAFullDiskSaysWhy()
    {
        // A first build publishes the site whose contents are recorded below for comparison.
        QVERIFY(m_engine->build());
        const QString site = m_folder.path() + "export/en/";
        const QMap<QString, QByteArray> published = MTestHelpRoot::contentsUnder(site);
        QVERIFY(published.contains("pressure.html"));
        QFile page(m_folder.path() + "source/en/pressure.html");
        QVERIFY(page.open(QIODevice::Append));
        // 300 paragraphs of about 1010 bytes add roughly 303 KB to the page, well over the 64 KiB
        // limit set next, so writing its export fails.
        const QByteArray paragraph = "<p>" + QByteArray(1000, 'w') + "</p>\n";
        for (int i = 0; i < 300; ++i)
            QVERIFY(page.write(paragraph) == paragraph.size());
        page.close();
        QString message;
        QPixmap shot;
        MTestModalDriver::onNextDialog("QMessageBox", [&message, &shot](QDialog *box) {
            message = qobject_cast<QMessageBox *>(box)->text();
            shot = box->grab();
            box->accept();
        });
        {
            // The limit holds only inside these braces, so the screenshot and comparisons after
            // them are not limited.
            MTestFileSizeLimit full(64 * 1024);
            QVERIFY(full.isActive());
            trigger("Generate_html");
        }
        MTestScreenshot::keep(shot, QStringLiteral("help-build-full-disk.png"));
        QVERIFY2(message.startsWith("Unable to write the help page " + site + "pressure.html: "), qPrintable(message));
        // The published pages must match byte for byte what the first build wrote.
        QCOMPARE(MTestHelpRoot::contentsUnder(site), published);
        // Nothing besides the "en" folder may be left in the export folder after the failed build.
        QCOMPARE(MTestHelpRoot::exportEntries(m_folder.path()), QStringList{"en"});
    }
};

QTEST_MAIN(TestDHelpEditor)
#include "tst_dhelpeditor.moc"
