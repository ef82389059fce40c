// The new-document dialog: what Create stores, and the template commands that
// keep its list and the template library in step.

#include "dnewdocument.h"
#include "mdocumenttemplate.h"
#include "mdocumenttemplatelist.h"
#include "menum.h"
#include "mfolders.h"
#include "mlogger.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestmodaldriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

// Qt Test fixture for the new-document dialog. Each test starts from cleared settings and a
// rebuilt template library (see init). Tests find the dialog's widgets by object name, click its
// buttons, and answer the modal dialogs it opens ahead of time, through MTestDialogScript and
// MTestModalDriver.
class TestNewDocument : public QObject
{
    Q_OBJECT

private:
    // Replaced in every init; its "system/" subfolder is passed to the template list as the system
    // templates directory.
    std::unique_ptr<MTestFolder> folder;
    // Read once in initTestCase. File names and the "chopped(1)" trick are joined straight onto
    // it, so it is expected to end with a separator.
    QString userDir;
    // The library the dialog works on; the dialog is given only the raw pointer, so this owner
    // must outlive every dialog a test builds.
    std::unique_ptr<MDocumentTemplateList> m_list;

    // A library of the three templates, in a fresh user folder.
    MDocumentTemplateList *library()
    {
        // The old list goes first, so the new one is loaded only from the files written below.
        m_list.reset();
        QDir(userDir).removeRecursively();
        QDir().mkpath(userDir);
        // Margins come out as 8, 10 and 19 (integer division by 100). Only the 1024 template has
        // autoExtent set. Descriptions are "T 800", "T 1024" and "T 1920", the order the combo is
        // expected to show.
        const QList<QSize> sizes{{800, 600}, {1024, 768}, {1920, 1080}};
        for (const QSize &size : sizes) {
            MDocumentTemplate t;
            t.set_width(size.width());
            t.set_height(size.height());
            t.set_margin(size.width() / 100);
            t.set_autoExtent(size.width() == 1024);
            t.set_description(QStringLiteral("T %1").arg(size.width()));
            // A failed save returns nullptr, which fails the QVERIFY in init instead of leaving a
            // partial library.
            if (!t.save())
                return nullptr;
        }
        // Built after the saves, so its rows are exactly the three templates just written.
        m_list = std::make_unique<MDocumentTemplateList>(folder->path() + QStringLiteral("system/"), userDir);
        return m_list.get();
    }

    // Item texts of cbTemplate in display order; the combo is dereferenced without a check, so a
    // renamed widget crashes the test instead of failing it.
    static QStringList comboTexts(DNewDocument &dialog)
    {
        auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("cbTemplate"));
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    // Descriptions in row order, compared with comboTexts to show that the dialog's list and the
    // library stayed in step after a command.
    QStringList libraryTexts() const
    {
        const MDocumentTemplateList *list = m_list.get();
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->templateAt(row)->description();
        return texts;
    }

    // Looks up a child by object name; a wrong name yields null, and callers use the result
    // directly.
    template <class T>
    static T *child(DNewDocument &dialog, const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }

    // Answers the next template name question with the text.
    static void nameTemplate(const QString &name)
    {
        // The name is captured by value because the handler runs later, when the dialog opens its
        // input question, long after this function has returned.
        MTestModalDriver::onNextDialog("QInputDialog", [name](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            input->setTextValue(name);
            input->accept();
        });
    }

private slots:
    void initTestCase()
    {
        userDir = MFolders::templatesDirectory(MFolders::UserPath);
    }

    // Each test gets empty settings, a new folder and a freshly saved library, so no test sees
    // another's edits.
    void init()
    {
        MSettings::instance()->clear();
        folder.reset(new MTestFolder);
        QVERIFY(library());
    }

    void cleanupTestCase() { m_list.reset(); }

    // The dialog opens on the default size the settings hold; the template
    // selected is one of that size, the last one chosen first, or none.
    void startsOnTheDefaultSize_data()
    {
        // "last" is the stored lastDocumentTemplate row, "size" the default size in settings,
        // "selected" the expected combo index. For example, last 0 with 1920x1080 selects row 2,
        // because row 0 has a different size. Last 7 matches no row, so the first 800x600
        // template, row 0, is chosen. 640x480 matches no template, giving -1.
        QTest::addColumn<int>("last");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("selected");
        QTest::newRow("the last template's size") << 1 << QSize(1024, 768) << 1;
        QTest::newRow("another template's size") << 0 << QSize(1920, 1080) << 2;
        QTest::newRow("last out of range") << 7 << QSize(800, 600) << 0;
        QTest::newRow("no template's size") << 1 << QSize(640, 480) << -1;
    }

