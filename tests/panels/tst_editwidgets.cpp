/*
 * Tests four small edit widgets: the colour edit, the enumeration edit, the file-name edit and the
 * 3D vector edit. For each one they check what typing, choosing and setting store, show and
 * announce. Each `_data` slot declares columns and rows, and the slot of the same name fetches one
 * row per run. MTestDialogScript records every dialog or message the widgets ask for and can hold
 * scripted answers, so no real dialog opens. Signal spies are attached after setup, so they count
 * only what the step under test emits.
 */
#include "mcoloredit.h"
#include "mcolorpickerbutton.h"
#include "menum.h"
#include "menumedit.h"
#include "mfilenameedit.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestspy.h"
#include "mvector3dedit.h"
#include "mwidgetutility.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// The first tool button is the colour dialog's, the second the picker.
QToolButton *dialogButton(QWidget *edit)
{
    // `value(0)` returns a null pointer instead of failing when the edit has no tool button. Which
    // button comes first depends on the order `findChildren` returns the edit's children in.
    return edit->findChildren<QToolButton *>().value(0);
}

// Builds one "text=data" string per item. For example, an item "Square" whose data is 16 gives
// "Square=16", so a single list comparison checks the labels, the data and their order.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
    return texts;
}
} // namespace

// The colour, enumeration, file-name and vector edits: what typing, choosing
// and setting store, show and announce.
class TestEditWidgets : public QObject
{
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ colour

    void colorTyped_data()
    {
        // `returnOnly` feeds `setApplyOnReturnOnly`. `text` is what the line must show afterwards.
        // `colors` is both the emitted and the stored colours as `QColor::name()` strings. `told`
        // is how many messages the script must have received.
        QTest::addColumn<bool>("returnOnly");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pressReturn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<int>("told");

        QTest::newRow("complete code") << false << "#123456" << false << "#123456" << QStringList{"#123456"} << 0;
        // `QColor::name()` gives lower-case `#rrggbb`, so a colour typed in upper case is expected
        // back in lower case.
        QTest::newRow("upper-case code") << false << "#ABCDEF" << false << "#ABCDEF" << QStringList{"#abcdef"} << 0;
        // "#123" would name #112233 on the way: it must not be taken.
        QTest::newRow("short code") << false << "#123" << false << "#123" << QStringList{} << 0;
        // Return takes the three digits, and the field shows what it took.
        QTest::newRow("short code, then Return") << false << "#123" << true << "#112233" << QStringList{"#112233"} << 0;
        // Refused in words: the field shows the colour it holds, none here.
        QTest::newRow("incomplete code") << false << "#12345" << true << "" << QStringList{} << 1;
        // The z keys never reach the field, leaving only the four digits "#1256". The row expects
        // nothing stored, nothing announced and no message.
        QTest::newRow("letters outside hex are refused") << false << "#12zz56" << false << "#1256" << QStringList{} << 0;
        // With Return-only applying, typing a complete code still stores nothing until Return is
        // pressed.
        QTest::newRow("return only, typed") << true << "#123456" << false << "#123456" << QStringList{} << 0;
        QTest::newRow("return only, then Return") << true << "#123456" << true << "#123456"
                                                  << QStringList{"#123456"} << 0;
        // Each digit of a three-digit code is doubled, whatever its case: f gives ff, A gives aa
        // and 0 gives 00, which makes #ffaa00.
        QTest::newRow("return only, short code") << true << "#fA0" << true << "#ffaa00" << QStringList{"#ffaa00"} << 0;
        // Eight digits are alpha, then RGB: an opaque colour field takes an
        // opaque alpha and refuses any other.
        QTest::newRow("return only, opaque alpha") << true << "#ffabcdef" << true << "#abcdef"
                                                   << QStringList{"#abcdef"} << 0;
        // An alpha of 80 instead of ff is refused with one message, and nothing is stored.
        QTest::newRow("return only, alpha refused") << true << "#80abcdef" << true << "" << QStringList{} << 1;
    }

