#pragma once

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>

#include <memory>

class MPaintParams;
class QOpenGLFramebufferObject;

// What lies under the layer being worked on (the view's background, the
// paper and the layers below) and the layers over it are each composited
// once into an image of the view, so that a frame draws two images and a few
// layers instead of every layer, and a step costs the same whatever the
// number of layers. The layer worked on is the stroke's while a stroke is
// under way, the current one otherwise. The images stop a layer short of it
// on each side, the layers next to it drawn on their own:
// moving it a row, or choosing a layer nearby, leaves both images as they
// are. An image serves as long as the layers it shows are the same, in the
// same order, at the bottom (the lower image) or anywhere over the layer
// worked on (the upper one); it is made again when any of them differs (a
// layer's pixels, visibility, opacity, effect or order, the paper, the view)
// or when too many layers are drawn on their own beside it; layers that come
// to lie over an image are drawn onto it instead. A layer drawn by an effect
// is never in an image.
// Needs the view's context current.
class MLayerCache
{
public:
    MLayerCache();
    ~MLayerCache();

    // Draws the document for a view frame through the images into the frame
    // buffer bound now; false, with nothing drawn, when no image applies
    // (a time line, tiled copies) and the caller draws it all. With build
    // false, missing or outdated images are not made nor given layers: the
    // group is drawn layer by layer this time. Between strokes an image is
    // made only for what the frame before showed too: a pan or a zoom, which
    // changes every frame, would make one per frame for nothing. An image
    // whose group only gained layers over it is given them at once.
    bool draw(MPaintParams *params, const QColor &background, bool build);
    // Forgets both images (their GL objects go under the current context)
    // and the frames seen: the next frame between strokes draws every layer.
    void release();

    // Images made since construction, for the tests: below, above; and
    // images given the layers their group gained over them.
    int belowBuilds() const { return m_below.builds; }
    int aboveBuilds() const { return m_above.builds; }
    int extensions() const { return m_below.extensions + m_above.extensions; }
    // Frames drawn through an image since construction, for the tests.
    int imageFrames() const { return m_imageFrames; }

private:
    struct Layer
    {
        const void *layer = nullptr;
        quint64 revision = 0;
        bool visible = false;
        double opacity = 0.0;
        QString program;
        int tiles = 0;
        bool operator==(const Layer &other) const;
    };
    // Everything an image shows depends on.
    struct Key
    {
        QTransform matrix;
        QSize size;
        QRectF viewport;
        QRectF painted;
        bool smooth = false;
        bool matchLevel = false;
        QColor background;
        int paperType = -1;
        QColor paperColor;
        quint64 paperRevision = 0;
        bool showEmptyPaper = false;
        // A layer that has an effect, even unused, is clipped to the selection.
        bool clipToSelection = false;
        quint64 selectionRevision = 0;
        QVector<Layer> layers;
        bool operator==(const Key &other) const;
        bool operator!=(const Key &other) const { return !(*this == other); }
        bool sameButLayers(const Key &other) const;
    };
    struct Image
    {
        std::unique_ptr<QOpenGLFramebufferObject> target;
        Key key;
        // The image this side wanted in the last frame, made or not.
        Key seen;
        bool valid = false;
        int builds = 0;
        int extensions = 0;
    };
    // The document's layers as a frame finds them.
    struct Rows
    {
        QVector<Layer> layers;
        // Drawn plainly: may go into an image.
        QVector<bool> plain;
        bool plainRange(int first, int last) const;
    };

    // The view's part of a key, with the paper and background for the lower image.
    static void viewKey(MPaintParams *params, const QColor &background, bool paper, Key &key);
    static Rows rows(MPaintParams *params);
    // The image's layers as rows first.. of the document, or -1.
    static int placeOf(const Image &image, const Key &view, const Rows &rows);
    // The image made of rows first to last; false with no image.
    static bool makeImage(Image &image, MPaintParams *params, const Key &key, bool below, int first, int last,
                      const QColor &background);
    // Rows first to last drawn onto the image, their keys added to its own.
    static void extend(Image &image, MPaintParams *params, const Rows &rows, int first, int last);

    Image m_below;
    Image m_above;
    int m_imageFrames = 0;
};
