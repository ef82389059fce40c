// The name dialogs: what they offer, what they hand back and what they refuse.

#include "dbrushname.h"
#include "dshadername.h"
#include "mbrushlist.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"

#include <memory>

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The group combo's items in their shown order, for comparing what a dialog offers.
QStringList items(const DName &dialog)
{
    const auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("editGroup"));
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

QString currentGroup(const DName &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("editGroup"))->currentText();
}

// Libraries on temporary folders: brushes and effects of both types, with
// groups that differ only by case and blanks.
struct Libraries
{
    // Declared first, so the temporary folder is built before, and destroyed after, the two lists
    // that read from it.
    MTestFolder root;
    std::unique_ptr<MShaderList> effects;
    std::unique_ptr<MBrushList> brushes;

    Libraries()
    {
        for (const char *folder : {"brushes/system", "brushes/user", "shaders/system", "shaders/user"})
            QDir().mkpath(root.filePath(QLatin1String(folder)));
        // Numbers the shaders 1 to 5; it feeds both the id and the "entry n" description.
        int n = 0;
        // The three effect groups differ only by case and blanks, so the effect list must fold
        // them into "blur" and "color". The two brush-shader groups are there to show that other
        // types are kept out.
        const QList<QPair<int, QString>> shaders{{MShader::EffectShader, "Color"},
                                                 {MShader::EffectShader, " blur "},
                                                 {MShader::EffectShader, "color"},
                                                 {MShader::BrushShader, "Grain"},
                                                 {MShader::BrushShader, "wet"}};
        for (const auto &shader : shaders) {
            // The counter is padded to 12 digits: n = 3 gives an id ending in "000000000003".
            const QString id = QStringLiteral("{00000000-0000-4000-8000-%1}").arg(++n, 12, 10, QLatin1Char('0'));
            const QJsonObject json{{"id", id},
                                   {"group", shader.second},
                                   {"description", QStringLiteral("entry %1").arg(n)},
                                   {"source", QString::fromLatin1(QByteArray("@main").toBase64())},
                                   {"type", shader.first}};
            // Each file is named after the lowercased id and goes in the system folder only; the
            // user folder stays empty.
            root.writeFile(QStringLiteral("shaders/system/") + id.toLower() + ".kxs", QJsonDocument(json).toJson());
        }
        // Built after the files are written, so that it loads all five shaders.
        effects = std::make_unique<MShaderList>(root.filePath(QStringLiteral("shaders/system")),
                                                root.filePath(QStringLiteral("shaders/user")));
        brushes.reset(
            new MBrushList(root.filePath(QStringLiteral("brushes/system")), root.filePath(QStringLiteral("brushes/user"))));
        // The library starts with its default brush, in group "basic".
        brushes->createBrushNamed(QStringLiteral("Inks"), QStringLiteral("pen"));
        // " inks" differs from "Inks" only by a blank and case. With the default "basic" group,
        // the brush dialog must offer exactly basic, inks and pencils.
        brushes->createBrushNamed(QStringLiteral(" inks"), QStringLiteral("nib"));
        brushes->createBrushNamed(QStringLiteral("Pencils"), QStringLiteral("hb"));
    }
};
} // namespace