    void colorTyped()
    {
        QFETCH(bool, returnOnly);
        QFETCH(QString, typed);
        QFETCH(bool, pressReturn);
        QFETCH(QString, text);
        QFETCH(QStringList, colors);
        QFETCH(int, told);

        MTestDialogScript script;
        MColorEdit edit;
        edit.setApplyOnReturnOnly(returnOnly);
        // The spy is attached before typing, so every intermediate emission counts. A colour taken
        // halfway through the keystrokes would show up as an extra name.
        QSignalSpy changes(&edit, &MColorEdit::colorChanged);
        QLineEdit *line = edit.findChild<QLineEdit *>();
        QTest::keyClicks(line, typed);
        if (pressReturn)
            QTest::keyClick(line, Qt::Key_Return);

        QCOMPARE(line->text(), text);
        QStringList names;
        // `names` collects every emission in order. A row with one colour therefore demands
        // exactly one `colorChanged`, and an empty row demands none.
        for (const QVariant &color : spyValues(changes))
            names << color.value<QColor>().name();
        QCOMPARE(names, colors);
        // An invalid colour, meaning nothing stored, maps to an empty list, so the same `colors`
        // column also checks the stored value.
        QCOMPARE(edit.color().isValid() ? QStringList{edit.color().name()} : QStringList(), colors);
        QCOMPARE(script.requests().size(), told);
        // A refusal message must begin with the exact typed text followed by " is not ".
        if (told)
            QVERIFY2(script.requests().first().text.startsWith(typed + QStringLiteral(" is not ")),
                     qPrintable(script.requests().first().text));
    }

    void colorSetKeepsItsAlpha()
    {
        MColorEdit edit;
        QSignalSpy changes(&edit, &MColorEdit::colorChanged);
        const QColor translucent(10, 20, 30, 128);
        edit.setColor(translucent);
        // Setting the same colour a second time must not emit again, as the single-element spy
        // list checks.
        edit.setColor(translucent);

        QCOMPARE(edit.color(), translucent);
        QCOMPARE(spyValues(changes), QVariantList{translucent});
        // The field shows only RGB: 10, 20 and 30 become 0a, 14 and 1e, and the alpha of 128 does
        // not appear.
        QCOMPARE(edit.findChild<QLineEdit *>()->text(), QStringLiteral("#0a141e"));
        // The swatch: a grey frame round the colour made opaque.
        const QImage swatch = dialogButton(&edit)->icon().pixmap(16, 16).toImage();
        // The centre pixel (8,8) holds the colour at full alpha, while the corners (0,0) and
        // (15,15) belong to the frame.
        QCOMPARE(swatch.size(), QSize(16, 16));
        QCOMPARE(swatch.pixelColor(8, 8), QColor(10, 20, 30));
        QCOMPARE(swatch.pixelColor(0, 0), QColor(Qt::gray));
        QCOMPARE(swatch.pixelColor(15, 15), QColor(Qt::gray));
    }

    // `color` is the colour the edit must hold afterwards: red when the dialog answers, and the
    // blue set beforehand when it is cancelled.
    void colorFromDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QColor>("color");

