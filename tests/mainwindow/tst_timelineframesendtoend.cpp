// The time line's export in the real window, each layer with a gain effect
// live: every frame holds what the time line plays, the layer drawn with its
// effect (over the first layer when that is the background), the same pixels
// as File > Export as image gives of the same layers shown alone. An export
// refused for an effect the view switched off, or cancelled at its second
// frame, leaves the folder byte for byte as it was, the painter's earlier
// frames it was to replace included; the refusal is told once, the Cancel
// not at all.

#include "dtimeline.h"
#include "mcanvas.h"
#include "mdocumentevents.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mshader.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestexportdialog.h"
#include "mtestmainwindow.h"
#include "mtestpaintingrig.h"
#include "mtestpixels.h"
#include "mtestprogress.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mwidget.h"
#include "mworkprogress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMap>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int W = 160;
constexpr int H = 120;
// Each layer's own colour, over its own part of the page (row 0 covers it all).
const QRgb kColours[] = {qRgb(40, 60, 80), qRgb(100, 60, 20), qRgb(20, 90, 120)};
const QRect kParts[] = {QRect(-W / 2, -H / 2, W, H), QRect(-60, -40, 50, 40), QRect(10, 0, 50, 40)};
constexpr double kGain = 1.5;

// Every file of the folder, hidden ones included, with its bytes.
QMap<QString, QByteArray> folderBytes(const QString &path)
{
    QMap<QString, QByteArray> files;
    const QDir folder(path);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(folder.filePath(name));
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
    }
    return files;
}

QStringList messages(const MTestDialogScript &script)
{
    QStringList texts;
    for (const MWidgetUtility::DialogRequest &request : script.requests()) {
        if (request.kind == MWidgetUtility::MessageDialog)
            texts << request.text;
    }
    return texts;
}
} // namespace

class TestTimeLineFramesEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

