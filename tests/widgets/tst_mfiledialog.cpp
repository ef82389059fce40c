/*
 * Tests for the save and open file dialogs: each location's title, default suffix, first name
 * filter and accept mode, and how the folder of a chosen file is stored in the settings and reused
 * as the next dialog's start. The location test builds both dialog kinds from one data row. The
 * getFileName test sets the stored folder, lets a first scripted request return nothing and a
 * second return a path, then checks the stored folder and the requests the script recorded. The
 * inner blocks destroy each dialog before the next is built.
 */
#include "mfiledialog.h"
#include "mfileopendialog.h"
#include "mfilesavedialog.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mwidgetutility.h"

#include <QTest>

class TestMFileDialog : public QObject
{
    Q_OBJECT

private slots:
    // Each location brings its own filters and default suffix.
    void location_data()
    {
        // The location travels through the table as an int and is cast back to
        // MFileDialog::Location in the test, so both casts must stay matched.
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("pattern"); // found in the first filter
        QTest::newRow("documents") << int(MFileDialog::FileLocation) << QStringLiteral("kxd")
                                   << QStringLiteral("*.kxd");
        QTest::newRow("images") << int(MFileDialog::ImageLocation) << QStringLiteral("png") << QStringLiteral("*.png");
        QTest::newRow("models") << int(MFileDialog::ModelLocation) << QStringLiteral("obj") << QStringLiteral("*.obj");
    }

    void location()
    {
        QFETCH(int, location);
        QFETCH(QString, suffix);
        QFETCH(QString, pattern);
        MFileSaveDialog save(QStringLiteral("Save it"), MFileDialog::Location(location));
        QCOMPARE(save.windowTitle(), QStringLiteral("Save it"));
        QCOMPARE(save.defaultSuffix(), suffix);
        // On failure the message lists every filter joined by '|', so a wrong first filter shows
        // what was there instead.
        QVERIFY2(save.nameFilters().value(0).contains(pattern), qPrintable(save.nameFilters().join(QLatin1Char('|'))));
        QCOMPARE(save.acceptMode(), QFileDialog::AcceptSave);
        // Replacing a file asks first.
        QVERIFY(!save.testOption(QFileDialog::DontConfirmOverwrite));
        MFileOpenDialog open(QStringLiteral("Open it"), MFileDialog::Location(location));
        QCOMPARE(open.acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(open.fileMode(), QFileDialog::ExistingFile);
    }

    // A chosen file's folder is where the next dialog starts; cancelling
    // changes nothing.
    void getFileName()
    {
        const MTestFolder first;
        const MTestFolder second;
        MSettings::instance()->set_lastFilesDir(first.path());
        MTestDialogScript script;
        {
            MFileSaveDialog dialog(QStringLiteral("Export"), MFileDialog::ImageLocation);
            // Both sides are made canonical so that different spellings of the same folder still
            // compare equal.
            QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(first.path()).canonicalPath());
            // No answer has been queued in the script yet, so this request returns an empty name
            // and the stored folder is expected to stay at first.
            QVERIFY(dialog.getFileName().isEmpty());
        }
        QCOMPARE(MSettings::instance()->lastFilesDir(), first.path());
        script.answerFile(second.filePath(QStringLiteral("picture.png")));
        {
            MFileSaveDialog dialog(QStringLiteral("Export"), MFileDialog::ImageLocation);
            QCOMPARE(dialog.getFileName(), second.filePath(QStringLiteral("picture.png")));
        }
        // Only the folder of the chosen file is stored, not the file path itself.
        QCOMPARE(QDir(MSettings::instance()->lastFilesDir()).canonicalPath(), QDir(second.path()).canonicalPath());
        MFileOpenDialog dialog(QStringLiteral("Open"), MFileDialog::FileLocation);
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(second.path()).canonicalPath());
        // Two requests, one for each getFileName call; building the open dialog alone is not
        // expected to add one.
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(script.requests().at(0).title, QStringLiteral("Export"));
        QCOMPARE(int(script.requests().at(0).kind), int(MWidgetUtility::FileDialog));
    }
};

QTEST_MAIN(TestMFileDialog)
#include "tst_mfiledialog.moc"
