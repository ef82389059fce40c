/*
 * Tests the brush settings dock against a library of three brushes: one without an engine, one
 * whose engine has a parameter and one whose engine has none. They check which pages the dock
 * lists, where its editors write, and how Save, Reset and the full settings dialog interact.
 * `init` rebuilds the effect list and the library before every test slot, and `cleanup` destroys
 * them afterwards, so no test sees another's edits. The last test covers `MBrushSlider`, which
 * maps a brush setting's value onto slider positions and back.
 */
#include "mbrushsettingswidget.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushslider.h"
#include "menum.h"
#include "mfieldpanel.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "msliderspinbox.h"
#include "mtestlibraries.h"
#include "mtestdialogscript.h"
#include "mtesteffect.h"
#include "mtestbrushlibrary.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmodaldriver.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// Lists the page names in combo order.
QStringList pageTexts(const QComboBox *pages)
{
    QStringList texts;
    for (int i = 0; i < pages->count(); ++i)
        texts << pages->itemText(i);
    return texts;
}

// Two effect ids: `init` gives the first a "strength" parameter and the second none.
const QString kWithParams = QStringLiteral("{5A1C0D1E-0000-4000-8000-0000000000C1}");
const QString kWithout = QStringLiteral("{5A1C0D1E-0000-4000-8000-0000000000C2}");
// The category pages that follow "Preferred settings" for every brush.
const QStringList kCategories{"Size", "Opacity", "Shape", "Color", "Composition"};
} // namespace

// The brush settings dock: its pages for the current brush, edits that reach
// the library brush at once, reloading the last saved file, and the slider
// that maps a setting onto slider positions.
class TestMBrushSettingsWidget : public QObject
{
    Q_OBJECT

public:
    // `QTEST_MAIN` calls `initMain` before it creates the application, so the shared contexts are
    // prepared first.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void init()
    {
        // Runs before each test slot, so every test starts from a fresh effect list and library.
        m_effects = MTestLibraries::makeEffects(m_folder);
        MShaderList *effects = m_effects.get();
        auto *engine = new MTestEffect(kWithParams);
        engine->set_type(MShader::BrushShader);
        engine->addParam("strength", 0.5);
        effects->append(engine);
        auto *bare = new MTestEffect(kWithout);
        bare->set_type(MShader::BrushShader);
        effects->append(bare);
        m_brushes.reset(new MTestBrushLibrary({"u:g/plain", "u:g/engine", "u:g/bare engine"}, true, effects));
        // Brush 1 gets the effect with a parameter and brush 2 the one without, while brush 0
        // keeps no engine.
        m_brushes->library()->brush(1)->set_shaderId(kWithParams, effects);
        m_brushes->library()->brush(2)->set_shaderId(kWithout, effects);
    }

    void cleanup()
    {
        // The brushes are destroyed before the effect list they were given.
        m_brushes.reset();
        m_effects.reset();
    }

    void pages_data()
    {
        // `row` is the library row made current. `firstPage` decides whether the engine page is
        // expected in front. `editors` lists the field names whose editors must be present.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("firstPage");
        QTest::addColumn<QStringList>("editors");

        QTest::newRow("no engine") << 0 << "Preferred settings"
                                   << QStringList{"radius", "hardness", "flow", "opacity"};
        QTest::newRow("engine with parameters") << 1 << "Engine parameters" << QStringList{"strength"};
        QTest::newRow("engine without parameters") << 2 << "Preferred settings"
                                                   << QStringList{"radius", "hardness", "flow", "opacity"};
    }

