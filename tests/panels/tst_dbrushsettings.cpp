/*
 * Exercises the brush settings dialog and its static texture loader. The file dialog and message
 * boxes are answered by an MTestDialogScript, which also records every request. The dialog edits a
 * working copy of a library brush: saving, keeping changes or discarding decides what reaches the
 * library brush and its file, and these tests read the file back to check. Covered cases are
 * texture loading and its refusals, the texture label and actions, the engine parameter page, the
 * closing question, the curve editor opened from a setting, and the save button.
 */
#include "dbrushsettings.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "menum.h"
#include "mfieldpanel.h"
#include "msettings.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "msliderspinbox.h"
#include "mtestlibraries.h"
#include "mtestdialogscript.h"
#include "mtesteffect.h"
#include "mtestbrushlibrary.h"
#include "mtestfolder.h"
#include "mtestpng.h"
#include "mtestglcontext.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QPainter>
#include <QTest>
#include <QToolButton>

namespace {
// An image of the size with a black block in its middle on the background.
QString writeImage(const MTestFolder &folder, const QString &name, const QSize &size, const QColor &background)
{
    // The black block is half the image size and centred. For 300×800 that is 150×400 at (75,
    // 200), so the centre pixel is black at any scale or rotation.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2).translated(size.width() / 4, size.height() / 4), Qt::black);
    painter.end();
    const QString path = folder.filePath(name);
    image.save(path);
    return path;
}

// Keeps every request except file dialogs, so counts cover only the message boxes shown.
QList<MWidgetUtility::DialogRequest> messages(const MTestDialogScript &script)
{
    QList<MWidgetUtility::DialogRequest> list;
    for (const MWidgetUtility::DialogRequest &request : script.requests())
        if (request.kind != MWidgetUtility::FileDialog)
            list.append(request);
    return list;
}

// The radius editor of the dialog's first page, the preferred settings.
MSliderSpinbox *radiusEditor(DBrushSettings &dialog)
{
    // Returns null when the field panel has no radius editor, as on the engine page, or when that
    // editor is not a slider spinbox.
    return qobject_cast<MSliderSpinbox *>(dialog.findChild<MFieldPanel *>("fieldPanel")->editor("radius"));
}

double savedRadius(const QString &path)
{
    // Returns -1 when the file cannot be loaded, which is what happens once a folder stands where
    // the brush file was.
    MBrush brush;
    return brush.loadFromFile(path) ? brush.radius() : -1.0;
}

// A fixed id so the test engine and the brush can refer to the same shader.
const QString kEngineId = QStringLiteral("{5A1C0D1E-0000-4000-8000-0000000000B1}");
} // namespace

