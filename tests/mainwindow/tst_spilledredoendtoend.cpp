// Large steps whose saved pixels went to disk, undone and redone in the real
// window: every step's pixels come back, no step is lost and nothing is said
// of lost pixels, whatever layer the step made, merged or removed.

#include "mcanvas.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mundostack.h"
#include "mundostream.h"
#include "mutility.h"
#include "mwidget.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

namespace {
// Small enough that every step's backups go to disk at once, and the test
// holds little of the large ones in memory.
constexpr double kUndoMegabytes = 1.0;
constexpr int kBound = 300000;

// What a layer shows, whatever tiles hold it: each painted cell's pixels,
// read a tile at a time so that a large layer is never held whole.
QByteArray fingerprint(MTextureLayer *layer)
{
    QMap<QPair<int, int>, QByteArray> cells;
    for (int i = 0; i < layer->tileCount(); ++i) {
        MTextureTile *tile = layer->tile(i);
        if (!tile->isValid())
            continue;
        const QImage texture = MTestCanvas::tileImage(tile);
        const QRect cell = tile->rect();
        const QImage inner = texture.copy(cell.translated(-tile->rectWithBorder().topLeft()));
        const QByteArray bytes(reinterpret_cast<const char *>(inner.constBits()), int(inner.sizeInBytes()));
        if (bytes.count('\0') == bytes.size())
            continue;
        cells.insert({cell.y(), cell.x()}, QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
    }
    QCryptographicHash all(QCryptographicHash::Sha1);
    for (auto cell = cells.cbegin(); cell != cells.cend(); ++cell) {
        all.addData(QByteArray::number(cell.key().first) + ',' + QByteArray::number(cell.key().second));
        all.addData(cell.value());
    }
    return all.result().toHex();
}

// Every layer's fingerprint, bottom first.
QStringList pixelsOf(MCanvas *canvas)
{
    canvas->makeCurrent();
    QStringList layers;
    for (int row = 0; row < canvas->layers()->count(); ++row)
        layers << QString::fromLatin1(fingerprint(canvas->layers()->at(row)));
    return layers;
}
} // namespace

class TestSpilledRedoEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;
    // The pixels at each index of the history, as the steps were made.
    QMap<int, QStringList> m_states;

    MWidget *view() const { return m_painting.view(); }
    MCanvas *canvas() const { return m_painting.canvas(); }
    MUndoStack *undo() const { return canvas()->undoStack(); }
    QAction *action(const char *name) const { return m_painting.window()->findChild<QAction *>(QLatin1String(name)); }

