#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QVector>

#include <functional>
#include <memory>

class MPaintParams;
class MTextureLayer;
class QOpenGLFramebufferObject;

// The thumbnails of the layer strip kept as one image of the view, so that a
// frame draws the strip at once and a step redraws only the thumbnails it
// changed (the layer's pixels, its colour, its place along the strip), not
// every thumbnail in sight. Thumbnails never overlap: one is cleared and
// drawn again without touching the others. Needs the view's context current.
class MStripImage
{
public:
    // What one thumbnail shows, and where.
    struct Square
    {
        // The device pixels it may touch, top-down.
        QRect pixels;
        QColor color;
        double opacity = 1.0;
        // Null once the layer is gone: another layer may come at its address.
        QPointer<MTextureLayer> layer;
        quint64 revision = 0;
        int tiles = 0;
        // Drawn otherwise than through its thumbnail's image: drawn again in
        // the next frame, when the image is made for it.
        bool unsettled = false;
        bool operator==(const Square &other) const;
    };

    MStripImage();
    ~MStripImage();

    // Draws the squares through the image over the frame buffer bound now,
    // params being the view's: drawSquare(i) draws square i as it always was,
    // into the frame buffer bound then, true when through its thumbnail's
    // image, and is called for the squares the image does not hold yet. When the view's size or the page the
    // thumbnails show changes, every square is drawn again. False, with nothing drawn, when there is no image (the caller
    // then draws every square itself).
    bool draw(MPaintParams *params, const QSize &deviceSize, const QRectF &page, const QVector<Square> &squares,
              const std::function<bool(int)> &drawSquare);
    // Forgets the image (its GL objects go under the current context).
    void release();

    // Squares drawn into the image since construction, for the tests.
    int squaresDrawn() const { return m_squaresDrawn; }

private:
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
    QVector<Square> m_squares;
    QRectF m_page;
    int m_squaresDrawn = 0;
};
