// A picture past the texture limit placed and applied in the main window, by
// paste (from another program, as a painter's paste comes, and from the
// program's own clipboard, which keeps its copy) and by import: the peak
// resident memory (VmHWM) of the program beside the picture's own bytes, as a
// ratio, and the time from Return to the landed pixels beside a plain upload
// of the same pixels, tile by tile, into one texture. Each case runs in a
// process of its own, so that each peak is that case's; the cases alternate,
// and each figure is the median of the rounds with its range.
//
//   bench_bigpicture [side [rounds]]      (default 20000 and 3)

#include "benchfigures.h"
#include "benchhome.h"
#include "mcanvas.h"
#include "mimagetool.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QMimeData>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {
// VmRSS or VmHWM of this process, in bytes.
qint64 statusBytes(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong() << 10;
    return -1;
}

// Where the memory went, on the error output: the steps of one case.
void step(const char *what)
{
    std::fprintf(stderr, "  %-24s VmRSS %6lld MB, VmHWM %6lld MB\n", what, statusBytes("VmRSS:") >> 20,
                 statusBytes("VmHWM:") >> 20);
}

// Four flat quarters, each framed by a grey line: a picture a codec keeps small.
QImage quarters(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    const QColor colors[4] = {QColor(200, 30, 30), QColor(30, 160, 40), QColor(30, 60, 210), QColor(230, 200, 20)};
    const int half = side / 2;
    for (int i = 0; i < 4; ++i) {
        const QRect quarter((i % 2) * half, (i / 2) * half, side - half, side - half);
        painter.fillRect(quarter, QColor(128, 128, 128));
        painter.fillRect(quarter.adjusted(1, 1, -1, -1), colors[i]);
    }
    return image;
}

// The picture's pixels sent into one tile-sized texture piece by piece, as
// the driver takes them at the least.
double plainUploadMs(MCanvas *canvas, const QImage &picture)
{
    canvas->makeCurrent();
    QOpenGLFunctions *gl = canvas->context()->functions();
    const int tile = 512;
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tile, tile, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    QElapsedTimer timer;
    timer.start();
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, picture.bytesPerLine() / 4);
    for (int y = 0; y < picture.height(); y += tile)
        for (int x = 0; x < picture.width(); x += tile) {
            const int w = qMin(tile, picture.width() - x);
            const int h = qMin(tile, picture.height() - y);
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, picture.constScanLine(y) + 4 * x);
            gl->glFlush();
        }
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glFinish();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    gl->glDeleteTextures(1, &texture);
    return ms;
}

// One case in this process; prints "start", "pixels", "peak" and "ms" lines.
int runCase(const QString &kind, int side, const QString &file)
{
    std::unique_ptr<MMainWindow> window = MTestMainWindow::open(QSize(600, 400), QSize(1200, 800));
    if (!window)
        return 2;
    const qint64 start = statusBytes("VmHWM:");
    step("window shown");
    QProcess holder;
    double ms = 0;
    const qint64 pixels = qint64(side) * side * 4;
    if (kind == QLatin1String("upload")) {
        const QImage picture = quarters(side);
        step("picture made");
        ms = plainUploadMs(window->view()->canvas(), picture);
        step("uploaded");
    } else {
        MTestDialogScript script;
        const bool pasting = kind != QLatin1String("import");
        const QString command = pasting ? QStringLiteral("actionPaste") : QStringLiteral("actionImport_image_file");
        if (kind == QLatin1String("paste")) {
            // Another program holds the picture, encoded as such a program
            // offers it: only its decoded copy is this program's.
            holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), file});
            if (!holder.waitForReadyRead(120000) || !holder.readAll().contains("ready"))
                return 7;
            const bool offered = QTest::qWaitFor(
                [] {
                    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
                    return data && data->formats().contains(QStringLiteral("image/png"));
                },
                10000);
            if (!offered)
                return 8;
            step("picture on the clipboard");
        } else if (kind == QLatin1String("own")) {
            QGuiApplication::clipboard()->setImage(quarters(side));
            step("picture on the clipboard");
        } else {
            script.answerFile(file);
        }
        auto *placing = window->findChild<QAction *>(command);
        if (!placing || !QTest::qWaitFor([&] { return placing->isEnabled(); }))
            return 3;
        placing->trigger();
        auto *tool = window->tools()->tool<MImageTool>(MTool::ImageTool);
        if (!tool->isPlaced()) {
            for (const MWidgetUtility::DialogRequest &request : script.requests())
                std::fprintf(stderr, "asked: %s %s\n", qPrintable(request.text), qPrintable(request.informativeText));
            return 4;
        }
        step("placed");
        QTest::qWait(500);
        step("shown placed");
        if (!MTestMainWindow::focusView(window->view()))
            return 5;
        MCanvas *canvas = window->view()->canvas();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(window->view(), Qt::Key_Return);
        canvas->makeCurrent();
        canvas->context()->functions()->glFinish();
        ms = double(timer.nsecsElapsed()) / 1e6;
        step("applied");
        if (canvas->undoStack()->count() != 1)
            return 6;
    }
    std::printf("start %lld\npixels %lld\npeak %lld\nms %f\n", start, pixels, statusBytes("VmHWM:"), ms);
    std::fflush(stdout);
    window->view()->canvas()->undoStack()->setClean();
    window.reset();
    holder.kill();
    holder.waitForFinished();
    return 0;
}