    bool key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!MTestMainWindow::focusView(view()))
            return false;
        QTest::keyClick(view(), code, modifiers);
        return true;
    }

    // Once the step's backups are made and written, its pixels are kept
    // for the index it reached.
    bool landed()
    {
        MUndoStream *stream = canvas()->undoStream();
        stream->completeReads();
        if (!QTest::qWaitFor([stream]() { return stream->workerCount() == 0; }, kBound))
            return false;
        m_states.insert(undo()->index(), pixelsOf(canvas()));
        return true;
    }

    bool stroke(double y)
    {
        const QRectF page = canvas()->paper()->paintedRect();
        const QPointF from(page.left() + page.width() * 0.2, page.top() + page.height() * y);
        const QPointF to(page.left() + page.width() * 0.8, page.top() + page.height() * (y + 0.1));
        const int before = undo()->index();
        return MTestMainWindow::drag(view(), from, to, 30)
               && QTest::qWaitFor([this, before]() { return undo()->index() == before + 1; }, kBound) && landed();
    }

    // The pixels now are those the index had as the steps were made.
    QString differs(const QString &when) const
    {
        const int index = undo()->index();
        if (!m_states.contains(index))
            return when + QStringLiteral(": no pixels kept for index %1").arg(index);
        const QStringList now = pixelsOf(canvas());
        return now == m_states.value(index)
                   ? QString()
                   : QStringLiteral("%1 at index %2: %3 layers, %4 kept").arg(when).arg(index).arg(now.size())
                         .arg(m_states.value(index).size());
    }

    // Ctrl+Z down to the first step and Ctrl+Y up to the last, twice, each
    // index showing its pixels; the history keeps every step.
    QString roundTrips()
    {
        const int top = undo()->count();
        for (int round = 1; round <= 2; ++round) {
            while (undo()->index() > 0) {
                const int before = undo()->index();
                if (!key(Qt::Key_Z, Qt::ControlModifier) || undo()->index() != before - 1)
                    return QStringLiteral("round %1: Ctrl+Z at %2 left index %3").arg(round).arg(before).arg(undo()->index());
                if (const QString error = differs(QStringLiteral("round %1, undone").arg(round)); !error.isEmpty())
                    return error;
            }
            while (undo()->index() < top) {
                const int before = undo()->index();
                if (!key(Qt::Key_Y, Qt::ControlModifier) || undo()->index() != before + 1)
                    return QStringLiteral("round %1: Ctrl+Y at %2 left index %3").arg(round).arg(before).arg(undo()->index());
                if (const QString error = differs(QStringLiteral("round %1, redone").arg(round)); !error.isEmpty())
                    return error;
            }
            if (undo()->count() != top)
                return QStringLiteral("round %1: %2 steps left of %3").arg(round).arg(undo()->count()).arg(top);
        }
        return QString();
    }

    // Ctrl+D, then a stroke in another colour, once every backup so far
    // went to disk.
    bool deselectAndStroke(double y)
    {
        if (!key(Qt::Key_D, Qt::ControlModifier) || !landed())
            return false;
        m_painting.paintWith(12.0, 1.0, QColor(30, 60, 200));
        return stroke(y) && spilled();
    }

    // The backups of the steps are on disk, not in memory.
    bool spilled() const
    {
        return canvas()->undoStream()->memorySize() <= qint64(2 * kUndoMegabytes * 1048576.0)
               && !QDir(MUtility::cacheDirectory()).isEmpty();
    }

    bool open(const QSize &documentSize)
    {
        m_states.clear();
        if (!m_painting.open(documentSize))
            return false;
        MSettings::instance()->set_undoMemoryMax(kUndoMegabytes);
        m_painting.paintWith(12.0, 1.0, QColor(200, 40, 30));
        return landed();
    }

    void close()
    {
        if (canvas())
            undo()->setClean();
        m_painting.close();
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void cleanup() { close(); }

    // A stroke on a document of 8,000 x 8,000 pixels; all of it selected,
    // copied and pasted in a new layer; deselected, a second stroke; three
    // undos and two redos bring the pasted layer back. Then the whole
    // history undone and redone twice.
    void largePasteInNewLayer()
    {
        QVERIFY(open(QSize(8000, 8000)));
        const MTestLogWatch log;
        const MTestDialogScript boxes;
        QSignalSpy told(canvas(), &MCanvas::messageForPainter);
        QVERIFY(stroke(0.3));
        QVERIFY(key(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(key(Qt::Key_C, Qt::ControlModifier));
        QVERIFY(landed());
        const int layers = canvas()->layers()->count();
        QVERIFY(key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier));
        QCOMPARE(canvas()->layers()->count(), layers + 1);
        // The copy's quarter of a gigabyte goes.
        QGuiApplication::clipboard()->clear();
        QVERIFY(landed());
        QVERIFY(deselectAndStroke(0.5));
        const int top = undo()->index();

        for (int i = 0; i < 3; ++i)
            QVERIFY(key(Qt::Key_Z, Qt::ControlModifier));
        for (int i = 0; i < 2; ++i)
            QVERIFY(key(Qt::Key_Y, Qt::ControlModifier));
        QCOMPARE(undo()->index(), top - 1);
        QCOMPARE(canvas()->layers()->count(), layers + 1);
        QString error = differs(QStringLiteral("three undos, two redos"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(key(Qt::Key_Y, Qt::ControlModifier));
        QCOMPARE(undo()->index(), top);
        error = roundTrips();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        MTestScreenshot::keep(m_painting.window()->grab(), QStringLiteral("spilled-paste-redone.png"));
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), 0);
        QCOMPARE(boxes.requests().size(), 0);
        QCOMPARE(log.count(QStringLiteral("Unable to restore backup")), 0);
        QCOMPARE(log.count(QStringLiteral("Undo history broken")), 0);
    }

    void largeStepsAfterTheSpill_data()
    {
        QTest::addColumn<QString>("step");
        for (const char *step : {"paste in new layer", "duplicate layer", "fill", "effect apply", "merge",
                                 "delete layer"})
            QTest::newRow(step) << QString::fromLatin1(step);
    }

    // Two layers painted, then a step over the whole page and a stroke after
    // it, their backups on disk: the whole history undone and redone twice.
    void largeStepsAfterTheSpill()
    {
        QFETCH(QString, step);
        QVERIFY(open(QSize(1600, 1200)));
        const MTestLogWatch log;
        const MTestDialogScript boxes;
        QSignalSpy told(canvas(), &MCanvas::messageForPainter);
        QVERIFY(stroke(0.2));
        action("actionNewLayer")->trigger();
        QVERIFY(landed());
        m_painting.paintWith(40.0, 1.0, QColor(30, 160, 60));
        QVERIFY(stroke(0.4));

        const int before = undo()->index();
        if (step == QLatin1String("paste in new layer")) {
            QVERIFY(key(Qt::Key_A, Qt::ControlModifier));
            QVERIFY(key(Qt::Key_C, Qt::ControlModifier));
            QVERIFY(key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier));
        } else if (step == QLatin1String("duplicate layer")) {
            action("actionDuplicateLayer")->trigger();
        } else if (step == QLatin1String("fill")) {
            QVERIFY(key(Qt::Key_A, Qt::ControlModifier));
            QVERIFY(landed());
            action("actionFillSelection")->trigger();
        } else if (step == QLatin1String("effect apply")) {
            MTextureLayer *layer = canvas()->layers()->current();
            MShader *invert = nullptr;
            const MShaderList *effects = m_painting.window()->libraries()->shaders();
            for (int row = 0; row < effects->count() && !invert; ++row) {
                MShader *effect = effects->shaderAt(row);
                if (effect && effect->type() == 0 && effect->description() == QLatin1String("invert"))
                    invert = effect;
            }
            QVERIFY(invert);
            const MShaderObject::ShaderState shown = layer->shaderState();
            layer->set_shaderId(invert->id(), canvas()->effects());
            canvas()->layerEdits()->updateLayerShader(canvas()->layers()->currentRow(), shown, layer->shaderState());
            QVERIFY(landed());
            action("actionRasterizeShader")->trigger();
        } else if (step == QLatin1String("merge")) {
            action("actionMergeLayerWithLower")->trigger();
        } else if (step == QLatin1String("delete layer")) {
            action("actionRemoveLayer")->trigger();
        }
        QVERIFY2(undo()->index() > before, qPrintable(step));
        QVERIFY(landed());
        QVERIFY(deselectAndStroke(0.6));

        const QString error = roundTrips();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), 0);
        QCOMPARE(boxes.requests().size(), 0);
        QCOMPARE(log.count(QStringLiteral("Unable to restore backup")), 0);
        QCOMPARE(log.count(QStringLiteral("Undo history broken")), 0);
    }
};

QTEST_MAIN(TestSpilledRedoEndToEnd)
#include "tst_spilledredoendtoend.moc"
