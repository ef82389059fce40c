// Code fragments: their file, the library over the system and user folders,
// the filtering proxy, and the dialog that lists, edits and inserts them.

#include "dsnippet.h"
#include "mlogger.h"
#include "msnippet.h"
#include "msnippetlist.h"
#include "msnippetproxy.h"
#include "msnippetstream.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestmodaldriver.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// Braced UUIDs used both as fragment ids and, through fileName, as file names.
const QString kIdA = QStringLiteral("{11111111-2222-4333-8444-555555555555}");
const QString kIdB = QStringLiteral("{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}");
const QString kIdC = QStringLiteral("{12345678-1234-4234-8234-123456789ABC}");

// Builds a fragment file in the form MSnippetStream writes: id, description and the Base64 of the
// UTF-8 source, indented by toJson.
QByteArray fragmentFile(const QString &id, const QString &description, const QString &source)
{
    QJsonObject json{{"id", id}, {"description", description}, {"source", QString::fromLatin1(source.toUtf8().toBase64())}};
    return QJsonDocument(json).toJson();
}

// Descriptions in list row order; tests that do not rely on load order sort the result first.
QStringList descriptions(const MSnippetList *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->snippetAt(row)->description();
    return texts;
}
} // namespace

// Owns the folder and the list; each library() call discards both and starts over, so tests never
// see one another's files.
class TestSnippetList : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MTestFolder> folder;
    QString systemDir;
    QString userDir;
    // Always reset before the folder is replaced, so the list is destroyed while the folders it
    // read still exist.
    std::unique_ptr<MSnippetList> m_list;

    // A library over fresh folders holding the files given.
    MSnippetList *library(const QList<QPair<QString, QByteArray>> &systemFiles,
                          const QList<QPair<QString, QByteArray>> &userFiles = {})
    {
        // Drop the old list first, before its folder is replaced on the next line.
        m_list.reset();
        folder.reset(new MTestFolder());
        // Both paths end in a slash, because the tests build file paths by plain concatenation, as
        // in systemDir + fileName(kIdB).
        systemDir = folder->path() + QStringLiteral("system/");
        userDir = folder->path() + QStringLiteral("user/");
        QDir().mkpath(systemDir);
        QDir().mkpath(userDir);
        for (const auto &file : systemFiles)
            folder->writeFile(QStringLiteral("system/") + file.first, file.second);
        for (const auto &file : userFiles)
            folder->writeFile(QStringLiteral("user/") + file.first, file.second);
        // The list reads both folders when it is constructed, so every file must be written before
        // this line.
        m_list = std::make_unique<MSnippetList>(systemDir, userDir);
        return m_list.get();
    }

    // A new library over the same folders, as at the next start.
    MSnippetList *reload()
    {
        // Destroy the old list before the new one reads the same folders, as at a restart.
        m_list.reset();
        m_list = std::make_unique<MSnippetList>(systemDir, userDir);
        return m_list.get();
    }

    // Lower-case id plus ".kxn", the name saveItem is expected to use in the user folder.
    QString fileName(const QString &id) { return id.toLower() + QStringLiteral(".kxn"); }