    void startsOnTheDefaultSize()
    {
        QFETCH(int, last);
        QFETCH(QSize, size);
        QFETCH(int, selected);
        MSettings *settings = MSettings::instance();
        // Margin and autoExtent follow the same rules as library(), so the settings agree with the
        // template of that size; for 1024 that is margin 10 with autoExtent on.
        settings->setValue(QStringLiteral("lastDocumentTemplate"), last);
        settings->set_defaultWidth(size.width());
        settings->set_defaultHeight(size.height());
        settings->set_paintMargin(size.width() / 100);
        settings->set_autoExtent(size.width() == 1024);
        // Every key and value is recorded before the dialog opens, so the check below can catch
        // any key that changes or appears.
        const QStringList keys = settings->allKeys();
        QVariantList values;
        for (const QString &key : keys)
            values << settings->value(key);

        DNewDocument dialog(m_list.get());
        QCOMPARE(comboTexts(dialog), QStringList({"T 800", "T 1024", "T 1920"}));
        QCOMPARE(child<QComboBox>(dialog, "cbTemplate")->currentIndex(), selected);
        QCOMPARE(child<QSpinBox>(dialog, "sbWidth")->value(), size.width());
        QCOMPARE(child<QSpinBox>(dialog, "sbHeight")->value(), size.height());
        QCOMPARE(child<QSpinBox>(dialog, "sbMargin")->value(), size.width() / 100);
        QCOMPARE(child<QCheckBox>(dialog, "cbAutoExtent")->isChecked(), size.width() == 1024);

        // Created untouched, it writes over no setting.
        child<QPushButton>(dialog, "btnCreate")->click();
        // Pressing Create without touching anything must leave the key list identical and every
        // value equal; the failure message names the key that differs.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(settings->allKeys(), keys);
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY2(settings->value(keys.at(i)) == values.at(i), qPrintable(keys.at(i)));
    }

    // A template chosen fills the size fields.
    void chosenTemplateFillsTheFields()
    {
        DNewDocument dialog(m_list.get());
        // Row 2 is 1920x1080, so the margin shown is 1920 / 100 = 19.
        child<QComboBox>(dialog, "cbTemplate")->setCurrentIndex(2);
        QCOMPARE(child<QSpinBox>(dialog, "sbWidth")->value(), 1920);
        QCOMPARE(child<QSpinBox>(dialog, "sbHeight")->value(), 1080);
        QCOMPARE(child<QSpinBox>(dialog, "sbMargin")->value(), 19);
    }

    // Create stores the values in the settings, and no other key.
    void createStoresTheValues()
    {
        MSettings *settings = MSettings::instance();
        DNewDocument dialog(m_list.get());
        // Row 1 is 1024x768 with autoExtent on; width and margin are then overridden. Height (768)
        // and autoExtent (true) must therefore still come from the template.
        child<QComboBox>(dialog, "cbTemplate")->setCurrentIndex(1);
        child<QSpinBox>(dialog, "sbWidth")->setValue(321);
        child<QSpinBox>(dialog, "sbMargin")->setValue(7);
        // The script answers the colour question with (1, 2, 3); choosing a colour is expected to
        // switch the paper type to Colored.
        MTestDialogScript script;
        script.answerColor(QColor(1, 2, 3));
        child<QPushButton>(dialog, "btnEditColor")->click();
        QCOMPARE(child<QComboBox>(dialog, "cbPaperType")->currentData().toInt(), int(MEnum::Colored));
        // Keys present before Create, so the keys it adds can be checked against the allowed set.
        const QStringList before = settings->allKeys();
        child<QPushButton>(dialog, "btnCreate")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(settings->defaultWidth(), 321);
        QCOMPARE(settings->defaultHeight(), 768);
        QCOMPARE(settings->paintMargin(), 7);
        QCOMPARE(settings->autoExtent(), true);
        QCOMPARE(settings->paperType(), int(MEnum::Colored));
        QCOMPARE(settings->paperColor(), QColor(1, 2, 3));
        QCOMPARE(settings->value("lastDocumentTemplate").toInt(), 1);
        QSet<QString> added;
        for (const QString &key : settings->allKeys())
            if (!before.contains(key))
                added.insert(key);
        const QSet<QString> allowed{"paperType", "paperName", "paperColor", "defaultWidth", "defaultHeight",
                                    "autoExtent", "paintMargin", "lastDocumentTemplate"};
        // Any added key outside the allowed set is listed in the failure message.
        QVERIFY2((added - allowed).isEmpty(), qPrintable(QStringList((added - allowed).values()).join(",")));
        // The single request is the colour question, so Create itself asked nothing.
        QCOMPARE(script.requests().size(), 1);
    }