    // The engine's page comes first, and only for an engine with parameters.
    void pages()
    {
        QFETCH(int, row);
        QFETCH(QString, firstPage);
        QFETCH(QStringList, editors);

        MBrushList *library = m_brushes->library();
        MBrushSettingsWidget panel(m_brushes->library());
        QStringList expected = QStringList{"Preferred settings"} + kCategories;
        // Before `setBrush`, the panel lists only "Preferred settings" and the categories.
        QCOMPARE(pageTexts(panel.findChild<QComboBox *>("quickSettingsComboBox")), expected);

        library->setCurrentRow(row);
        panel.setBrush(library->brush(row));
        // Only brush 1, whose engine has a parameter, gets the engine page prepended.
        if (firstPage == "Engine parameters")
            expected.prepend(firstPage);
        QCOMPARE(pageTexts(panel.findChild<QComboBox *>("quickSettingsComboBox")), expected);
        // The first page is selected: the engine page for row 1, "Preferred settings" otherwise.
        QCOMPARE(panel.findChild<QComboBox *>("quickSettingsComboBox")->currentIndex(), 0);
        QStringList shown;
        // Only these five names are probed, and `editor` returns null for a field that is absent.
        // Both lists are sorted because the order of editors is not checked.
        for (const char *name : {"radius", "hardness", "flow", "opacity", "strength"})
            if (panel.fieldPanel()->editor(name))
                shown << name;
        std::sort(shown.begin(), shown.end());
        std::sort(editors.begin(), editors.end());
        QCOMPARE(shown, editors);
        // The engine page edits the brush's shader values object, and other pages edit the brush
        // itself.
        QCOMPARE(panel.fieldPanel()->object(),
                 row == 1 ? static_cast<QObject *>(library->brush(row)->shaderValues()) : library->brush(row));
    }

    // A new current brush rebuilds the page, but the page list stays that
    // of the brush last given until the panel is given the new one.
    void currentBrushChangeRebuildsThePage()
    {
        MBrushList *library = m_brushes->library();
        library->setCurrentRow(1);
        MBrushSettingsWidget panel(m_brushes->library());
        panel.setBrush(library->brush(1));
        // The library moves to brush 0 without `setBrush`, so the page list still starts with the
        // engine page of brush 1.
        library->setCurrentRow(0);
        QCOMPARE(panel.findChild<QComboBox *>("quickSettingsComboBox")->itemText(0), QStringLiteral("Engine parameters"));
        // The engine page of a brush without an engine is empty.
        QCOMPARE(panel.fieldPanel()->object(), static_cast<QObject *>(nullptr));
        QVERIFY(!panel.fieldPanel()->editor("strength"));
        // Index 1 is "Preferred settings" in this list, and it shows brush 0 itself.
        panel.findChild<QComboBox *>("quickSettingsComboBox")->setCurrentIndex(1);
        QCOMPARE(panel.fieldPanel()->object(), library->brush(0));
    }

