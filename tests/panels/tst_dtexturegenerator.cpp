// The texture generator dialog: shown at once, regenerated on every edit,
// saved where the painter chooses, and opened by the main window's command.

#include "dtexturegenerator.h"
#include "mfieldpanel.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtexturegenerator.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test builds its own dialog, so no generator state carries over between tests.
class TestDTextureGenerator : public QObject
{
    Q_OBJECT

    static QImage shown(const DTextureGenerator &dialog)
    {
        // Reads the preview label's pixmap back as an image; Qt::ReturnByValue returns a copy.
        return dialog.findChild<QLabel *>("textureLabel")->pixmap(Qt::ReturnByValue).toImage();
    }

public:
    // QTEST_MAIN calls initMain before it creates the application, so this runs ahead of any
    // widget.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void showsAndRegenerates()
    {
        DTextureGenerator dialog;
        auto *generators = dialog.findChild<QComboBox *>("generatorEdit");
        auto *panel = dialog.findChild<MFieldPanel *>("panel");
        QCOMPARE(dialog.windowTitle(), QString("Texture generator"));
        // There are four generators, brush first and marble last. Index 1 is later checked for a
        // "hue" editor, and index 2 for fresh noise on Generate.
        QCOMPARE(generators->count(), 4);
        QCOMPARE(generators->itemText(0), QString("Brush texture"));
        QCOMPARE(generators->itemText(3), QString("Marble texture"));
        // A brush texture at once: white corners around the blob.
        QCOMPARE(shown(dialog).size(), QSize(256, 256));
        // ORing in 0xff000000 forces full alpha, so only the colour channels are compared with
        // white.
        QCOMPARE(shown(dialog).pixel(0, 0) | 0xff000000, qRgb(255, 255, 255));
        QVERIFY(panel->editor("particleCount"));

        // A width of 1 regenerates at once, giving a 1×256 image.
        dialog.findChild<QSpinBox *>("widthEdit")->setValue(1);
        QCOMPARE(shown(dialog).size(), QSize(1, 256));
        dialog.findChild<QSpinBox *>("widthEdit")->setValue(48);
        // QSpinBox clamps 0 to its minimum, so the image comes out 48×1.
        dialog.findChild<QSpinBox *>("heightEdit")->setValue(0); // held at the minimum
        QCOMPARE(shown(dialog).size(), QSize(48, 1));
        dialog.findChild<QSpinBox *>("heightEdit")->setValue(32);

        // Switching replaces the editors and regenerates with the cloud's colours.
        generators->setCurrentIndex(1);
        QVERIFY(panel->editor("hue"));
        QVERIFY(!panel->editor("particleCount"));
        QImage image = shown(dialog);
        QCOMPARE(image.size(), QSize(48, 32));
        // Blue above red at (10, 10) tells the cloud's colours apart from the brush's white.
        QVERIFY(qBlue(image.pixel(10, 10)) > qRed(image.pixel(10, 10)));

        // An edit of a parameter shows its image: full luminance is white.
        dialog.generators().at(1)->setValue("luminance", 255);
        image = shown(dialog);
        QCOMPARE(image.pixel(10, 10) | 0xff000000, qRgb(255, 255, 255));
        // texture() holds the full 48×32 image; its last pixel (47, 31) is compared without
        // masking, so its alpha must be full too.
        QCOMPARE(dialog.texture().pixel(47, 31), qRgb(255, 255, 255));

        // Generate draws new noise.
        generators->setCurrentIndex(2);
        const QImage before = dialog.texture();
        QTest::qWait(3); // a new millisecond, a new seed
        QTest::mouseClick(dialog.findChild<QPushButton *>("generateButton"), Qt::LeftButton);
        QVERIFY(dialog.texture() != before);
        // Keeps a picture of the dialog after the last regeneration.
        MTestScreenshot::keep(dialog.grab(), "texturegenerator.png");
    }

    void save()
    {
        QTemporaryDir dir;
        DTextureGenerator dialog;
        dialog.findChild<QComboBox *>("generatorEdit")->setCurrentIndex(3);
        const QString fileName = dir.filePath("marble.png");
        {
            MTestDialogScript script;
            // The next file dialog is answered with fileName.
            script.answerFile(fileName);
            QTest::mouseClick(dialog.findChild<QPushButton *>("saveButton"), Qt::LeftButton);
            // Zero pending answers means the save went through the scripted file dialog.
            QCOMPARE(script.pending(), 0);
        }
        QImage saved(fileName);
        QVERIFY(!saved.isNull());
        // The PNG may load in another format, so it is converted to ARGB32 before it is compared
        // with texture().
        QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32), dialog.texture());

        // Cancelled: nothing written.
        {
            MTestDialogScript script;
            // No answer is queued, so the file dialog is cancelled; it is still recorded as one
            // request.
            QTest::mouseClick(dialog.findChild<QPushButton *>("saveButton"), Qt::LeftButton);
            QCOMPARE(script.requests().size(), 1);
        }
        // Only the first save's file is in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("marble.png"));

        // A folder that cannot be written: a message, and the old file stands.
        MTestDialogScript script;
        // saveTo reports failure by returning false and raises a single message that names the
        // path.
        QVERIFY(!dialog.saveTo(dir.filePath("missing/marble.png")));
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().kind, MWidgetUtility::MessageDialog);
        QVERIFY(script.requests().first().text.contains("missing/marble.png"));
    }

    void mainWindowCommand()
    {
        const std::unique_ptr<MMainWindow> window = MTestMainWindow::open(QSize(200, 150), QSize(900, 650));
        QVERIFY(window);
        QAction *action = window->findChild<QAction *>("actionTexture_generator");
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QSize shownSize;
        bool done = false;
        // The handler runs once the dialog is open modally. accept() ends its loop so that
        // trigger() returns, and done records that the handler ran.
        MTestModalDriver::onNextDialog("DTextureGenerator", [&](QDialog *dialog) {
            shownSize = dialog->findChild<QLabel *>("textureLabel")->pixmap(Qt::ReturnByValue).size();
            dialog->accept();
        }, &done);
        action->trigger();
        QVERIFY(done);
        // Opened from the main window, the generator also starts with a 256×256 brush texture.
        QCOMPARE(shownSize, QSize(256, 256));
    }
};

QTEST_MAIN(TestDTextureGenerator)
#include "tst_dtexturegenerator.moc"