        QTest::newRow("chosen") << true << QColor(Qt::red);
        QTest::newRow("cancelled") << false << QColor(Qt::blue);
    }

    void colorFromDialog()
    {
        QFETCH(bool, accept);
        QFETCH(QColor, color);

        MColorEdit edit;
        // Blue is set before the spy exists, so this setup emission is not counted. The dialog
        // request must also carry this blue as its starting colour.
        edit.setColor(Qt::blue);
        QSignalSpy changes(&edit, &MColorEdit::colorChanged);
        MTestDialogScript script;
        if (accept)
            script.answerColor(Qt::red);
        QTest::mouseClick(dialogButton(&edit), Qt::LeftButton);

        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().kind, MWidgetUtility::ColorDialog);
        QCOMPARE(script.requests().first().title, QStringLiteral("Color"));
        QCOMPARE(script.requests().first().color, QColor(Qt::blue));
        QCOMPARE(edit.color(), color);
        QCOMPARE(changes.count(), accept ? 1 : 0);
    }

    void colorFromPicker()
    {
        MColorEdit edit;
        QSignalSpy changes(&edit, &MColorEdit::colorChanged);
        // The picker is driven through its setter, without any mouse work. The edit must follow
        // it, show the lower-case code and announce once.
        edit.findChild<MColorPickerButton *>()->set_color(QColor(1, 2, 3));
        QCOMPARE(edit.color(), QColor(1, 2, 3));
        QCOMPARE(edit.findChild<QLineEdit *>()->text(), QStringLiteral("#010203"));
        QCOMPARE(changes.count(), 1);
    }

    // ------------------------------------------------------------ enumeration

    void enumFilled_data()
    {
        // `name` is an enumeration of `MEnum`, `icons` is how many icons are passed, and `items`
        // are the expected "key=value" strings.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("icons");
        QTest::addColumn<QStringList>("items");

        QTest::newRow("paper types") << QByteArray("PaperType") << 0
                                     << QStringList{"Transparent=0", "Colored=1", "Paper=2"};
        // CapStyle's values 0, 16 and 32 show that item data is the enum value, not the row. With
        // two icons, only the first two items get one.
        QTest::newRow("spaced values, fewer icons than keys")
            << QByteArray("CapStyle") << 2 << QStringList{"Flat=0", "Square=16", "Round=32"};
        // An unknown name leaves the combo empty, which also removes the PaperType items loaded
        // first.
        QTest::newRow("unknown enumeration") << QByteArray("NoSuchEnum") << 0 << QStringList{};
    }

    void enumFilled()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, icons);
        QFETCH(QStringList, items);

        MEnumEdit edit;
        // Filling with PaperType first makes each row prove that a second `setEnumName` replaces
        // the old items instead of adding to them.
        edit.setEnumName(MEnum::staticMetaObject, QByteArrayLiteral("PaperType"));
        QSignalSpy changes(&edit, &MEnumEdit::valueChanged);
        QList<QIcon> iconList;
        for (int i = 0; i < icons; ++i)
            iconList << QIcon(QPixmap(8, 8));
        edit.setEnumName(MEnum::staticMetaObject, name, iconList);

        QComboBox *combo = edit.findChild<QComboBox *>();
        QCOMPARE(comboTexts(combo), items);
        // After filling, nothing is selected.
        QCOMPARE(combo->currentIndex(), -1);
        for (int i = 0; i < combo->count(); ++i)
            QCOMPARE(combo->itemIcon(i).isNull(), i >= icons);
        // Filling is nobody's choice.
        QCOMPARE(changes.count(), 0);
    }

    void enumSetValue_data()
    {
        // `before` is selected straight on the combo before the spy is attached. `value` goes to
        // `setValue`, `index` is the expected selection and `emissions` the expected number of
        // `valueChanged` signals.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("emissions");

        QTest::newRow("a key") << -1 << 32 << 2 << 2;
        QTest::newRow("another key") << 0 << 16 << 1 << 2;
        QTest::newRow("the key already chosen") << 1 << 16 << 1 << 0;
        // No key has the value 7: the selection clears, one signal carries 7, and `value()` still
        // returns 7.
        QTest::newRow("no key carries it") << 1 << 7 << -1 << 1;
        // With nothing selected and no key for 7, nothing changes and nothing is announced.
        QTest::newRow("none chosen, none carries it") << -1 << 7 << -1 << 0;
    }

    void enumSetValue()
    {
        QFETCH(int, before);
        QFETCH(int, value);
        QFETCH(int, index);
        QFETCH(int, emissions);

        MEnumEdit edit;
        edit.setEnumName(MEnum::staticMetaObject, QByteArrayLiteral("CapStyle"));
        QComboBox *combo = edit.findChild<QComboBox *>();
        combo->setCurrentIndex(before);
        QSignalSpy changes(&edit, &MEnumEdit::valueChanged);
        edit.setValue(value);

        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(changes.count(), emissions);
        // Only the last emission and the stored value are checked, so the rows with two emissions
        // constrain just their final value.
        if (emissions > 0) {
            QCOMPARE(changes.last().at(0).toInt(), value);
            QCOMPARE(edit.value(), value);
        }
    }

    void enumChosenByTheUser()
    {
        MEnumEdit edit;
        edit.setEnumName(MEnum::staticMetaObject, QByteArrayLiteral("CapStyle"));
        QSignalSpy changes(&edit, &MEnumEdit::valueChanged);
        // A choice made on the combo itself, as a user would make it, announces the item's data
        // 32, not its row 2.
        edit.findChild<QComboBox *>()->setCurrentIndex(2);
        QCOMPARE(edit.value(), 32);
        QCOMPARE(spyValues(changes), QVariantList{32});
    }

    // ------------------------------------------------------------ file name

    void fileChosen_data()
    {
        QTest::addColumn<QString>("before");  // "=" + text: typed into the edit
        QTest::addColumn<QString>("chosen");  // empty: cancelled
        // `name` is the file name the edit must hold and show afterwards, and `announced` is
        // whether `fileNameChanged` carries it. `clicked` is whether `fileButtonClicked` fires.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("clicked");

        QTest::newRow("a canonical path") << "" << "{dir}/image.png" << "{dir}/image.png" << true << true;
        // A path chosen through the link is kept as given, not resolved to the canonical folder.
        QTest::newRow("a path through a link") << "" << "{link}/image.png" << "{link}/image.png" << true << true;
        QTest::newRow("another file") << "{dir}/other.png" << "{dir}/image.png" << "{dir}/image.png" << true
                                      << true;
        // Choosing the file already set announces no change, but still counts as a button click.
        QTest::newRow("the same file again") << "{dir}/image.png" << "{dir}/image.png" << "{dir}/image.png"
                                             << false << true;
        // Text typed into the line counts as the current name, so choosing that same path
        // announces nothing.
        QTest::newRow("the file typed before") << "={dir}/image.png" << "{dir}/image.png" << "{dir}/image.png"
                                               << false << true;
        // A cancelled dialog emits no click signal and leaves the earlier name in place.
        QTest::newRow("cancelled") << "{dir}/other.png" << "" << "{dir}/other.png" << false << false;
    }

    void fileChosen()
    {
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        QFETCH(QString, name);
        QFETCH(bool, announced);
        QFETCH(bool, clicked);

        MTestFolder folder;
        folder.writeFile(QStringLiteral("images/image.png"), "png");
        folder.writeFile(QStringLiteral("images/other.png"), "png");
        // `canonicalPath` resolves any links in the temporary folder itself, so `{dir}` is always
        // the canonical form and `{link}` differs from it.
        const QString dir = QDir(folder.filePath(QStringLiteral("images"))).canonicalPath();
        const QString link = folder.filePath(QStringLiteral("link"));
        // The test fails here on systems where a symbolic link cannot be made.
        QVERIFY(QFile::link(dir, link));
        // The lambda takes its text by value, so replacing both placeholders leaves the row's
        // strings untouched.
        auto expand = [&](QString text) {
            return text.replace(QLatin1String("{dir}"), dir).replace(QLatin1String("{link}"), link);
        };

        MFileNameEdit edit;
        QLineEdit *line = edit.findChild<QLineEdit *>();
        // A leading "=" means the text is typed into the line. Otherwise `setFileName` is used,
        // with an empty string for the rows whose edit starts blank.
        if (before.startsWith(QLatin1Char('=')))
            line->setText(expand(before.mid(1)));
        else
            edit.setFileName(expand(before));
        QSignalSpy changes(&edit, &MFileNameEdit::fileNameChanged);
        QSignalSpy clicks(&edit, &MFileNameEdit::fileButtonClicked);
        MTestDialogScript script;
        // When no answer is scripted, the file dialog counts as cancelled.
        if (!chosen.isEmpty())
            script.answerFile(expand(chosen));
        QTest::mouseClick(edit.findChild<QToolButton *>(), Qt::LeftButton);

        // The file dialog is requested exactly once, whether it is answered or not.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().kind, MWidgetUtility::FileDialog);
        QCOMPARE(edit.fileName(), expand(name));
        QCOMPARE(line->text(), expand(name));
        QCOMPARE(spyValues(changes), announced ? QVariantList{expand(name)} : QVariantList());
        QCOMPARE(clicks.count(), clicked ? 1 : 0);
    }

    void fileNameSetAndTyped()
    {
        MFileNameEdit edit;
        QSignalSpy changes(&edit, &MFileNameEdit::fileNameChanged);
        edit.setFileName(QStringLiteral("/a/b.png"));
        // An identical second `setFileName` emits nothing.
        edit.setFileName(QStringLiteral("/a/b.png"));
        QCOMPARE(edit.findChild<QLineEdit *>()->text(), QStringLiteral("/a/b.png"));
        QCOMPARE(spyValues(changes), QVariantList{QStringLiteral("/a/b.png")});

        // Typing stores without a word.
        QTest::keyClicks(edit.findChild<QLineEdit *>(), QStringLiteral("x"));
        // The key lands after the existing text, and the name follows the line with no signal, so
        // the count stays at 1.
        QCOMPARE(edit.fileName(), QStringLiteral("/a/b.pngx"));
        QCOMPARE(changes.count(), 1);
    }

    // ------------------------------------------------------------ vector

    void vectorSetAndEdited()
    {
        MVector3DEdit edit;
        // The range is set before the value. It reaches each of the three spin boxes, as box 1's
        // minimum of -10 shows.
        edit.setMinimum(-10);
        edit.setMaximum(10);
        QSignalSpy changes(&edit, &MVector3DEdit::valueChanged);
        const QVector3D value(1, -2, 3);
        edit.setValue(value);
        // Setting the same vector again emits nothing.
        edit.setValue(value);
        QCOMPARE(spyValues(changes), QVariantList{value});
        const QList<QDoubleSpinBox *> boxes = edit.findChildren<QDoubleSpinBox *>();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.at(1)->value(), -2.0);
        QCOMPARE(boxes.at(1)->minimum(), -10.0);

        // Changing the third box, z, rebuilds the vector from all three boxes and emits once more,
        // which brings the count to 2.
        boxes.at(2)->setValue(5);
        QCOMPARE(edit.value(), QVector3D(1, -2, 5));
        QCOMPARE(changes.count(), 2);
    }
};

QTEST_MAIN(TestEditWidgets)
#include "tst_editwidgets.moc"