private:
    MShader *m_gain = nullptr;

    template <class T>
    T *timeLineChild(const char *name) const
    {
        return m_painting.window()->findChild<DTimeLine *>()->findChild<T *>(QLatin1String(name));
    }

    // Three layers, each painted over its part of the page.
    bool paintThreeLayers()
    {
        MCanvas *c = canvas();
        while (c->layers()->count() < 3) {
            if (!MTestMainWindow::trigger(m_painting.window(), "actionNewLayer"))
                return false;
        }
        const QRectF page = c->paper()->paintedRect();
        const double sx = page.width() / W;
        const double sy = page.height() / H;
        for (int row = 0; row < 3; ++row) {
            if (!c->makeCurrent())
                return false;
            const QRect &part = kParts[row];
            MTestCanvas::paintRect(c->layers()->at(row),
                                   QRectF(part.x() * sx, part.y() * sy, part.width() * sx, part.height() * sy).toRect(),
                                   kColours[row]);
        }
        return true;
    }

    // The time line opened, set to export into out under the prefix.
    DTimeLine *openTimeLine(const QString &out, const QString &prefix)
    {
        if (!MTestMainWindow::trigger(m_painting.window(), "actionTimeLine"))
            return nullptr;
        DTimeLine *line = m_painting.window()->findChild<DTimeLine *>();
        if (!line || !line->isVisible())
            return nullptr;
        timeLineChild<QCheckBox>("firstLayerAsBackgroundCb")->setChecked(false);
        timeLineChild<QLineEdit>("directoryEdit")->setText(out);
        timeLineChild<QLineEdit>("prefixEdit")->setText(prefix);
        timeLineChild<QCheckBox>("cbDateTime")->setChecked(false);
        timeLineChild<QCheckBox>("reverseOrderCb")->setChecked(false);
        return line;
    }

    // The painter's frames of an earlier export, in a folder of their own.
    QString folderWithFrames(const QString &name, const QStringList &frames)
    {
        const QString out = m_folder.filePath(name);
        QDir().mkpath(out);
        for (const QString &frame : frames) {
            QImage image(3, 2, QImage::Format_ARGB32);
            image.fill(qRgb(9, 8, 7));
            image.save(out + QLatin1Char('/') + frame);
        }
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(m_painting.open(QSize(W, H)));
        // A name of its own for each run: the effect library outlives the window.
        m_gain = importEffect(QStringLiteral("gain %1 %2").arg(QTest::currentTestFunction(), QTest::currentDataTag()),
                              QStringLiteral("@params\n"
                                             "float gain = %1 'Gain' min = 0 max = 4;\n"
                                             "@main\n"
                                             "vec4 c = texture(f_currentLayerTexture, v_texCoords0);\n"
                                             "f_color = vec4(min(c.rgb * gain, vec3(c.a)), c.a) * f_opacity;\n")
                                  .arg(kGain));
        QVERIFY(m_gain);
    }
    void cleanup() { m_painting.close(); }

    void framesHoldTheLiveEffect_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("layers alone") << false;
        QTest::newRow("over the first layer") << true;
    }
    void framesHoldTheLiveEffect()
    {
        QFETCH(bool, background);
        MMainWindow *window = m_painting.window();
        MCanvas *c = canvas();
        QVERIFY(c->makeCurrent());
        while (c->layers()->count() < 3)
            QVERIFY(MTestMainWindow::trigger(window, "actionNewLayer"));
        const QPoint corner = c->paper()->paintedRect().topLeft().toPoint();
        for (int row = 0; row < 3; ++row) {
            c->layers()->setCurrentRow(row);
            QVERIFY(c->makeCurrent());
            MTestCanvas::paintRect(c->layers()->at(row), kParts[row], kColours[row]);
            QVERIFY(previewEffect(m_gain->description()));
            QCOMPARE(c->layers()->current()->shaderId(), m_gain->id());
        }

        // The frames, from the time line's own button.
        QVERIFY(MTestMainWindow::trigger(window, "actionTimeLine"));
        DTimeLine *line = window->findChild<DTimeLine *>();
        QVERIFY(line && line->isVisible());
        const QString out = m_folder.filePath(QStringLiteral("frames"));
        timeLineChild<QCheckBox>("firstLayerAsBackgroundCb")->setChecked(background);
        timeLineChild<QLineEdit>("directoryEdit")->setText(out);
        timeLineChild<QLineEdit>("prefixEdit")->setText(QStringLiteral("frame-"));
        timeLineChild<QCheckBox>("cbDateTime")->setChecked(false);
        timeLineChild<QCheckBox>("reverseOrderCb")->setChecked(true);
        {
            MTestDialogScript script;
            script.answer(0); // create the folder
            timeLineChild<QToolButton>("saveBtn")->click();
            QCOMPARE(script.requests().size(), 2);
            QCOMPARE(script.requests().last().text, QStringLiteral("Export done."));
        }
        MTestScreenshot::keepSettled([window]() { return window->grab(); }, QStringLiteral("timeline-frames.png"));
        line->close();

        // Each frame against Export as image of the same layers shown alone.
        const int first = background ? 1 : 0;
        for (int row = first; row < 3; ++row) {
            const QImage frame(QStringLiteral("%1/frame-%2.png").arg(out).arg(row - first + 1, 4, 10, QLatin1Char('0')));
            QVERIFY2(!frame.isNull(), qPrintable(QString::number(row)));
            for (int other = 0; other < 3; ++other)
                c->layers()->at(other)->setVisible(other == row || (background && other == 0));
            const QString alone = m_folder.filePath(QStringLiteral("alone-%1.png").arg(row));
            QVERIFY(MTestExportDialog::exportTo(window, alone,
                                                {{QStringLiteral("cbLimitToSelection"), false},
                                                 {QStringLiteral("cbExportPaper"), false},
                                                 {QStringLiteral("cbAllLayers"), true}}));
            const QImage exported = QImage(alone).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(frame.size(), exported.size());
            QVERIFY2(frame.convertToFormat(QImage::Format_ARGB32) == exported, qPrintable(QString::number(row)));
            // The layer's own part holds its colour with the gain on it.
            const QRgb raw = kColours[row];
            const QRgb gained = qRgb(qMin(255, qRound(qRed(raw) * kGain)), qMin(255, qRound(qGreen(raw) * kGain)),
                                     qMin(255, qRound(qBlue(raw) * kGain)));
            const QRgb inFrame = frame.pixel(kParts[row].center() - corner);
            QVERIFY2(MTestPixels::near(inFrame, gained, 2),
                     qPrintable(MTestPixels::text(inFrame) + QStringLiteral(" for ") + MTestPixels::text(gained)));
        }
        for (int other = 0; other < 3; ++other)
            c->layers()->at(other)->setVisible(true);
    }

    // The second layer's effect loops: the view switches it off, and the
    // export with it, after Replace was answered for the painter's frames.
    void refusedExportWritesNothing()
    {
        QVERIFY(paintThreeLayers());
        MCanvas *c = canvas();
        c->layers()->setCurrentRow(1);
        MShader *looping = importEffect(QStringLiteral("looping frames"), loopingSource());
        QVERIFY(looping);
        QVERIFY(previewEffect(looping->description()));
        const QString name = looping->group() + QLatin1Char('/') + looping->description();
        QTRY_VERIFY_WITH_TIMEOUT(m_painting.view()->text().contains(name), 60000);
        const QString viewSaid = m_painting.view()->text();
        const QString out = folderWithFrames(QStringLiteral("loops"), {QStringLiteral("loop-0001.png"),
                                                                       QStringLiteral("loop-0002.png")});
        const QMap<QString, QByteArray> before = folderBytes(out);
        QCOMPARE(before.size(), 2);

        DTimeLine *line = openTimeLine(out, QStringLiteral("loop-"));
        QVERIFY(line);
        {
            MTestDialogScript script;
            script.answer(0); // Replace the painter's frames
            timeLineChild<QToolButton>("saveBtn")->click();
            QTRY_VERIFY(!messages(script).isEmpty());
            QCOMPARE(folderBytes(out), before);
            // A second box would come at once.
            QTest::qWait(500);
            QCOMPARE(messages(script), QStringList{viewSaid});
        }
        line->close();
    }

    // A large export of two frames, run to its end or cancelled in its
    // second frame: one progress runs across both frames; the Cancel leaves
    // the folder as it was and is told as nothing.
    void largeExportHasOneProgress_data()
    {
        // Where the Cancel is clicked, in thousandths of the progress; 0: none.
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("to the end") << 0;
        // The first frame's render has ended (its run asks no more) and its
        // file is being written.
        QTest::newRow("cancelled as the first frame ends") << 499;
        QTest::newRow("cancelled in the second frame") << 600;
    }

    void largeExportHasOneProgress()
    {
        QFETCH(int, cancelAt);
        const bool cancel = cancelAt > 0;
        m_painting.close();
        QVERIFY(m_painting.open(QSize(4000, 3000)));
        QVERIFY(paintThreeLayers());
        // Each frame runs an effect.
        MCanvas *c = canvas();
        for (int row = 1; row < 3; ++row) {
            c->layers()->setCurrentRow(row);
            QVERIFY(previewEffect(m_gain->description()));
        }
        const QString out = folderWithFrames(QStringLiteral("frames-%1").arg(cancelAt), {QStringLiteral("c-0001.png")});
        const QMap<QString, QByteArray> before = folderBytes(out);
        DTimeLine *line = openTimeLine(out, QStringLiteral("c-"));
        QVERIFY(line);
        timeLineChild<QCheckBox>("firstLayerAsBackgroundCb")->setChecked(true);

        // Each frame's render lasts past the wait before a progress shows,
        // however fast the machine draws it; every dialog shown is counted,
        // and the Cancel is clicked once the parts are that far.
        QList<QPointer<QProgressDialog>> seen;
        bool cancelled = false;
        auto *progress = new MWorkProgress(m_painting.window());
        const MTestProgress counting(c->parts().events, [&, progress](const QString &step, qint64 done, qint64 total) {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (dialog && !seen.contains(dialog))
                seen << dialog;
            if (cancel && dialog && !cancelled && total > 0 && done * 1000 >= total * cancelAt && done < total) {
                cancelled = true;
                MTestScreenshot::keep(dialog->window()->grab(), QStringLiteral("timeline-cancel.png"));
                dialog->findChild<QPushButton *>()->click();
            }
            const bool going = progress->step(step, done, total);
            if (going && done < total && !qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
                QThread::msleep(MWorkProgress::showAfter / 2);
            return going;
        });
        {
            MTestDialogScript script;
            script.answer(0); // Replace the painter's frame
            timeLineChild<QToolButton>("saveBtn")->click();
            QCOMPARE(seen.size(), 1);
            QTRY_VERIFY(!seen.first());
            if (cancel) {
                QVERIFY(cancelled);
                QCOMPARE(folderBytes(out), before);
                QTest::qWait(200);
                // The painter asked for it: nothing told, least of all an error.
                QCOMPARE(messages(script), QStringList());
            } else {
                QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{QStringLiteral("c-0001.png"),
                                                                        QStringLiteral("c-0002.png")}));
                QVERIFY(folderBytes(out) != before);
            }
        }
        line->close();
    }
};

QTEST_MAIN(TestTimeLineFramesEndToEnd)
#include "tst_timelineframesendtoend.moc"