class TestDName : public QObject
{
    Q_OBJECT

private slots:
    void offersTheGroupsOfItsLibrary_data()
    {
        // -1 selects DBrushName; any other value is a shader type for DShaderName.
        QTest::addColumn<int>("kind"); // -1 brush, else the effect type
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("brushes") << -1 << QStringList{"basic", "inks", "pencils"};
        // The three effect groups fold into two sorted entries, and the brush-engine groups are
        // left out.
        QTest::newRow("effects") << int(MShader::EffectShader) << QStringList{"blur", "color"};
        QTest::newRow("brush engines") << int(MShader::BrushShader) << QStringList{"grain", "wet"};
    }
    void offersTheGroupsOfItsLibrary()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, groups);
        Libraries libraries;
        std::unique_ptr<DName> dialog;
        if (kind < 0)
            dialog.reset(new DBrushName(libraries.brushes.get(), QStringLiteral(" My Group "), QStringLiteral("x")));
        else
            dialog.reset(new DShaderName(libraries.effects.get(), kind, QStringLiteral(" My Group "), QStringLiteral("x")));
        // The offer is the library's groups trimmed, lowercased, merged and sorted. The proposed "
        // My Group " is not among them, but it is shown normalised.
        QCOMPARE(items(*dialog), groups);
        // The proposed group stays shown even though no entry has it.
        QCOMPARE(currentGroup(*dialog), QStringLiteral("my group"));
    }

    void okReturnsTrimmedLowerCaseNamesOrAsks_data()
    {
        QTest::addColumn<QString>("proposedGroup");
        QTest::addColumn<QString>("proposedDescription");
        // A null string means that the field is not touched at all, unlike "" or blanks, which are
        // typed in.
        QTest::addColumn<QString>("typedGroup");       // null: left as proposed
        QTest::addColumn<QString>("typedDescription"); // null: left as proposed
        QTest::addColumn<QString>("group");            // what comes back; empty when refused
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("proposal as it stands") << "  Inks " << "  Soft Round  " << QString() << QString() << "inks"
                                               << "soft round" << QString();
        QTest::newRow("a new group typed") << "inks" << "pen" << " Charcoal Sticks" << QString() << "charcoal sticks"
                                           << "pen" << QString();
        QTest::newRow("blank description") << "inks" << "pen" << QString() << "   " << QString() << QString()
                                           << "Please, enter a description.";
        QTest::newRow("blank group") << "inks" << "pen" << "  " << QString() << QString() << QString()
                                     << "Please, enter a group.";
        // An empty proposal falls back to the first group offered, which is "blur" for effects.
        QTest::newRow("no group proposed: the first one offered") << "" << "pen" << QString() << QString() << "blur"
                                                                   << "pen" << QString();
        // Two entries of one type and name could not be told apart.
        QTest::newRow("the name an effect has") << " Color" << "Entry 1 " << QString() << QString() << QString()
                                                << QString() << "The name color/entry 1 is already taken.";
        // grain/entry 4 belongs to a brush shader, while this dialog is for effects, so it is
        // accepted: names only clash within one type.
        QTest::newRow("the name a brush engine has") << "grain" << "entry 4" << QString() << QString() << "grain"
                                                     << "entry 4" << QString();
        // With both fields blank, only the group message is shown.
        QTest::newRow("both blank: the group is asked first") << "inks" << "" << " " << QString() << QString()
                                                               << QString() << "Please, enter a group.";
    }
    void okReturnsTrimmedLowerCaseNamesOrAsks()
    {
        QFETCH(QString, proposedGroup);
        QFETCH(QString, proposedDescription);
        QFETCH(QString, typedGroup);
        QFETCH(QString, typedDescription);
        QFETCH(QString, group);
        QFETCH(QString, description);
        QFETCH(QString, message);
        Libraries libraries;
        // Captures the message boxes the dialog raises instead of showing them, one request each.
        MTestDialogScript script;
        DShaderName dialog(libraries.effects.get(), MShader::EffectShader, proposedGroup, proposedDescription);
        // The description field already shows the proposal trimmed and lowercased.
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("editDescription"))->text(),
                 proposedDescription.trimmed().toLower());
        if (!typedGroup.isNull())
            dialog.findChild<QComboBox *>(QStringLiteral("editGroup"))->setCurrentText(typedGroup);
        if (!typedDescription.isNull())
            dialog.findChild<QLineEdit *>(QStringLiteral("editDescription"))->setText(typedDescription);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        // Ok either accepts with no message, or records exactly one message and does not accept.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        if (message.isEmpty()) {
            QCOMPARE(accepted.count(), 1);
            QCOMPARE(script.requests().size(), 0);
            QCOMPARE(dialog.group(), group);
            QCOMPARE(dialog.description(), description);
        } else {
            QCOMPARE(accepted.count(), 0);
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().at(0).text, message);
        }
    }

    void cancelRejects()
    {
        Libraries libraries;
        DBrushName dialog(libraries.brushes.get(), QStringLiteral("inks"), QStringLiteral("pen"));
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        // Cancel emits rejected exactly once.
        QCOMPARE(rejected.count(), 1);
    }
};

QTEST_MAIN(TestDName)
#include "tst_dname.moc"
