// The texture declaration dialog: what it writes compiles to the options chosen.

#include "dtextureparam.h"
#include "mparamslanguage.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestmodaldriver.h"
#include "mtexture.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

namespace {
// Holds what one declaration compiles to. Name, file and options stay empty unless exactly one
// texture was parsed, so any other count fails the comparisons that follow.
struct Parsed
{
    QString name;
    QString file;
    QList<int> options; // min, mag, wrap s, wrap t
    QStringList errors;
};

Parsed parse(const QString &declaration)
{
    // The scanner reads the text and the parser consumes its tokens; errors() then lists one line
    // per fault.
    params::Scanner scanner(declaration);
    params::Parser parser(&scanner);
    parser.parse();
    Parsed parsed;
    parsed.errors = parser.errors().lines();
    // With zero or several textures, options stays empty and can never equal the four expected
    // indices.
    if (parser.textures().size() == 1) {
        const MTexture *texture = parser.textures().at(0);
        parsed.name = QString::fromUtf8(texture->name());
        parsed.file = texture->fileName();
        // Filter and wrap values are read back as integers, in the same order as expected in the
        // test.
        parsed.options = {texture->minFilter(), texture->magFilter(), texture->wrapS(), texture->wrapT()};
    }
    return parsed;
}

template <class T>
T *child(QWidget *parent, const char *name)
{
    // Looks a child up by object name; T picks the widget class, for example QLineEdit or
    // QComboBox.
    return parent->findChild<T *>(QLatin1String(name));
}
} // namespace

class TestTextureParam : public QObject
{
    Q_OBJECT

private slots:
    void everyOptionCombinationCompiles()
    {
        // Indices of the option language, in its keyword order.
        const QStringList filters{"Nearest", "Linear", "NearestMipMapNearest", "NearestMipMapLinear",
                                  "LinearMipMapNearest", "LinearMipMapLinear"};
        // Each keyword's position in these lists is the index the compiled texture is expected to
        // report; for example "ClampToEdge" is 2.
        const QStringList wraps{"Repeat", "MirroredRepeat", "ClampToEdge", "ClampToBorder", "MirrorClampToEdge"};
        DTextureParam dialog;
        child<QLineEdit>(&dialog, "nameEdit")->setText(QStringLiteral("grain"));
        child<QLineEdit>(&dialog, "fileNameEdit")->setText(QStringLiteral("$ImagesPath$/grain.png"));
        auto *minFilter = child<QComboBox>(&dialog, "minFilterEdit");
        auto *magFilter = child<QComboBox>(&dialog, "magFilterEdit");
        auto *wrapS = child<QComboBox>(&dialog, "wrapSEdit");
        auto *wrapT = child<QComboBox>(&dialog, "wrapTEdit");
        // The counts give 6 × 2 × 5 × 5 = 300 combinations, the total checked at the end.
        QCOMPARE(minFilter->count(), 6);
        QCOMPARE(magFilter->count(), 2);
        QCOMPARE(wrapS->count(), 5);
        QCOMPARE(wrapT->count(), 5);
        int combinations = 0;
        for (int a = 0; a < minFilter->count(); ++a) {
            for (int b = 0; b < magFilter->count(); ++b) {
                for (int c = 0; c < wrapS->count(); ++c) {
                    for (int d = 0; d < wrapT->count(); ++d) {
                        // All four boxes are set on every pass, so each declaration reflects
                        // exactly one combination.
                        minFilter->setCurrentIndex(a);
                        magFilter->setCurrentIndex(b);
                        wrapS->setCurrentIndex(c);
                        wrapT->setCurrentIndex(d);
                        const QString declaration = dialog.declaration();
                        const Parsed parsed = parse(declaration);
                        QVERIFY2(parsed.errors.isEmpty(), qPrintable(declaration));
                        // currentData() holds each keyword and indexOf maps it to its number. A
                        // keyword missing from the lists gives -1, which the next check rejects.
                        const QList<int> expected{filters.indexOf(minFilter->currentData().toString()),
                                                  filters.indexOf(magFilter->currentData().toString()),
                                                  wraps.indexOf(wrapS->currentData().toString()),
                                                  wraps.indexOf(wrapT->currentData().toString())};
                        QVERIFY(!expected.contains(-1));
                        QCOMPARE(parsed.options, expected);
                        QCOMPARE(parsed.name, QStringLiteral("grain"));
                        QCOMPARE(parsed.file, QStringLiteral("$ImagesPath$/grain.png"));
                        ++combinations;
                    }
                }
            }
        }
        QCOMPARE(combinations, 300);
    }

    void defaultDeclaration()
    {
        DTextureParam dialog;
        // The blanks around name and file are trimmed: "  v " becomes v and " f  " becomes "f" in
        // the declaration.
        child<QLineEdit>(&dialog, "nameEdit")->setText(QStringLiteral("  v "));
        child<QLineEdit>(&dialog, "fileNameEdit")->setText(QStringLiteral(" f  "));
        // The untouched boxes give ClampToEdge for both wraps, LinearMipMapLinear for min and
        // Linear for mag.
        QCOMPARE(dialog.declaration(),
                 QStringLiteral("texture v \"f\" wraps = ClampToEdge wrapt = ClampToEdge min filter = LinearMipMapLinear "
                                "mag filter = Linear;"));
    }

    void nameEditTakesIdentifiersOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("identifier") << "_grain2" << "_grain2";
        // The digit cannot open an identifier and is dropped; "abc" remains.
        QTest::newRow("leading digit") << "2abc" << "abc";
        // The blank, the hyphen and the dot are all dropped, leaving "abcd".
        QTest::newRow("signs and blanks") << "a b-c.d" << "abcd";
    }
    void nameEditTakesIdentifiersOnly()
    {
        QFETCH(QString, typed);
        DTextureParam dialog;
        auto *name = child<QLineEdit>(&dialog, "nameEdit");
        // Typed key by key, so each character passes the field's input checks one at a time.
        QTest::keyClicks(name, typed);
        QTEST(name->text(), "kept");
    }

    void variableMenuAppends()
    {
        DTextureParam dialog;
        auto *file = child<QLineEdit>(&dialog, "fileNameEdit");
        file->setText(QStringLiteral("textures/"));
        // The cursor is set to 0, yet the variable still lands at the end: "textures/" becomes
        // "textures/$InstallationPath$".
        file->setCursorPosition(0);
        QMenu *menu = child<QToolButton>(&dialog, "varBtn")->menu();
        QAction *installation = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Installation path"))
                installation = action;
        }
        QVERIFY(installation);
        installation->trigger();
        QCOMPARE(file->text(), QStringLiteral("textures/$InstallationPath$"));
    }

    void okRefusesIncompleteInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // empty when accepted
        QTest::newRow("no name") << "  " << "f.png" << "Please, enter a variable name.";
        QTest::newRow("no file") << "v" << "  " << "Please, enter a file name.";
        // A double quote would end the quoted file name early inside the declaration, so OK
        // refuses it.
        QTest::newRow("double quote") << "v" << "a\"b.png" << "A file name cannot contain a double quote.";
        QTest::newRow("complete") << "v" << "f.png" << "";
    }
    void okRefusesIncompleteInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, message);
        DTextureParam dialog;
        child<QLineEdit>(&dialog, "nameEdit")->setText(name);
        child<QLineEdit>(&dialog, "fileNameEdit")->setText(file);
        // Shown so that isVisible() tells whether OK closed the dialog.
        dialog.show();
        MTestDialogScript script;
        QTest::mouseClick(child<QPushButton>(&dialog, "okBtn"), Qt::LeftButton);
        // On refusal the dialog stays open with exactly one message. On acceptance it closes as
        // Accepted with no message.
        QCOMPARE(dialog.isVisible(), !message.isEmpty());
        QCOMPARE(script.requests().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(script.requests().at(0).text, message);
        else
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void cancelAndCloseReject()
    {
        // true leaves by the Cancel button, false by closing the window; both must reject.
        for (bool button : {true, false}) {
            DTextureParam dialog;
            child<QLineEdit>(&dialog, "nameEdit")->setText(QStringLiteral("v"));
            child<QLineEdit>(&dialog, "fileNameEdit")->setText(QStringLiteral("f"));
            // exec() blocks in its own loop, and the handler runs inside that loop on the dialog
            // just opened.
            MTestModalDriver::onNextDialog("DTextureParam", [button](QDialog *shown) {
                if (button)
                    QTest::mouseClick(child<QPushButton>(shown, "cancelBtn"), Qt::LeftButton);
                else
                    shown->close();
            });
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        }
    }

    void fileButtonTakesTheChosenFile()
    {
        MTestDialogScript script;
        // Any existing file serves as the answer; the field must then hold its canonical path.
        const QString image = QStringLiteral(KALMI_TEST_DATA_DIR) + QStringLiteral("/effects/default.kfx");
        script.answerFile(image);
        DTextureParam dialog;
        QTest::mouseClick(child<QToolButton>(&dialog, "fileNameBtn"), Qt::LeftButton);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().at(0).title, QStringLiteral("Texture"));
        QCOMPARE(child<QLineEdit>(&dialog, "fileNameEdit")->text(), QFileInfo(image).canonicalFilePath());
        // Choosing a file also records its folder as the last folder used for files.
        QCOMPARE(MSettings::instance()->lastFilesDir(), QFileInfo(image).absolutePath());
    }

    // A named pipe would be refused only in the log when the effect draws:
    // it is told where it is chosen, and not taken.
    void fileButtonRefusesANamedPipe()
    {
        MTestFolder folder;
        const QString pipe = folder.filePath(QStringLiteral("pipe.png"));
        // mkfifo returns 0 on success and makes a pipe readable and writable by its owner only.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        MTestDialogScript script;
        script.answerFile(pipe);
        DTextureParam dialog;
        QTest::mouseClick(child<QToolButton>(&dialog, "fileNameBtn"), Qt::LeftButton);
        // The first request is the file dialog and the second is the critical message about the
        // pipe.
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(script.requests().at(1).icon, QMessageBox::Critical);
        QCOMPARE(script.requests().at(1).text, QStringLiteral("The file %1 cannot be used as a texture.").arg(pipe));
        QVERIFY(!script.requests().at(1).informativeText.isEmpty());
        // The refused pipe never reaches the file field.
        QCOMPARE(child<QLineEdit>(&dialog, "fileNameEdit")->text(), QString());
    }
};

// Runs every private slot of TestTextureParam in an application of its own.
QTEST_MAIN(TestTextureParam)
#include "tst_dtextureparam.moc"
