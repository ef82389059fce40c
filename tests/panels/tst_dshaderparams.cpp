// The effect settings dialog: edits reach the layer one signal each, the
// buttons keep, apply or remove the effect, and leaving by Escape or the
// window's close control puts the layer back as it was.

#include "dshaderparams.h"
#include "mfieldpanel.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderobject.h"
#include "mtestfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSlider>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Three distinct ids: write() turns each into a file name, and the tests pass the same strings to
// find() and set_shaderId().
const QString tintId = QStringLiteral("{00000000-0000-4000-8000-000000000001}");
const QString blurId = QStringLiteral("{00000000-0000-4000-8000-000000000002}");
const QString brokenId = QStringLiteral("{00000000-0000-4000-8000-000000000003}");

// A library of three effects: two that share the parameter "strength" with
// different defaults, and one whose parameters do not compile.
struct Library
{
    // root is declared before effects, so members are destroyed in reverse order and effects goes
    // before the folder that holds its files.
    MTestFolder root;
    std::unique_ptr<MShaderList> effects;

    Library()
    {
        // Both folders and all three effect files exist before effects is constructed from the two
        // folder paths.
        QDir().mkpath(root.filePath(QStringLiteral("system")));
        QDir().mkpath(root.filePath(QStringLiteral("user")));
        // Tint declares one parameter for each editor kind that oneEditGivesOneSignal drives: a
        // float, a bool and an enum. Its strength default of 0.5 is what valuesOnOpening expects
        // when the layer had blur or no effect.
        write(tintId, "@params\n"
                      "float strength = 0.5 'Strength' min = 0 max = 1 increment = 0.1;\n"
                      "bool warm = false 'Warm';\n"
                      "enum mode = 0 'Mode' enum values = 0 'Soft' 1 'Hard';\n"
                      "@main\nf_color = vec4(strength);\n");
        // Blur shares "strength" but defaults it to 0.2. A layer that moves from blur to tint must
        // show tint's 0.5, not blur's default and not the value the layer held before.
        write(blurId, "@params\nfloat strength = 0.2 'Strength' min = 0 max = 1 increment = 0.1;\n"
                      "@main\nf_color = vec4(strength);\n");
        // The float has no name, so this effect's parameters do not compile; the tests expect an
        // empty panel for it.
        write(brokenId, "@params\nfloat = 'no name';\n@main\nf_color = vec4(1.0);\n");
        effects = std::make_unique<MShaderList>(root.filePath(QStringLiteral("system")),
                                                root.filePath(QStringLiteral("user")));
    }

    // Puts the source base64-encoded under "source" in a JSON record, and stores that record as
    // system/<lower-case id>.kxs.
    void write(const QString &id, const QByteArray &source)
    {
        const QJsonObject json{{"id", id},
                               {"group", "test"},
                               {"description", id},
                               {"source", QString::fromLatin1(source.toBase64())},
                               {"type", 0}};
        root.writeFile(QStringLiteral("system/") + id.toLower() + ".kxs", QJsonDocument(json).toJson());
    }
    // The returned pointer belongs to effects and is only usable while this Library lives.
    MShader *shader(const QString &id) const { return effects->find(id); }
};

MFieldPanel *panel(const DShaderParams &dialog)
{
    // Found by object name among the dialog's descendants.
    return dialog.findChild<MFieldPanel *>(QStringLiteral("panelWidget"));
}

QPushButton *button(const DShaderParams &dialog, const char *name)
{
    // The name is an object name such as "previewButton"; leavingTheDialog passes its row's way
    // string straight through.
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}
} // namespace

class TestDShaderParams : public QObject
{
    Q_OBJECT

private slots:
    // Each row names one tint parameter and the value the layer must hold after a single user edit
    // of that parameter's editor.
    void oneEditGivesOneSignal_data()
    {
        QTest::addColumn<QByteArray>("param");
        QTest::addColumn<QVariant>("value");
        // The slider starts at the default 0.5, and one PageUp lands on 0.6.
        QTest::newRow("slider step") << QByteArray("strength") << QVariant(0.6);
        QTest::newRow("check box") << QByteArray("warm") << QVariant(true);
        // Index 1 of the Mode list is 'Hard', whose value is 1.
        QTest::newRow("pick list") << QByteArray("mode") << QVariant(1);
    }
    void oneEditGivesOneSignal()
    {
        QFETCH(QByteArray, param);
        QFETCH(QVariant, value);
        Library library;
        MShaderObject layer;
        // The layer starts with no effect, so the dialog opens on tint's defaults: strength 0.5,
        // warm false, mode 0.
        DShaderParams dialog(library.effects.get(), library.shader(tintId), &layer);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The spy is created after construction and show(), so only the edit below is counted.
        QSignalSpy changed(&dialog, &DShaderParams::shaderValuesChanged);
        QWidget *editor = panel(dialog)->editor(param);
        QVERIFY(editor);
        // The editor kind is picked by type: a check box for the bool and a combo box for the
        // enum. Otherwise it is the float's compound editor with a QSlider inside.
        if (auto *check = qobject_cast<QCheckBox *>(editor)) {
            check->click();
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setCurrentIndex(1);
        } else {
            // A page of the slider's hundred steps.
            auto *slider = editor->findChild<QSlider *>();
            QVERIFY(slider);
            QTest::keyClick(slider, Qt::Key_PageUp);
        }
        // Exactly one signal; a second emission for the same edit fails here.
        QCOMPARE(changed.count(), 1);
        // Both sides are compared as doubles, so true, 1 and 0.6 all compare by number; true
        // becomes 1.0.
        QCOMPARE(layer.shaderValues()->value(param).toDouble(), value.toDouble());
    }