    // A paper image must be in the user papers folder, under its own name.
    void paperFileIsChecked_data()
    {
        // "file" is written into the user papers folder when it is not empty. "name" is typed into
        // the paper name field. "accepted" is whether Create closes the dialog. The capitals row
        // needs the stored name to keep its case, and the whitespace-only name must be refused
        // like a missing file.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("capitals") << "Grain-Big.PNG" << "Grain-Big.PNG" << true;
        QTest::newRow("missing") << "" << "nothing.png" << false;
        QTest::newRow("empty") << "" << "  " << false;
    }

    void paperFileIsChecked()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const QString papers = MFolders::papersDirectory(MFolders::UserPath);
        if (!file.isEmpty()) {
            // A 4x4 grey PNG is enough for a file that exists under that name.
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::gray);
            QVERIFY(image.save(papers + file, "PNG"));
        }
        DNewDocument dialog(m_list.get());
        auto *type = child<QComboBox>(dialog, "cbPaperType");
        // Selected by item data instead of position, so the test does not depend on the order of
        // paper types.
        type->setCurrentIndex(type->findData(int(MEnum::Paper)));
        child<QLineEdit>(dialog, "editPaperName")->setText(name);
        // Created before the click so the refusal message is recorded instead of blocking.
        MTestDialogScript script;
        child<QPushButton>(dialog, "btnCreate")->click();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        if (accepted) {
            QCOMPARE(MSettings::instance()->paperName(), file);
            QCOMPARE(MSettings::instance()->paperType(), int(MEnum::Paper));
        } else {
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().first().text, QStringLiteral("Please choose a valid paper name."));
        }
        // The image is removed so later rows and tests do not find it.
        if (!file.isEmpty())
            QFile::remove(papers + file);
    }

    // Save as adds the template to the library and the list and stays on it.
    void saveAsSelectsTheNewTemplate()
    {
        DNewDocument dialog(m_list.get());
        child<QSpinBox>(dialog, "sbWidth")->setValue(500);
        child<QSpinBox>(dialog, "sbHeight")->setValue(400);
        // The padded name must be trimmed: the new row reads "Mine".
        nameTemplate(QStringLiteral("  Mine  "));
        child<QPushButton>(dialog, "btnSaveAs")->click();
        // The new template must be appended to the library and the combo alike, and become the
        // current row.
        QCOMPARE(comboTexts(dialog), libraryTexts());
        QCOMPARE(comboTexts(dialog).last(), QStringLiteral("Mine"));
        auto *combo = child<QComboBox>(dialog, "cbTemplate");
        QCOMPARE(combo->currentText(), QStringLiteral("Mine"));
        MDocumentTemplate *t = m_list->templateAt(combo->currentIndex());
        QCOMPARE(QSize(t->width(), t->height()), QSize(500, 400));
        // Save as writes the file immediately, not only the in-memory template.
        QVERIFY(QFile::exists(t->fileName()));
        // Save now writes to the template just made.
        child<QSpinBox>(dialog, "sbWidth")->setValue(510);
        // Save now targets the template made by Save as, so 510 reaches that file and its name
        // stays "Mine".
        child<QPushButton>(dialog, "btnSave")->click();
        MDocumentTemplate back;
        QVERIFY(back.load(t->fileName()));
        QCOMPARE(back.width(), 510);
        QCOMPARE(back.description(), QStringLiteral("Mine"));
    }

    // A name the list shows, in any case, is refused in words and asked
    // again; cancelled, nothing is added, at the next load either.
    void saveAsRefusesATakenName()
    {
        DNewDocument dialog(m_list.get());
        const QStringList before = comboTexts(dialog);
        MTestDialogScript script;
        // Answers the "already taken" warning.
        script.answer(QMessageBox::Ok);
        bool askedAgain = false;
        MTestModalDriver::onNextDialog("QInputDialog", [&askedAgain](QDialog *asked) {
            // Registered inside the first handler so it catches the question asked after the
            // refused name; cancelling it ends Save as. askedAgain is handed to this registration
            // and must be true afterwards, which shows the question really came back.
            MTestModalDriver::onNextDialog("QInputDialog", [](QDialog *again) { again->reject(); }, &askedAgain);
            // " t 1024 " differs from "T 1024" only in case and padding, and must still count as
            // taken. The message quotes the trimmed text as typed, "t 1024".
            qobject_cast<QInputDialog *>(asked)->setTextValue(QStringLiteral(" t 1024 "));
            asked->accept();
        });
        child<QPushButton>(dialog, "btnSaveAs")->click();
        QVERIFY(askedAgain);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text,
                 QStringLiteral("The name t 1024 is already taken. Please enter another name."));
        QCOMPARE(comboTexts(dialog), before);
        QCOMPARE(libraryTexts(), before);
        // A list loaded again from disk shows that no template file was written either.
        MDocumentTemplateList again(folder->path() + QStringLiteral("system/"), userDir);
        QCOMPARE(again.count(), before.size());
    }

    // A template whose file cannot be written is in neither list.
    void failedSaveAsAddsNothing()
    {
        DNewDocument dialog(m_list.get());
        const QStringList before = comboTexts(dialog);
        // The user folder is deleted and a plain file is made at its path without the trailing
        // separator. The folder then cannot be recreated, so writing the new template fails.
        QVERIFY(QDir(userDir).removeRecursively());
        QFile blocker(userDir.chopped(1));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MTestDialogScript script;
        nameTemplate(QStringLiteral("Lost"));
        child<QPushButton>(dialog, "btnSaveAs")->click();
        // Removed before the checks, because a failing QCOMPARE returns early and would leave the
        // blocking file behind for later tests.
        QFile::remove(userDir.chopped(1));
        QCOMPARE(comboTexts(dialog), before);
        QCOMPARE(libraryTexts(), before);
        QCOMPARE(script.requests().size(), 1);
        // The failed write is reported with a critical message box, and neither list gains a row.
        QCOMPARE(script.requests().first().icon, QMessageBox::Critical);
    }

    // Save keeps the template's paper and takes the list's text as its name.
    void saveKeepsThePaper()
    {
        // The paper is saved into template 0 before the dialog opens, so the dialog loads it from
        // the library.
        MDocumentTemplate *t = m_list->templateAt(0);
        t->set_paperType(MEnum::Paper);
        t->set_paperName(QStringLiteral("x.jpg"));
        QVERIFY(t->save());
        DNewDocument dialog(m_list.get());
        child<QComboBox>(dialog, "cbTemplate")->setCurrentIndex(0);
        child<QSpinBox>(dialog, "sbHeight")->setValue(333);
        child<QPushButton>(dialog, "btnSave")->click();
        MDocumentTemplate back;
        QVERIFY(back.load(t->fileName()));
        QCOMPARE(back.height(), 333);
        // The dialog's own paper fields were not used, yet Save must keep the template's Paper
        // type and "x.jpg".
        QCOMPARE(back.paperType(), int(MEnum::Paper));
        QCOMPARE(back.paperName(), QStringLiteral("x.jpg"));
    }

    void deleteRemovesFileAndRow_data()
    {
        QTest::addColumn<bool>("confirmed");
        // The script answers 1 to confirm the delete question and 0 to cancel it.
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void deleteRemovesFileAndRow()
    {
        QFETCH(bool, confirmed);
        DNewDocument dialog(m_list.get());
        auto *combo = child<QComboBox>(dialog, "cbTemplate");
        combo->setCurrentIndex(1);
        const QString file = m_list->templateAt(1)->fileName();
        const QString name = m_list->templateAt(1)->description();
        MTestDialogScript script;
        script.answer(confirmed ? 1 : 0);
        child<QPushButton>(dialog, "btnDelete")->click();
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, QStringLiteral("Delete the template %1?").arg(name));
        // The file goes only when confirmed, and both lists drop row 1 together, leaving 2 rows
        // instead of 3.
        QCOMPARE(QFile::exists(file), !confirmed);
        QCOMPARE(comboTexts(dialog), libraryTexts());
        QCOMPARE(comboTexts(dialog).size(), confirmed ? 2 : 3);
        if (confirmed) {
            // The template now selected is the one shown.
            const MDocumentTemplate *t = m_list->templateAt(combo->currentIndex());
            QCOMPARE(child<QSpinBox>(dialog, "sbWidth")->value(), t->width());
        }
    }
    // System templates are the installation's: Save writes the painter's
    // copy into the user folder, and says so; Delete takes the copy back,
    // then is refused; a user template that is
    // a link to a file elsewhere is replaced by a file of its own, the file
    // it pointed to left as it was.
    void installedAndLinkedFilesStayUntouched()
    {
        // The system template file is named after its id in lower case, the same name the user
        // copy gets below.
        const QString systemId = QStringLiteral("{0A0B0C0D-1111-4222-8333-444455556666}");
        const QString systemFile = folder->writeFile(
            QStringLiteral("system/") + systemId.toLower() + QStringLiteral(".kxt"),
            QByteArray("{\"id\": \"") + systemId.toUtf8() + "\", \"width\": 5000, \"height\": 5000, \"description\": \"Poster\"}");
        // Bytes as installed, to prove later that Save never rewrote them.
        const QByteArray installed = folder->readFile(QStringLiteral("system/") + systemId.toLower() + QStringLiteral(".kxt"));
        MTestFolder outside;
        const QByteArray elsewhere("{\"id\": \"{0F0F0F0F-2222-4333-8444-555566667777}\", \"width\": 77}");
        const QString victim = outside.writeFile(QStringLiteral("victim.kxt"), elsewhere);
        // A link in the user folder, named after the outside template's id, pointing at the file
        // in the other folder.
        const QString linked = userDir + QStringLiteral("{0f0f0f0f-2222-4333-8444-555566667777}.kxt");
        QVERIFY(QFile::link(victim, linked));
        // The list is rebuilt so it picks up the system file and the link written after init.
        m_list.reset();
        m_list = std::make_unique<MDocumentTemplateList>(folder->path() + QStringLiteral("system/"), userDir);
        MDocumentTemplateList *list = m_list.get();
        const int poster = list->rowOfId(systemId);
        QVERIFY(poster >= 0);

        DNewDocument dialog(m_list.get());
        auto *combo = child<QComboBox>(dialog, "cbTemplate");
        combo->setCurrentIndex(poster);
        child<QSpinBox>(dialog, "sbWidth")->setValue(4000);
        MTestDialogScript script;
        child<QPushButton>(dialog, "btnSave")->click();
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text,
                 QStringLiteral("The template is saved in your own copy of the system template Poster."));
        // The system file is byte for byte unchanged; the edit goes to a file with the same name
        // in the user folder.
        QCOMPARE(folder->readFile(QStringLiteral("system/") + systemId.toLower() + QStringLiteral(".kxt")), installed);
        MDocumentTemplate copy;
        const QString copyFile = userDir + systemId.toLower() + QStringLiteral(".kxt");
        QVERIFY(copy.load(copyFile));
        QCOMPARE(copy.width(), 4000);

        // Delete takes the copy back; the shipped template itself stays.
        script.answer(1);
        child<QPushButton>(dialog, "btnDelete")->click();
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(script.requests().at(1).text, QStringLiteral("Delete your own copy of the system template Poster?"));
        QVERIFY(!QFile::exists(copyFile));
        QCOMPARE(child<QSpinBox>(dialog, "sbWidth")->value(), 5000);
        child<QPushButton>(dialog, "btnDelete")->click();
        QCOMPARE(script.requests().size(), 3);
        QCOMPARE(script.requests().at(2).text, QStringLiteral("You can't delete a system template."));
        QVERIFY(QFile::exists(systemFile));
        QCOMPARE(comboTexts(dialog), libraryTexts());
        // The system template keeps its row after both deletes.
        QVERIFY(list->rowOfId(systemId) >= 0);

        const int linkedRow = list->rowOfId(QStringLiteral("{0F0F0F0F-2222-4333-8444-555566667777}"));
        QVERIFY(linkedRow >= 0);
        combo->setCurrentIndex(linkedRow);
        // Saving the linked template must leave the outside file's bytes unchanged and replace the
        // link with a regular file holding the saved values.
        child<QPushButton>(dialog, "btnSave")->click();
        QCOMPARE(outside.readFile(QStringLiteral("victim.kxt")), elsewhere);
        QVERIFY(!QFileInfo(linked).isSymLink());
        MDocumentTemplate back;
        QVERIFY(back.load(linked));
        QCOMPARE(back.width(), child<QSpinBox>(dialog, "sbWidth")->value());
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestNewDocument)
#include "tst_dnewdocument.moc"
