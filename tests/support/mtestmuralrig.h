#pragma once

#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <atomic>
#include <memory>

class MCanvas;
class MMainWindow;
class MTestFolder;
class QAction;

// What end-to-end tests of a document loading in the real window share: a
// window shown before each test, and a document of many tiles (the mural)
// that it opens as a painter does while the test holds its load after the
// first tiles. The test class derives from it.
class MTestMuralRig : public QObject
{
    Q_OBJECT
public:
    MTestMuralRig();
    ~MTestMuralRig() override;

    static void initMain();

protected:
    // Three layers over 6 x 4 cells of 500 around the origin, each tile one
    // colour of its own, half transparent, on an opaque paper.
    static const QRectF painted;
    static constexpr int layerCount = 3;
    static const QRgb paper;

    // The colour (premultiplied) of the layer's tiles in a grid cell.
    static QRgb cellColour(int row, const QPoint &cell);
    // The grid cell (in steps of 500) of a canvas point.
    static QPoint cellOf(const QPointF &point);
    // "r,g,b", for comparisons that show what differs.
    static QString text(QRgb pixel);

    MCanvas *canvas() const;
    QAction *command(const char *name) const;

    // The window's loads are held after the first tiles until released(); a
    // test that never releases them fails, rather than hangs, after 30 s.
    void holdLoads();
    void release();

    // Opens the file as a painter does, with the keyboard and the file
    // chooser; true when its tiles are coming in.
    bool openWithKeys(const QString &path);
    // The mural saved as mural.kxd and opened with its load held; its path,
    // or an empty one when it is not loading.
    QString openHeldMural();
    // The mural painted in the window's document and saved at the path, the
    // document left new again.
    void saveFixture(const QString &path);

    std::unique_ptr<MMainWindow> window;
    std::unique_ptr<MTestFolder> folder;
    // The loads of the window read no tile at or past this place in their
    // order, and the furthest place read so far.
    std::shared_ptr<std::atomic<int>> readable;
    std::shared_ptr<std::atomic<int>> furthestRead;

private slots:
    void initTestCase();
    void init();
    void cleanup();
};