    // Edits reach the library brush at once; Reset brings back the file.
    void editAndReset()
    {
        MBrushList *library = m_brushes->library();
        library->setCurrentRow(0);
        MBrush *brush = library->brush(0);
        MBrushSettingsWidget panel(m_brushes->library());
        panel.setBrush(brush);
        auto *radius = qobject_cast<MSliderSpinbox *>(panel.fieldPanel()->editor("radius"));
        QVERIFY(radius);
        // 4 is the plain brush's radius as loaded.
        QCOMPARE(radius->value(), 4.0);
        // The edit writes straight to the library brush, with no separate apply step.
        radius->set_value(50);
        QCOMPARE(brush->radius(), 50.0);

        panel.resetAction()->trigger();
        QCOMPARE(brush->radius(), 4.0);
        // The editor is looked up again instead of reusing the earlier pointer, as the reset may
        // rebuild the page.
        radius = qobject_cast<MSliderSpinbox *>(panel.fieldPanel()->editor("radius"));
        QCOMPARE(radius->value(), 4.0);

        // Saved, the new value is what a reset comes back to.
        radius->set_value(20);
        MTestDialogScript script;
        panel.saveAction()->trigger();
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, QStringLiteral("File saved."));
        // `setRadius` changes the brush behind the panel's back, and the reset reloads the saved
        // 20.
        brush->setRadius(33);
        panel.resetBrushSettings();
        QCOMPARE(brush->radius(), 20.0);
    }

    // "More settings" runs the full dialog on the current brush; what it
    // saves shows in the panel at once.
    void moreSettings()
    {
        MBrushList *library = m_brushes->library();
        library->setCurrentRow(0);
        MBrushSettingsWidget panel(m_brushes->library());
        panel.setBrush(library->brush(0));
        bool done = false;
        MTestDialogScript script;
        script.answer(0); // save at closing
        // The callback runs on the next dialog of this class while it is modal: it sets the radius
        // and closes the dialog. `done` records that it ran.
        MTestModalDriver::onNextDialog(
            "DBrushSettings",
            [](QDialog *dialog) {
                auto *radius = qobject_cast<MSliderSpinbox *>(
                    dialog->findChild<MFieldPanel *>("fieldPanel")->editor("radius"));
                radius->set_value(15);
                dialog->close();
            },
            &done);
        panel.moreSettingsAction()->trigger();
        QVERIFY(done);
        QCOMPARE(library->brush(0)->radius(), 15.0);
        // The dock shows the dialog's value without being given the brush again.
        QCOMPARE(qobject_cast<MSliderSpinbox *>(panel.fieldPanel()->editor("radius"))->value(), 15.0);
        // Changing the radius outside and then resetting proves that the dialog's save reached the
        // file.
        library->brush(0)->setRadius(1);
        panel.onReset();
        QCOMPARE(library->brush(0)->radius(), 15.0);
    }

    void slider_data()
    {
        // `value` goes to `setBrushValue`, `position` is the slider position expected from it and
        // `stored` what `brushValue` then returns. `movedTo` is the position set next, and
        // `movedValue` the value it must map to.
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("movedTo");
        QTest::addColumn<double>("movedValue");

        // Percentage: 0.5 maps to position 50, and position 25 maps back to 0.25.
        QTest::newRow("percentage") << int(MEnum::bsFlow) << 0 << 100 << 0.5 << 50 << 0.5 << 25 << 0.25;
        // The logarithmic rows agree with value = (10^(p/10) − 1) / (10^10 − 1) × 999.9 + 0.1: p =
        // 0 gives 0.1 and p = 100 gives 1000.
        QTest::newRow("logarithmic at its minimum") << int(MEnum::bsRadius) << 0 << 100 << 0.1 << 0 << 0.1 << 100
                                                    << 1000.0;
        // 5000 is past the top, so it is held at 1000 and shown at position 100. By the same
        // formula, position 50 gives 10^5 − 1 over 10^10 − 1, times 999.9, plus 0.1.
        QTest::newRow("logarithmic beyond its maximum") << int(MEnum::bsRadius) << 0 << 100 << 5000.0 << 100
                                                        << 1000.0 << 50 << (1e5 - 1) / (1e10 - 1) * 999.9 + 0.1;
        // For a plain setting, the position equals the value within −180..180.
        QTest::newRow("plain") << int(MEnum::bsAngle) << -180 << 180 << 45.0 << 45 << 45.0 << -90 << -90.0;
    }

    void slider()
    {
        QFETCH(int, setting);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(double, value);
        QFETCH(int, position);
        QFETCH(double, stored);
        QFETCH(int, movedTo);
        QFETCH(double, movedValue);

        MBrushSlider slider;
        QSignalSpy settingChanges(&slider, &MBrushSlider::brushSettingChanged);
        QSignalSpy valueChanges(&slider, &MBrushSlider::brushValueChanged);
        slider.setBrushSetting(setting);
        slider.setBrushSetting(setting);
        // Giving the same setting twice announces it once.
        QCOMPARE(settingChanges.count(), 1);
        QCOMPARE(slider.minimum(), minimum);
        QCOMPARE(slider.maximum(), maximum);

        slider.setBrushValue(value);
        QCOMPARE(slider.value(), position);
        QCOMPARE(slider.brushValue(), stored);
        // `setBrushValue` does not emit `brushValueChanged`; only moving the slider does.
        QCOMPARE(valueChanges.count(), 0);

        slider.setValue(movedTo);
        QCOMPARE(valueChanges.count(), 1);
        // The tolerance absorbs rounding in the logarithmic mapping.
        QVERIFY(qAbs(valueChanges.first().first().toDouble() - movedValue) < 1e-9);
        QVERIFY(qAbs(slider.brushValue() - movedValue) < 1e-9);
    }

private:
    // The folder lives as long as the test object, so `init` builds every test's effects inside
    // the same folder.
    MTestFolder m_folder;
    std::unique_ptr<MShaderList> m_effects;
    std::unique_ptr<MTestBrushLibrary> m_brushes;
};

QTEST_MAIN(TestMBrushSettingsWidget)
#include "tst_mbrushsettingswidget.moc"