    // The values the dialog opens with, by the effect the layer had.
    void valuesOnOpening_data()
    {
        QTest::addColumn<QString>("layerEffect"); // empty: none
        QTest::addColumn<double>("strength");
        // Only a layer that already carries tint keeps its 0.9. The other rows expect tint's 0.5,
        // not blur's 0.2 and not the 0.9 set on the layer.
        QTest::newRow("same effect keeps its values") << tintId << 0.9;
        QTest::newRow("another effect: defaults") << blurId << 0.5;
        QTest::newRow("no effect: defaults") << QString() << 0.5;
    }
    void valuesOnOpening()
    {
        QFETCH(QString, layerEffect);
        QFETCH(double, strength);
        Library library;
        MShaderObject layer;
        if (!layerEffect.isEmpty()) {
            layer.set_shaderId(layerEffect, library.effects.get());
            layer.shaderValues()->setValue("strength", 0.9);
        }
        // The dialog is never shown here: constructing it alone already puts tint and its values
        // on the layer.
        DShaderParams dialog(library.effects.get(), library.shader(tintId), &layer);
        QCOMPARE(layer.shaderId(), tintId);
        QCOMPARE(layer.shaderValues()->value("strength").toDouble(), strength);
        QVERIFY(panel(dialog)->editor("strength"));
    }

    // Every way out, after one edit, from a layer that had another effect.
    void leavingTheDialog_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("effect"); // the layer's effect afterwards
        QTest::addColumn<double>("strength");
        QTest::addColumn<int>("applySignals");
        // Preview and Apply both keep the edited 0.6, but only Apply emits applyShader.
        QTest::newRow("Preview keeps the edit") << "previewButton" << int(QDialog::Accepted) << tintId << 0.6 << 0;
        QTest::newRow("Apply asks to render") << "applyButton" << int(QDialog::Accepted) << tintId << 0.6 << 1;
        QTest::newRow("Remove takes the effect off") << "removeButton" << int(QDialog::Accepted) << QString() << 0.0
                                                     << 0;
        // Escape and close both reject, and they put back blur with the 0.9 it had before the
        // dialog opened.
        QTest::newRow("Escape restores") << "escape" << int(QDialog::Rejected) << blurId << 0.9 << 0;
        QTest::newRow("closing restores") << "close" << int(QDialog::Rejected) << blurId << 0.9 << 0;
    }
    void leavingTheDialog()
    {
        QFETCH(QString, way);
        QFETCH(int, result);
        QFETCH(QString, effect);
        QFETCH(double, strength);
        QFETCH(int, applySignals);
        Library library;
        MShaderObject layer;
        // Blur at 0.9 is the state that Escape and close must restore.
        layer.set_shaderId(blurId, library.effects.get());
        layer.shaderValues()->setValue("strength", 0.9);
        DShaderParams dialog(library.effects.get(), library.shader(tintId), &layer);
        // The spies attach before show(), so anything emitted on showing also counts toward the
        // checks below.
        QSignalSpy changed(&dialog, &DShaderParams::shaderValuesChanged);
        QSignalSpy apply(&dialog, &DShaderParams::applyShader);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The edit goes to the layer's values directly; the signal counts below concern the way
        // out.
        layer.shaderValues()->setValue("strength", 0.6);
        if (way == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (way == QLatin1String("close"))
            dialog.close();
        else
            QTest::mouseClick(button(dialog, way.toLatin1().constData()), Qt::LeftButton);
        // Every way out hides the dialog; result() then tells accepting from rejecting.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        QCOMPARE(layer.shaderId(), effect);
        QCOMPARE(layer.shaderValues()->value("strength").toDouble(), strength);
        // In the Apply row, applyShader fires once and shaderValuesChanged not at all. Every other
        // row gives 0 and 1.
        QCOMPARE(apply.count(), applySignals);
        // The canvas is told of every change the way out made.
        QCOMPARE(changed.count(), applySignals ? 0 : 1);
    }

    void brokenEffectGivesAnEmptyPanelAndWorkingButtons_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("effect");
        // Preview keeps the broken effect on the layer, while Remove leaves it with none.
        QTest::newRow("Preview") << "previewButton" << brokenId;
        QTest::newRow("Remove") << "removeButton" << QString();
    }
    void brokenEffectGivesAnEmptyPanelAndWorkingButtons()
    {
        QFETCH(QString, way);
        QFETCH(QString, effect);
        Library library;
        MShaderObject layer;
        DShaderParams dialog(library.effects.get(), library.shader(brokenId), &layer);
        // No fields and no child widgets: nothing from the failed parse reaches the panel.
        QVERIFY(panel(dialog)->fields().isEmpty());
        QVERIFY(panel(dialog)->findChildren<QWidget *>().isEmpty());
        dialog.show();
        QTest::mouseClick(button(dialog, way.toLatin1().constData()), Qt::LeftButton);
        // Both buttons accept even though there is nothing to edit.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(layer.shaderId(), effect);
    }
};

// QTEST_MAIN creates the application and runs each private slot, with every _data slot feeding its
// test one row at a time.
QTEST_MAIN(TestDShaderParams)
#include "tst_dshaderparams.moc"