// Another program's copy: the picture file's bytes offered as "image/png"
// until this process is killed.
int holdOnClipboard(const QString &file)
{
    QFile picture(file);
    if (!picture.open(QIODevice::ReadOnly))
        return 1;
    auto *data = new QMimeData();
    data->setData(QStringLiteral("image/png"), picture.readAll());
    QGuiApplication::clipboard()->setMimeData(data);
    std::printf("ready\n");
    std::fflush(stdout);
    return QGuiApplication::exec();
}

using Figures = std::map<QByteArray, double>;

Figures runChild(const QString &kind, int side, const QString &file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::fprintf(stderr, "%s:\n", qPrintable(kind));
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--case"), kind, QString::number(side), file});
    child.waitForFinished(-1);
    Figures figures;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            figures[parts[0]] = parts[1].toDouble();
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (exit %d)\n", qPrintable(kind), child.exitCode());
        figures.clear();
    }
    return figures;
}

QString spread(std::vector<double> values, int decimals)
{
    if (values.empty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(BenchFigures::median(values), 0, 'f', decimals)
        .arg(values.front(), 0, 'f', decimals)
        .arg(values.back(), 0, 'f', decimals);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        QGuiApplication application(argc, argv);
        return holdOnClipboard(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 5 && std::strcmp(argv[1], "--case") == 0) {
        MTestGLContext::prepareSharedContexts();
        QApplication application(argc, argv);
        return runCase(QString::fromLatin1(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QTemporaryDir home;
    if (!BenchHome::useFreshFolders(home))
        return 1;
    QCoreApplication application(argc, argv);
    const int side = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const QString file = home.filePath(QStringLiteral("picture.png"));
    {
        QImageWriter writer(file);
        writer.setQuality(80);
        if (!writer.write(quarters(side))) {
            std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
            return 1;
        }
    }
    const QStringList kinds = {QStringLiteral("upload"), QStringLiteral("paste"), QStringLiteral("own"),
                               QStringLiteral("import")};
    std::map<QString, std::map<QByteArray, std::vector<double>>> series;
    for (int round = 0; round < rounds; ++round)
        for (const QString &kind : kinds) {
            const Figures figures = runChild(kind, side, file);
            if (figures.empty())
                continue;
            const double pixels = figures.at("pixels");
            series[kind]["peak"].push_back(figures.at("peak") / pixels);
            series[kind]["above"].push_back((figures.at("peak") - figures.at("start")) / pixels);
            series[kind]["ms"].push_back(figures.at("ms"));
        }
    std::printf("a %d x %d picture (%lld MB of pixels), median (range) of %d rounds, load %s\n", side, side,
                (qint64(side) * side * 4) >> 20, rounds, qPrintable(BenchFigures::loadAverages()));
    std::printf("%-8s %-24s %-24s %s\n", "case", "peak / pixels", "(peak - start) / pixels", "ms to land");
    for (const QString &kind : kinds) {
        auto &figures = series[kind];
        std::printf("%-8s %-24s %-24s %s\n", qPrintable(kind), qPrintable(spread(figures["peak"], 2)),
                    qPrintable(spread(figures["above"], 2)), qPrintable(spread(figures["ms"], 0)));
    }
    return 0;
}
