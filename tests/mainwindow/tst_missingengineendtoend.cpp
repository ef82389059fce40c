// A brush whose engine the effect library lacks (its engine file no effect
// file, or gone) in the real window, on libraries of temporary folders: the
// painter is told at the start which brushes lack their engine; every tool
// that strokes with the brush refuses it in the box an engine that does not
// compile gets, and paints nothing; the brush file keeps the engine's id, so
// that with the engine file back the next start paints with that engine.
// An imported brush keeps an engine the library lacks and says so; a brush
// file that cannot be read is named. Tools > Select brush follows the
// library as brushes are duplicated, renamed, imported and deleted.

#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushstream.h"
#include "mcanvas.h"
#include "mmainwindow.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlibraries.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mundostack.h"
#include "mcolorlist.h"
#include "mwidget.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {
constexpr int W = 400;
constexpr int H = 300;

const QString kEngineId = QStringLiteral("{5E1A0C33-7D2B-4C8E-9F10-2B3C4D5E6F70}");
const QString kBrushId = QStringLiteral("{5E1A0C33-7D2B-4C8E-9F10-2B3C4D5E6F71}");
const QString kPlainId = QStringLiteral("{5E1A0C33-7D2B-4C8E-9F10-2B3C4D5E6F72}");
const QString kUnknownEngine = QStringLiteral("{DEADBEEF-0000-4000-8000-000000000087}");
const QString kBrushName = QStringLiteral("tests/engine brush");
const QString kRefusal = QStringLiteral("The brush engine %1 of the brush %2 is not in the effect library: "
                                        "it cannot be used.")
                             .arg(kEngineId, kBrushName);
// Paints green whatever the colour: a stroke of it is told from the
// standard engine's, which paints the blue chosen.
const QByteArray kEngineSource("@main\nf_color = vec4(0.0, 1.0, 0.0, 1.0);\n");

QByteArray engineJson()
{
    return QJsonDocument(QJsonObject{{"id", kEngineId},
                                     {"group", "tests"},
                                     {"description", "green engine"},
                                     {"source", QString::fromLatin1(kEngineSource.toBase64())},
                                     {"type", int(MShader::BrushShader)}})
        .toJson();
}

bool writeBrush(const QString &path, const QString &id, const QString &group, const QString &description,
                const QString &engineId)
{
    MBrush brush;
    brush.setId(id);
    brush.setGroup(group);
    brush.setDescription(description);
    brush.setRadius(6);
    brush.setShaderState({engineId, {}, true});
    return MBrushStream(&brush).saveToJsonFile(path);
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// How many pixels are mostly green, and how many mostly blue.
QPair<int, int> greenAndBlue(const QImage &image)
{
    int green = 0;
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            if (c.green() > c.blue() + 60 && c.green() > c.red() + 60)
                ++green;
            else if (c.blue() > c.green() + 60 && c.blue() > c.red() + 60)
                ++blue;
        }
    return {green, blue};
}
} // namespace

class TestMissingEngineEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestFolder m_root;
    // Before the window, which goes first.
    std::unique_ptr<MShaderList> m_effects;
    std::unique_ptr<MBrushList> m_brushes;
    std::unique_ptr<MMainWindow> m_window;
    QList<MWidgetUtility::DialogRequest> m_startRequests;

    QString folder(const char *kind, const char *location) const
    {
        return m_root.filePath(QStringLiteral("%1/%2/").arg(QLatin1String(kind), QLatin1String(location)));
    }
    QString engineFile() const { return folder("shaders", "user") + kEngineId.toLower() + QStringLiteral(".kxs"); }
    QString brushFile() const { return folder("brushes", "user") + kBrushId.toLower() + QStringLiteral(".kxb"); }
    MCanvas *canvas() const { return m_window->view()->canvas(); }
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(QLatin1String(name)); }

    // The libraries read from the folders and a window made on them, as a
    // start makes them (the caller's script answers the start's boxes).
    bool start()
    {
        m_effects.reset(new MShaderList(folder("shaders", "system"), folder("shaders", "user")));
        m_brushes.reset(new MBrushList(folder("brushes", "system"), folder("brushes", "user"), m_effects.get()));
        m_brushes->setCurrentRow(m_brushes->indexOfBrushId(kBrushId));
        m_window.reset(new MMainWindow(MTestLibraries::forWindow(m_brushes.get(), m_effects.get())));
        if (!MTestMainWindow::show(m_window.get(), QSize(1200, 800)) || !MTestMainWindow::focusView(m_window->view()))
            return false;
        // The start's box comes once the window is shown.
        QTest::qWait(100);
        // A page with a saved state to compare with: no "Modified" in the title.
        if (!canvas()->saveToFile(m_root.filePath(QStringLiteral("painting.kxd"))))
            return false;
        return QTest::qWaitFor([this] { return !m_window->windowTitle().contains(QStringLiteral("Modified")); });
    }

    void stop()
    {
        if (m_window)
            canvas()->undoStack()->setClean();
        m_window.reset();
        m_brushes.reset();
        m_effects.reset();
    }

    // A stroke with the current brush in blue, as the tool makes it.
    bool strokeWith(const QString &tool)
    {
        MBrush *brush = m_brushes->currentBrush();
        brush->setRadius(6.0);
        brush->setHardness(1.0);
        brush->setOpacity(1.0);
        brush->setFlow(1.0);
        m_window->colors()->setColor(QColor(20, 40, 200));
        return MTestMainWindow::strokeWithTool(m_window.get(), tool);
    }

    QStringList selectBrushEntries() const
    {
        QStringList entries;
        for (QAction *entry : m_window->findChild<QMenu *>(QStringLiteral("menuSelectBrush"))->actions())
            entries << entry->text() + QLatin1Char(' ') + entry->shortcut().toString(QKeySequence::PortableText);
        return entries;
    }
    QStringList libraryEntries() const
    {
        QStringList entries;
        for (int row = 0; row < m_brushes->rowCount() && row < 10; ++row)
            entries << m_brushes->brush(row)->description() + QStringLiteral(" Ctrl+%1").arg(row);
        return entries;
    }

    // Names the brush in the dialog the command opens and presses Ok.
    bool nameBrush(const char *command, const QString &description)
    {
        bool named = false;
        MTestModalDriver::onNextDialog("DBrushName", [&](QDialog *dialog) {
            MTestModalDriver::typeOver(dialog->findChild<QLineEdit *>(QStringLiteral("editDescription")), description);
            MTestModalDriver::click(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")));
        }, &named);
        action(command)->trigger();
        return named;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    // The brush names an engine whose file is not an effect file: the
    // library skips it, and the start tells which brush lacks which engine.
    void initTestCase()
    {
        for (const char *kind : {"shaders", "brushes"})
            for (const char *location : {"system", "user"})
                QVERIFY(QDir().mkpath(folder(kind, location)));
        QVERIFY(writeBrush(brushFile(), kBrushId, QStringLiteral("tests"), QStringLiteral("engine brush"), kEngineId));
        QVERIFY(writeBrush(folder("brushes", "user") + kPlainId.toLower() + QStringLiteral(".kxb"), kPlainId,
                           QStringLiteral("tests"), QStringLiteral("plain"), QString()));
        m_root.writeFile(QStringLiteral("brushes/user/index.kxl"),
                         (kBrushId + QStringLiteral(" # engine brush\n") + kPlainId + QStringLiteral(" # plain\n")).toUtf8());
        QFile::remove(engineFile());
        m_root.writeFile(QStringLiteral("shaders/user/") + kEngineId.toLower() + QStringLiteral(".kxs"),
                         engineJson().left(engineJson().size() / 2));
        QVERIFY(MTestMainWindow::prepare(QSize(W, H)));

        MTestDialogScript script;
        QVERIFY(start());
        QVERIFY(!m_effects->find(kEngineId));
        m_brushes->setCurrentRow(m_brushes->indexOfBrushId(kBrushId));
        QTest::qWait(300);
        m_startRequests = script.requests();
    }

    void cleanupTestCase() { stop(); }

    // Told once, as the window comes, which brush lacks which engine; the
    // brush keeps the engine's id.
    void toldAtTheStart()
    {
        QCOMPARE(m_brushes->currentBrush()->shaderId(), kEngineId);
        QCOMPARE(m_startRequests.size(), 1);
        const MWidgetUtility::DialogRequest &told = m_startRequests.at(0);
        QCOMPARE(told.icon, QMessageBox::Warning);
        QVERIFY2(told.text.contains(QStringLiteral("%1: the engine %2").arg(kBrushName, kEngineId)), qPrintable(told.text));
        QVERIFY2(!told.text.contains(QStringLiteral("tests/plain")), qPrintable(told.text));
    }

    void refusedByEveryTool_data()
    {
        QTest::addColumn<QString>("tool");
        for (const char *tool : {"brush", "brush line", "line", "comic strip", "stroke selection"})
            QTest::newRow(tool) << QString::fromLatin1(tool);
    }

    // Each tool that strokes with the brush refuses it in one box naming the
    // brush and the engine: no pixels, no undo step, the page not modified.
    void refusedByEveryTool()
    {
        QFETCH(QString, tool);
        QCOMPARE(m_brushes->currentBrush()->id(), kBrushId);
        const QImage pixels = MTestMainWindow::layerPixels(canvas());
        const int steps = canvas()->undoStack()->count();
        const QString title = m_window->windowTitle();
        MTestDialogScript script;
        QVERIFY(strokeWith(tool));
        // The brush's line is two presses, each refused.
        QVERIFY(!script.requests().isEmpty());
        QVERIFY(script.requests().size() <= (tool == QLatin1String("brush line") ? 2 : 1));
        for (const MWidgetUtility::DialogRequest &request : script.requests()) {
            QCOMPARE(request.icon, QMessageBox::Critical);
            QCOMPARE(request.title, QStringLiteral("Effects"));
            QCOMPARE(request.text, kRefusal);
        }
        QCOMPARE(MTestMainWindow::layerPixels(canvas()), pixels);
        QCOMPARE(canvas()->undoStack()->count(), steps);
        QVERIFY(!canvas()->isModified());
        QCOMPARE(m_window->windowTitle(), title);
        // The brush, and its file, keep the engine.
        QCOMPARE(m_brushes->currentBrush()->shaderId(), kEngineId);
        QCOMPARE(readJson(brushFile()).value(QStringLiteral("shaderId")).toString(), kEngineId);
        MTestScreenshot::keep(m_window->grab(), QStringLiteral("missingengine-%1.png").arg(tool));
    }

    // The engine file back and the program started again: nothing is told,
    // and every tool paints with the brush's own engine.
    void engineBackPaintsWithIt()
    {
        // Renamed while the engine is missing, the brush is written anew:
        // the file keeps the engine.
        {
            MTestDialogScript script;
            QVERIFY(nameBrush("actionRename_brush", QStringLiteral("engine brush kept")));
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().at(0).text, QStringLiteral("The brush is renamed."));
        }
        const QJsonObject file = readJson(brushFile());
        QCOMPARE(file.value(QStringLiteral("description")).toString(), QStringLiteral("engine brush kept"));
        QCOMPARE(file.value(QStringLiteral("shaderId")).toString(), kEngineId);
        stop();
        QVERIFY(!m_root.writeFile(QStringLiteral("shaders/user/") + kEngineId.toLower() + QStringLiteral(".kxs"),
                                  engineJson())
                     .isEmpty());
        MTestDialogScript script;
        QVERIFY(start());
        QVERIFY(m_effects->find(kEngineId));
        m_brushes->setCurrentRow(m_brushes->indexOfBrushId(kBrushId));
        QCOMPARE(m_brushes->currentBrush()->description(), QStringLiteral("engine brush kept"));
        QCOMPARE(m_brushes->currentBrush()->shaderId(), kEngineId);
        QCOMPARE(script.requests().size(), 0);
        action("actionNewLayer")->trigger();
        for (const char *tool : {"brush", "brush line", "line", "comic strip", "stroke selection"}) {
            const QImage before = MTestMainWindow::layerPixels(canvas());
            const int steps = canvas()->undoStack()->index();
            QVERIFY(strokeWith(QString::fromLatin1(tool)));
            QVERIFY2(script.requests().isEmpty(), tool);
            const QImage after = MTestMainWindow::layerPixels(canvas());
            QVERIFY2(after != before, tool);
            QCOMPARE(canvas()->undoStack()->index(), steps + 1);
            const QPair<int, int> painted = greenAndBlue(after);
            QVERIFY2(painted.first > greenAndBlue(before).first, tool);
            QCOMPARE(painted.second, 0);
            // Each tool's stroke on a layer of its own.
            action("actionNewLayer")->trigger();
        }
        MTestScreenshot::keep(m_window->grab(), QStringLiteral("missingengine-back.png"));
    }

    void importedBrushFile_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("engine not in the library") << true;
        QTest::newRow("cut at half its length") << false;
    }

    // An imported brush whose engine the library lacks keeps the engine's
    // id in its user copy and is added with a word naming it; a brush file
    // that cannot be read is named in the box.
    void importedBrushFile()
    {
        QFETCH(bool, whole);
        const QString source = m_root.filePath(QStringLiteral("import/missing engine.kxb"));
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("import"))));
        QFile::remove(source);
        QVERIFY(writeBrush(source, QStringLiteral("{5E1A0C33-7D2B-4C8E-9F10-2B3C4D5E6F73}"), QStringLiteral("basics"),
                           QStringLiteral("missing engine"), kUnknownEngine));
        if (!whole) {
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            file.close();
            QVERIFY(!m_root.writeFile(QStringLiteral("import/missing engine.kxb"), bytes.left(bytes.size() / 2)).isEmpty());
        }
        const int rows = m_brushes->rowCount();
        MTestDialogScript script;
        script.answerFile(source);
        action("actionImport_brush_file")->trigger();
        QCOMPARE(script.requests().size(), 2);
        const MWidgetUtility::DialogRequest &told = script.requests().at(1);
        if (!whole) {
            QCOMPARE(told.icon, QMessageBox::Critical);
            const QString said = told.text + QLatin1Char(' ') + told.informativeText;
            QVERIFY2(said.contains(source), qPrintable(said));
            QCOMPARE(m_brushes->rowCount(), rows);
            return;
        }
        QCOMPARE(m_brushes->rowCount(), rows + 1);
        MBrush *imported = m_brushes->brush(rows);
        QCOMPARE(imported->description(), QStringLiteral("missing engine"));
        QCOMPARE(imported->shaderId(), kUnknownEngine);
        QCOMPARE(readJson(imported->userFilePath()).value(QStringLiteral("shaderId")).toString(), kUnknownEngine);
        QVERIFY2(told.text.contains(kUnknownEngine), qPrintable(told.text));
        QVERIFY2(told.text.contains(QStringLiteral("basics/missing engine")), qPrintable(told.text));
        QCOMPARE(selectBrushEntries(), libraryEntries());
        // Chosen and stroked with, it is refused as any brush without its engine.
        m_brushes->setCurrentRow(rows);
        const QImage pixels = MTestMainWindow::layerPixels(canvas());
        const int steps = canvas()->undoStack()->count();
        MTestDialogScript stroke;
        QVERIFY(strokeWith(QStringLiteral("brush")));
        QCOMPARE(stroke.requests().size(), 1);
        QCOMPARE(stroke.requests().at(0).text,
                 QStringLiteral("The brush engine %1 of the brush basics/missing engine is not in the effect library: "
                                "it cannot be used.")
                     .arg(kUnknownEngine));
        QCOMPARE(MTestMainWindow::layerPixels(canvas()), pixels);
        QCOMPARE(canvas()->undoStack()->count(), steps);
    }

    // Tools > Select brush lists the library's first brushes under their
    // names now, with their keys, after each change of the library.
    void selectBrushMenuFollowsTheLibrary()
    {
        QCOMPARE(selectBrushEntries(), libraryEntries());
        m_brushes->setCurrentRow(m_brushes->indexOfBrushId(kPlainId));
        MTestDialogScript script;
        script.answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok);

        QVERIFY(nameBrush("actionDuplicate_brush", QStringLiteral("plain twin")));
        QCOMPARE(m_brushes->currentBrush()->description(), QStringLiteral("plain twin"));
        QVERIFY(selectBrushEntries().contains(QStringLiteral("plain twin Ctrl+%1").arg(m_brushes->currentRow())));
        QCOMPARE(selectBrushEntries(), libraryEntries());

        QVERIFY(nameBrush("actionRename_brush", QStringLiteral("plain renamed")));
        QCOMPARE(m_brushes->currentBrush()->description(), QStringLiteral("plain renamed"));
        QVERIFY(selectBrushEntries().contains(QStringLiteral("plain renamed Ctrl+%1").arg(m_brushes->currentRow())));
        QVERIFY(!selectBrushEntries().join(QLatin1Char('|')).contains(QStringLiteral("plain twin")));
        QCOMPARE(selectBrushEntries(), libraryEntries());

        const int count = selectBrushEntries().size();
        action("actionDelete_brush")->trigger();
        QVERIFY(!selectBrushEntries().join(QLatin1Char('|')).contains(QStringLiteral("plain renamed")));
        QCOMPARE(selectBrushEntries().size(), count - 1);
        QCOMPARE(selectBrushEntries(), libraryEntries());
        QStringList texts;
        for (const auto &request : script.requests())
            texts << request.text;
        QCOMPARE(texts, (QStringList{QStringLiteral("The brush tests/plain twin is added."),
                                     QStringLiteral("The brush is renamed."),
                                     QStringLiteral("Are you sure you want to delete the brush tests/plain renamed?"),
                                     QStringLiteral("The brush tests/plain renamed is removed.")}));

        // A key of the menu chooses the brush of its row.
        QAction *second = m_window->findChild<QMenu *>(QStringLiteral("menuSelectBrush"))->actions().value(1);
        QVERIFY(second);
        second->trigger();
        QCOMPARE(m_brushes->currentRow(), 1);
    }
};

QTEST_MAIN(TestMissingEngineEndToEnd)
#include "tst_missingengineendtoend.moc"