private slots:
    // Destroys the list after each test; the folder goes with the next library() call or with the
    // fixture.
    void cleanup() { m_list.reset(); }

    void writeThenRead()
    {
        MTestFolder files;
        MSnippet written;
        // The surrounding spaces are expected to be trimmed on write.
        written.set_description(QStringLiteral("  blur taps  "));
        written.set_source(QStringLiteral("// flou é ✓\nvec4 s = vec4(0.0);\n\tfor (int i = 0; i < 4; ++i) {}\n"));
        const QString path = files.filePath(QStringLiteral("f.kxn"));
        QVERIFY(MSnippetStream(&written).write(path));

        const QJsonObject json = QJsonDocument::fromJson(files.readFile(QStringLiteral("f.kxn"))).object();
        // keys() is sorted, so this checks the exact set: no name or other member is written.
        QCOMPARE(json.keys(), (QStringList{"description", "id", "source"}));
        QCOMPARE(json.value("description").toString(), QStringLiteral("blur taps"));
        // The file holds the id in upper case, whatever case the snippet's own id has.
        QCOMPARE(json.value("id").toString(), written.id().toUpper());
        // Base64 has no line breaks, so the multi-line source stays on one JSON line.
        QVERIFY(!json.value("source").toString().contains(QLatin1Char('\n')));

        MSnippet read;
        QVERIFY(MSnippetStream(&read).read(path));
        QCOMPARE(read.id(), written.id());
        QCOMPARE(read.description(), QStringLiteral("blur taps"));
        QCOMPARE(read.source(), written.source());
        // name() is not stored in the file; a read snippet still reports "empty snippet".
        QCOMPARE(read.name(), QStringLiteral("empty snippet"));
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("this is no fragment");
        QTest::newRow("JSON array") << QByteArray("[1, 2]");
        // The first 20 bytes of a valid file, cut off mid-object.
        QTest::newRow("truncated") << fragmentFile(kIdB, "b", "x").left(20);
    }
    void unreadableFiles()
    {
        // A broken file is logged and left out; the good one still loads.
        QFETCH(QByteArray, content);
        MTestLogWatch log;
        // The good file uses kIdA's name and the broken one kIdB's, both in the system folder.
        MSnippetList *list = library({{fileName(kIdA), fragmentFile(kIdA, "good", "a")}, {fileName(kIdB), content}});
        QCOMPARE(descriptions(list), QStringList{"good"});
        // One log line naming the full path of the refused file.
        QCOMPARE(log.count(QStringLiteral("System error: Unable to load snippet ") + systemDir + fileName(kIdB)), 1);
        // The broken file is left on disk, not deleted.
        QVERIFY(QFile::exists(systemDir + fileName(kIdB)));
    }

    void userFileWinsOverSystemFile()
    {
        // The user folder also holds a file for kIdA; the list shows it in place of the system
        // one, and the unrelated kIdC still loads.
        MSnippetList *list = library({{fileName(kIdA), fragmentFile(kIdA, "system", "s")},
                                      {fileName(kIdC), fragmentFile(kIdC, "other", "o")}},
                                     {{kIdA.toUpper() + QStringLiteral(".kxn"), fragmentFile(kIdA, "user", "u")}});
        QStringList shown = descriptions(list);
        shown.sort();
        QCOMPARE(shown, (QStringList{"other", "user"}));
        // findById, indexOf and snippetAt go from id to row to item; the source "u" proves the
        // user file's content was loaded.
        QCOMPARE(list->snippetAt(list->indexOf(list->findById(kIdA)))->source(), QStringLiteral("u"));
    }

    void idsAreBracedUuids()
    {
        // An id that is no braced UUID gives way to the file's.
        MSnippetList *list = library({{fileName(kIdA), fragmentFile(QStringLiteral("../../evil"), "x", "x")}});
        // The file loads despite its bad id and is not skipped.
        QCOMPARE(list->count(), 1);
        // The id is replaced by the one in the file name, upper-cased.
        QCOMPARE(list->snippetAt(0)->id(), kIdA.toUpper());
        // A new MSnippet's generated id passes the same MParamList::isItemId check.
        QVERIFY(MParamList::isItemId(MSnippet().id()));
    }

    void emptyFolders()
    {
        MTestLogWatch log;
        MSnippetList *list = library({});
        QCOMPARE(list->count(), 0);
        // With both folders empty there is one error line, then the usual count line reporting 0.
        QCOMPARE(log.count(QStringLiteral("System error: Code fragments system and user directories are empty.")), 1);
        QCOMPARE(log.count(QStringLiteral("Code fragments loaded: 0 fragments")), 1);
    }

    void savedFragmentLoadsAgain()
    {
        MSnippetList *list = library({});
        // Allocated with new and never deleted here; append hands it to the list.
        auto *snippet = new MSnippet();
        snippet->set_description(QStringLiteral("mine"));
        snippet->set_source(QStringLiteral("a\nb"));
        list->append(snippet);
        // saveItem writes into the user folder under the lower-cased id.
        QVERIFY(list->saveItem(snippet));
        QVERIFY(QFile::exists(userDir + snippet->id().toLower() + QStringLiteral(".kxn")));
        list = reload();
        QCOMPARE(descriptions(list), QStringList{"mine"});
        QCOMPARE(list->snippetAt(0)->source(), QStringLiteral("a\nb"));
    }

    void proxyFilter_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("shown");
        // The wildcard is case-insensitive, so BLUR matches both blur descriptions.
        QTest::newRow("word any case") << "*BLUR*" << QStringList{"Gaussian blur", "blur taps"};
        QTest::newRow("no match") << "*zzz*" << QStringList();
        QTest::newRow("everything") << "*" << QStringList{"Gaussian blur", "blur taps", "noise"};
        // An empty pattern filters nothing out.
        QTest::newRow("empty pattern") << "" << QStringList{"Gaussian blur", "blur taps", "noise"};
        // The source plays no part.
        QTest::newRow("source text") << "*vec4*" << QStringList();
    }
    void proxyFilter()
    {
        QFETCH(QString, pattern);
        MSnippetList *list = library({{fileName(kIdA), fragmentFile(kIdA, "Gaussian blur", "vec4 a;")},
                                      {fileName(kIdB), fragmentFile(kIdB, "blur taps", "vec4 b;")},
                                      {fileName(kIdC), fragmentFile(kIdC, "noise", "vec4 c;")}});
        MSnippetProxy proxy;
        proxy.setSourceModel(list);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setFilterWildcard(pattern);
        QStringList shown;
        for (int row = 0; row < proxy.rowCount(); ++row)
            shown << list->snippetAt(proxy.mapToSource(proxy.index(row, 0)).row())->description();
        shown.sort();
        // QTEST compares with the "shown" column of the current row.
        QTEST(shown, "shown");
    }

    // ---------------------------------------------------------------- the dialog

    void dialogAddsRemovesAndInserts()
    {
        MSnippetList *list = library({{fileName(kIdA), fragmentFile(kIdA, "first", "vec4 a;")},
                                      {fileName(kIdB), fragmentFile(kIdB, "second", "vec4 b;")}});
        // The dialog works on the fixture's list directly, so its changes are seen through list.
        DSnippet dialog(m_list.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableView"));
        auto *editor = dialog.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));

        bool added = false;
        // The handler is registered before the click that opens the modal prompt, since that
        // prompt blocks until closed; added records that the handler ran.
        MTestModalDriver::onNextDialog("QInputDialog", [](QDialog *input) {
            auto *edit = input->findChild<QLineEdit *>();
            QCOMPARE(edit->text(), QStringLiteral("new snippet"));
            MTestModalDriver::typeOver(edit, QStringLiteral("third"));
            QTest::keyClick(edit, Qt::Key_Return);
        }, &added);
        MTestModalDriver::click(dialog.findChild<QToolButton *>(QStringLiteral("addButton")));
        QVERIFY(added);
        // The new fragment is appended last, becomes current, and is saved to the user folder at
        // once.
        QCOMPARE(list->count(), 3);
        MSnippet *third = list->snippetAt(2);
        QCOMPARE(third->description(), QStringLiteral("third"));
        QCOMPARE(dialog.currentSnippet(), third);
        // The editor text matches "// " followed by "empty snippet", the name a fresh snippet
        // reports.
        QCOMPARE(editor->toPlainText(), QStringLiteral("// empty snippet"));
        QVERIFY(editor->isEnabled());
        const QString thirdFile = userDir + third->id().toLower() + QStringLiteral(".kxn");
        QVERIFY(QFile::exists(thirdFile));

        // Delete the new one, after saying yes.
        {
            // Scripted answer for the confirmation box; requests() records each message shown.
            MTestDialogScript script;
            script.answer(QMessageBox::Ok);
            MTestModalDriver::click(dialog.findChild<QToolButton *>(QStringLiteral("removeButton")));
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().at(0).text, QStringLiteral("Are you sure you want to delete the snippet third?"));
        }
        QCOMPARE(descriptions(list), (QStringList{"first", "second"}));
        // Removing a user fragment also deletes its file.
        QVERIFY(!QFile::exists(thirdFile));

        // Choose the second and insert it.
        view->setCurrentIndex(view->model()->index(1, list->itemMetaObject().indexOfProperty("description")));
        // Lets the selection change reach the dialog so the editor shows the chosen source.
        QCoreApplication::processEvents();
        QCOMPARE(editor->toPlainText(), QStringLiteral("vec4 b;"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("insertButton")), Qt::LeftButton);
        // Insert accepts the dialog, and text() returns the chosen fragment's source.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.text(), QStringLiteral("vec4 b;"));
    }

    void cancelledQuestionsChangeNothing()
    {
        MSnippetList *list = library({{fileName(kIdA), fragmentFile(kIdA, "first", "vec4 a;")}});
        DSnippet dialog(m_list.get());
        dialog.show();
        // Rejecting the name prompt adds nothing.
        MTestModalDriver::onNextDialog("QInputDialog", [](QDialog *input) { input->reject(); });
        MTestModalDriver::click(dialog.findChild<QToolButton *>(QStringLiteral("addButton")));
        MTestDialogScript script;
        // Cancel on the delete question keeps the fragment.
        script.answer(QMessageBox::Cancel);
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableView"));
        view->setCurrentIndex(view->model()->index(0, 1));
        MTestModalDriver::click(dialog.findChild<QToolButton *>(QStringLiteral("removeButton")));
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(descriptions(list), QStringList{"first"});
    }

    void insertWithoutSelectionKeepsTheDialogOpen()
    {
        library({{fileName(kIdA), fragmentFile(kIdA, "first", "vec4 a;")}});
        DSnippet dialog(m_list.get());
        dialog.show();
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableView"));
        // No row selected, so Insert has nothing to insert.
        view->setCurrentIndex(QModelIndex());
        MTestDialogScript script;
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("insertButton")), Qt::LeftButton);
        // One warning box with this text, and the dialog stays open.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().at(0).text, QStringLiteral("Please select a valid snippet."));
        QVERIFY(dialog.isVisible());
    }

    void onlyEditedFragmentsAreWritten_data()
    {
        QTest::addColumn<QString>("leave"); // how the dialog is left
        QTest::newRow("close button") << "close";
        QTest::newRow("window closed") << "window";
        QTest::newRow("insert") << "insert";
    }
    void onlyEditedFragmentsAreWritten()
    {
        QFETCH(QString, leave);
        MSnippetList *shown = library({{fileName(kIdA), fragmentFile(kIdA, "first", "vec4 a;")},
                                       {fileName(kIdB), fragmentFile(kIdB, "second", "vec4 b;")},
                                       {fileName(kIdC), fragmentFile(kIdC, "third", "vec4 c;")}});
        // Found by id rather than assumed to be row 1.
        const int second = shown->indexOf(shown->findById(kIdB));
        {
            DSnippet dialog(m_list.get());
            dialog.show();
            dialog.activateWindow();
            // Key clicks need an active window.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableView"));
            auto *editor = dialog.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
            // Look at all three, type into the second only.
            for (int row : {0, 1, 2, second}) {
                view->setCurrentIndex(view->model()->index(row, 1));
                QCoreApplication::processEvents();
            }
            QCOMPARE(editor->toPlainText(), QStringLiteral("vec4 b;"));
            editor->setFocus();
            editor->moveCursor(QTextCursor::End);
            // Typing at the end appends to the existing source.
            QTest::keyClicks(editor, QStringLiteral(" // mine"));
            // Selection moves away from the edited fragment before the dialog is left, in all
            // three ways.
            view->setCurrentIndex(view->model()->index(0, 1));
            QCoreApplication::processEvents();
            if (leave == QLatin1String("close"))
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
            else if (leave == QLatin1String("window"))
                dialog.close();
            else
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("insertButton")), Qt::LeftButton);
        }
        // After the dialog is destroyed, only the edited fragment has a file in the user folder;
        // merely viewing the others wrote nothing.
        QCOMPARE(QDir(userDir).entryList({"*.kxn"}), QStringList{fileName(kIdB)});
        MSnippetList *list = reload();
        // The saved edit loads again after a restart.
        QCOMPARE(list->snippetAt(list->indexOf(list->findById(kIdB)))->source(), QStringLiteral("vec4 b; // mine"));
    }

    void searchAndClear()
    {
        library({{fileName(kIdA), fragmentFile(kIdA, "Gaussian blur", "a")},
                 {fileName(kIdB), fragmentFile(kIdB, "noise", "b")}});
        // Never shown: the search filter works on a hidden dialog too.
        DSnippet dialog(m_list.get());
        auto *search = dialog.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableView"));
        // Typing filters the view case-insensitively to one row; clearing the field shows both
        // again.
        QTest::keyClicks(search, QStringLiteral("BLU"));
        QCOMPARE(view->model()->rowCount(), 1);
        search->clear();
        QCOMPARE(view->model()->rowCount(), 2);
    }

    void deletingTheLastFragment()
    {
        // A fragment only the system has comes back at the next start.
        MSnippetList *list = library({{fileName(kIdA), fragmentFile(kIdA, "only", "a")}});
        DSnippet dialog(m_list.get());
        dialog.show();
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableView"));
        view->setCurrentIndex(view->model()->index(0, 1));
        QCoreApplication::processEvents();
        {
            MTestDialogScript script;
            script.answer(QMessageBox::Ok);
            MTestModalDriver::click(dialog.findChild<QToolButton *>(QStringLiteral("removeButton")));
        }
        QCOMPARE(list->count(), 0);
        // With no fragments left, the editor is disabled.
        QVERIFY(!dialog.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->isEnabled());
        // Removing a system-only fragment leaves the system file on disk, so reload brings it
        // back.
        QVERIFY(QFile::exists(systemDir + fileName(kIdA)));
        QCOMPARE(descriptions(reload()), QStringList{"only"});
    }
};

// QTEST_MAIN creates a full application, which the dialog tests need for widgets.
QTEST_MAIN(TestSnippetList)
#include "tst_msnippetlist.moc"