// The brush settings dialog: textures as they are loaded, the engine's page,
// and the question that decides what happens to the changes at closing.
class TestDBrushSettings : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void loadTexture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QSize>("textureSize");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("preserveColor");
        QTest::addColumn<int>("topLeftAlpha");

        // Tall 300×800 is turned to 800×300 with angle 90, radius 400 (half the long side) and
        // ratio 300/800 = 0.375. Wide 2000×500 comes back as 1000×250 with radius 500 and ratio
        // 0.25. Answer -1 means no question is expected; a white background triggers one, where
        // Yes clears the corners and No keeps them opaque with the colour preserved.
        const QColor clear(Qt::transparent);
        QTest::newRow("tall is turned") << QSize(300, 800) << clear << -1 << QSize(800, 300) << 90.0 << 400.0
                                        << 0.375 << 0 << 0;
        QTest::newRow("wide is scaled") << QSize(2000, 500) << clear << -1 << QSize(1000, 250) << 0.0 << 500.0 << 0.25
                                        << 0 << 0;
        QTest::newRow("opaque made clear") << QSize(100, 50) << QColor(Qt::white) << int(QMessageBox::Yes)
                                           << QSize(100, 50) << 0.0 << 50.0 << 0.5 << 0 << 0;
        QTest::newRow("opaque kept") << QSize(100, 50) << QColor(Qt::white) << int(QMessageBox::No) << QSize(100, 50)
                                     << 0.0 << 50.0 << 0.5 << 1 << 255;
    }

    void loadTexture()
    {
        QFETCH(QSize, size);
        QFETCH(QColor, background);
        QFETCH(int, answer);
        QFETCH(QSize, textureSize);
        QFETCH(double, angle);
        QFETCH(double, radius);
        QFETCH(double, ratio);
        QFETCH(int, preserveColor);
        QFETCH(int, topLeftAlpha);

        MTestFolder folder;
        const QString path = writeImage(folder, QStringLiteral("texture.png"), size, background);
        MTestDialogScript script;
        // Answers are used in order: first the file dialog, then the opacity question if this case
        // expects one.
        script.answerFile(path);
        if (answer >= 0)
            script.answer(answer);
        MBrush brush;
        // Angle 45 is set beforehand so the checks prove that loading overwrites it with 0 or 90.
        brush.setAngle(45);
        QVERIFY(DBrushSettings::loadBrushTextureFile(&brush));

        QCOMPARE(brush.texture().size(), textureSize);
        QCOMPARE(brush.angle(), angle);
        QCOMPARE(brush.radius(), radius);
        QCOMPARE(brush.ratio(), ratio);
        QCOMPARE(brush.preserveTextureColor(), preserveColor);
        QCOMPARE(qAlpha(brush.texture().pixel(0, 0)), topLeftAlpha);
        // The black middle stays whatever happens to the background.
        QCOMPARE(brush.texture().pixelColor(textureSize.width() / 2, textureSize.height() / 2), QColor(Qt::black));
        const QList<MWidgetUtility::DialogRequest> asked = messages(script);
        QCOMPARE(asked.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0)
            QVERIFY(asked.first().text.startsWith("The image background seems to be opaque."));
        // A successful load remembers the texture's folder in the shared settings.
        QCOMPARE(MSettings::instance()->lastFilesDir(), QDir(folder.path()).absolutePath());
    }

    void loadTextureRefusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("message");

        QTest::newRow("cancelled") << QByteArray() << false << QString();
        QTest::newRow("not an image") << QByteArray("no picture here") << true
                                      << QStringLiteral("An error occurred while loading the file.");
        QTest::newRow("larger than a brush texture can be")
            << MTestPng::claiming(16384, 16384) << true
            << QStringLiteral("The image has 16384 x 16384 pixels: a brush texture has at most 4096 x 4096.");
    }

    void loadTextureRefusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, choose);
        QFETCH(QString, message);

        MTestFolder folder;
        MTestDialogScript script;
        // When no file is answered the dialog counts as cancelled, and no message is expected.
        if (choose)
            script.answerFile(folder.writeFile(QStringLiteral("broken.png"), content));
        MBrush brush;
        brush.setRadius(7);
        QVERIFY(!DBrushSettings::loadBrushTextureFile(&brush));
        // A null brush is refused as well.
        QVERIFY(!DBrushSettings::loadBrushTextureFile(nullptr));
        QVERIFY(brush.texture().isNull());
        // A refused load leaves the brush untouched, keeping both its null texture and radius 7.
        QCOMPARE(brush.radius(), 7.0);
        const QList<MWidgetUtility::DialogRequest> asked = messages(script);
        QCOMPARE(asked.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(asked.first().icon, QMessageBox::Critical);
            QCOMPARE(asked.first().title, QStringLiteral("Brush texture"));
            QCOMPARE(asked.first().text, message);
        }
    }

    // A texture loaded in the dialog shows with its size, and can be removed.
    void textureInfo()
    {
        MTestFolder folder;
        MTestBrushLibrary brushes({"u:g/one"});
        // The variable is the library's own brush. The dialog changes only its working copy, which
        // is why this brush still has no texture later on.
        MBrush *library = brushes.library()->brush(0);
        DBrushSettings dialog;
        dialog.setBrush(library);
        QCOMPARE(dialog.findChild<QLabel *>("descriptionLabel")->text(), QStringLiteral("no texture"));
        QVERIFY(!dialog.resetTextureAction()->isEnabled());
        QVERIFY(!dialog.exportTextureAction()->isEnabled());

        MTestDialogScript script;
        script.answerFile(writeImage(folder, QStringLiteral("t.png"), QSize(40, 20), Qt::transparent));
        // The load action asks for a file through the script. The label then gives the 40×20 size
        // and the reset action becomes enabled.
        dialog.loadTextureAction()->trigger();
        QCOMPARE(dialog.findChild<QLabel *>("descriptionLabel")->text(), QStringLiteral("width: 40 - height: 20"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        MTestScreenshot::keep(dialog.grab(), QStringLiteral("brushsettingsdialog.png"));
        QVERIFY(dialog.resetTextureAction()->isEnabled());
        QVERIFY(dialog.isModified());
        QVERIFY(library->texture().isNull());

        // Removing the texture asks for confirmation, answered with Ok here.
        script.answer(QMessageBox::Ok);
        dialog.resetTextureAction()->trigger();
        QVERIFY(dialog.workingBrush()->texture().isNull());
        QCOMPARE(dialog.findChild<QLabel *>("descriptionLabel")->text(), QStringLiteral("no texture"));
    }

    void enginePage_data()
    {
        QTest::addColumn<bool>("engine");
        QTest::addColumn<QStringList>("editors");
        QTest::addColumn<QString>("info");

        QTest::newRow("no engine") << false << QStringList{} << QStringLiteral("no texture");
        QTest::newRow("engine") << true << QStringList{"steps", "strength"}
                                << QStringLiteral("no texture - engine: test effect");
    }

    // The last page shows the brush engine's parameters, bound to the
    // brush's own values; a brush without an engine gets an empty page.
    void enginePage()
    {
        QFETCH(bool, engine);
        QFETCH(QStringList, editors);
        QFETCH(QString, info);

        MTestFolder folder;
        // An effects list gets an extra brush-type shader with two parameters, and the test brush
        // library is built on that list.
        const std::unique_ptr<MShaderList> effects = MTestLibraries::makeEffects(folder);
        auto *shader = new MTestEffect(kEngineId);
        shader->set_type(MShader::BrushShader);
        shader->addParam("strength", 0.5);
        shader->addParam("steps", 3);
        effects->append(shader);
        MTestBrushLibrary brushes({"u:g/one"}, true, effects.get());
        MBrush *library = brushes.library()->brush(0);
        if (engine)
            library->set_shaderId(kEngineId, effects.get());

        DBrushSettings dialog;
        dialog.setBrush(library);
        QCOMPARE(dialog.findChild<QLabel *>("descriptionLabel")->text(), info);
        QComboBox *pages = dialog.findChild<QComboBox *>("categoryComboBox");
        QCOMPARE(pages->itemText(0), QStringLiteral("Preferred settings"));
        QVERIFY(radiusEditor(dialog));
        // Choosing the last page also stores its index in the shared settings under
        // "brushSettingsCategory".
        pages->setCurrentIndex(pages->count() - 1);
        QCOMPARE(pages->currentText(), QStringLiteral("Engine parameters"));
        QCOMPARE(MSettings::instance()->intValue(QStringLiteral("brushSettingsCategory"), -1), pages->count() - 1);
        MFieldPanel *panel = dialog.findChild<MFieldPanel *>("fieldPanel");
        // The field panel now shows the engine page only, so the radius editor from the first page
        // is gone.
        QVERIFY(!panel->editor("radius"));
        QStringList shown;
        // Names are probed in a fixed order so the result can be compared with the editors column
        // as a list.
        for (const QByteArray &name : {QByteArray("steps"), QByteArray("strength")})
            if (panel->editor(name))
                shown << QString::fromLatin1(name);
        QCOMPARE(shown, editors);
        if (engine) {
            // The engine page edits the working brush's shader values object directly. Setting
            // strength to 0.75 shows up there and marks the dialog modified.
            QCOMPARE(panel->object(), dialog.workingBrush()->shaderValues());
            qobject_cast<MSliderSpinbox *>(panel->editor("strength"))->set_value(0.75);
            QCOMPARE(dialog.workingBrush()->shaderValues()->value("strength").toDouble(), 0.75);
            QVERIFY(dialog.isModified());
        }
    }

    void closing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<double>("libraryRadius");
        QTest::addColumn<double>("fileRadius");
        QTest::addColumn<QString>("report");

        // Answers are indices into the question's buttons: 0 Save, 1 Keep changes, 2 Discard, 3
        // Don't close. With -1 the question is dismissed, which acts like keeping changes. The
        // file radius stays 4 unless a save succeeds; -1 means the file could not be read. A
        // failing save leaves the dialog open.
        QTest::newRow("save") << 0 << false << true << 12.0 << 12.0 << "";
        QTest::newRow("keep changes") << 1 << false << true << 12.0 << 4.0 << "";
        QTest::newRow("discard") << 2 << false << true << 4.0 << 4.0 << "";
        QTest::newRow("don't close") << 3 << false << false << 4.0 << 4.0 << "";
        QTest::newRow("question closed keeps") << -1 << false << true << 12.0 << 4.0 << "";
        QTest::newRow("failing save") << 0 << true << false << 12.0 << -1.0
                                      << "An error occurred while saving the file.";
    }

    void closing()
    {
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, closed);
        QFETCH(double, libraryRadius);
        QFETCH(double, fileRadius);
        QFETCH(QString, report);

        MTestFolder folder;
        MTestBrushLibrary brushes({"u:g/one"});
        MBrush *library = brushes.library()->brush(0);
        // The brush file starts with radius 4, which savedRadius confirms before any edit.
        const QString file = library->userFilePath();
        QCOMPARE(savedRadius(file), 4.0);
        if (saveFails) {
            // A folder where the brush file should be: no file can be written there.
            QVERIFY(QFile::remove(file));
            // A folder created at the file's path makes writing the brush file fail.
            QVERIFY(QDir().mkpath(file));
        }

        DBrushSettings dialog;
        dialog.setBrush(library);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("g/one"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.isModified());
        // The edit reaches only the working copy; the library brush keeps radius 4 until closing
        // decides its fate.
        radiusEditor(dialog)->set_value(12);
        QVERIFY(dialog.isModified());
        QCOMPARE(dialog.workingBrush()->radius(), 12.0);
        QCOMPARE(library->radius(), 4.0);

        MTestDialogScript script;
        script.answer(answer);
        dialog.close();
        QCOMPARE(dialog.isVisible(), !closed);
        QCOMPARE(library->radius(), libraryRadius);
        QCOMPARE(savedRadius(file), fileRadius);
        const QList<MWidgetUtility::DialogRequest> asked = script.requests();
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first().text, QStringLiteral("The brush has been modified."));
        QCOMPARE(asked.first().buttons, (QStringList{"Save", "Keep changes but do not save", "Discard and close",
                                                     "Don't close"}));
        if (saveFails) {
            // A failing save adds an error box after the question, and the dialog stays modified.
            QCOMPARE(asked.size(), 2);
            QCOMPARE(asked.at(1).icon, QMessageBox::Critical);
            QCOMPARE(asked.at(1).text, report);
            QVERIFY(dialog.isModified());
        } else {
            QCOMPARE(asked.size(), 1);
        }
        // Unchanged, the dialog closes without a word.
        if (!closed) {
            // Removes the folder left by the failing-save case; answer 2 (Discard) then closes a
            // dialog that either case left open.
            QDir(file).removeRecursively();
            script.answer(2);
            dialog.close();
            QVERIFY(!dialog.isVisible());
        }
    }

    void curveButton_data()
    {
        QTest::addColumn<bool>("addCurve");
        QTest::newRow("curve added") << true;
        QTest::newRow("nothing changed") << false;
    }

    // A setting's curve button opens the curve editor on the dialog's copy;
    // what the editor keeps marks the dialog changed, not the library brush.
    void curveButton()
    {
        QFETCH(bool, addCurve);

        MTestFolder folder;
        MTestBrushLibrary brushes({"u:g/one"});
        MBrush *library = brushes.library()->brush(0);
        DBrushSettings dialog;
        dialog.setBrush(library);
        QToolButton *radiusCurves = nullptr;
        // Setting buttons carry the setting they belong to in a property; the one for bsRadius is
        // the radius curve button.
        for (QToolButton *button : dialog.findChild<MFieldPanel *>("fieldPanel")->findChildren<QToolButton *>())
            if (button->property(MFieldPanel::settingProperty).toInt() == MEnum::bsRadius)
                radiusCurves = button;
        QVERIFY(radiusCurves);
        // The icon is captured before the click so a later comparison shows whether adding a curve
        // changed it.
        const QImage plus = radiusCurves->icon().pixmap(16, 16).toImage();

        bool done = false;
        // The click opens the curve editor modally, so the handler is registered in advance. It
        // selects the pressure input, adds a curve in one case, and presses OK; done is checked
        // afterwards to prove the handler ran.
        MTestModalDriver::onNextDialog(
            "DCurveEditor",
            [addCurve](QDialog *editor) {
                editor->findChild<QListWidget *>("listWidget")->setCurrentRow(MEnum::biPressure);
                if (addCurve)
                    editor->findChild<QPushButton *>("addCurveBtn")->click();
                editor->findChild<QPushButton *>("okBtn")->click();
            },
            &done);
        radiusCurves->click();
        QVERIFY(done);
        QCOMPARE(dialog.isModified(), addCurve);
        QCOMPARE(dialog.workingBrush()->hasCurve(MEnum::bsRadius, MEnum::biPressure), addCurve);
        // Only the working copy gains the curve; the library brush has none in either case.
        QVERIFY(!library->hasCurve(MEnum::bsRadius, MEnum::biPressure));
        QCOMPARE(radiusCurves->icon().pixmap(16, 16).toImage() == plus, !addCurve);
    }

    void saveButton_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("saved") << false << "File saved.";
        QTest::newRow("failing") << true << "An error occurred while saving the file.";
    }

    void saveButton()
    {
        QFETCH(bool, saveFails);
        QFETCH(QString, message);

        MTestFolder folder;
        MTestBrushLibrary brushes({"u:g/one"});
        MBrush *library = brushes.library()->brush(0);
        const QString file = library->userFilePath();
        if (saveFails) {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkpath(file));
        }
        DBrushSettings dialog;
        dialog.setBrush(library);
        radiusEditor(dialog)->set_value(9);
        MTestDialogScript script;
        // The save button shows exactly one message in both cases. The library brush takes radius
        // 9 even when writing fails, but only a successful save clears the modified state and
        // writes 9 to the file.
        dialog.findChild<QToolButton *>("saveButton")->click();
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, message);
        QCOMPARE(library->radius(), 9.0);
        QCOMPARE(dialog.isModified(), saveFails);
        if (!saveFails)
            QCOMPARE(savedRadius(file), 9.0);
    }
};

// Creates the application, calls initMain first, and runs the private slots. The moc include
// serves the Q_OBJECT class declared in this file.
QTEST_MAIN(TestDBrushSettings)
#include "tst_dbrushsettings.moc"
