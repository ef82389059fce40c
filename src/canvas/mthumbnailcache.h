#pragma once

#include <QPointer>
#include <QSize>
#include <QTransform>

#include <memory>
#include <unordered_map>

class MPaintParams;
class MTextureLayer;
class MTransform;
class QOpenGLFramebufferObject;

// Each layer's thumbnail kept as an image of its own, so that a frame of the
// view draws one image per thumbnail instead of every tile of each layer
// shown: a step on one layer makes that layer's thumbnail again, and no
// other. An image is made once a thumbnail shows in two frames in a row what
// it showed (a layer being painted or loaded changes in every frame, and is
// drawn as before); it is made again when its layer's pixels or its size or
// scale change. Needs the view's context current.
class MThumbnailCache
{
public:
    // Images kept at most (more while more thumbnails show at once), the
    // least recently shown dropped first.
    static constexpr int kept = 64;

    MThumbnailCache();
    ~MThumbnailCache();

    // Draws params' layer, fitted to the device pixels by fit (the view's
    // transform for the thumbnail, whose pixel centres fall on the view's),
    // through its image into the frame buffer bound now; false, with nothing
    // drawn, when the caller is to draw it itself this time.
    bool draw(MPaintParams *params, MTransform *fit, const QRect &pixels, int viewHeight);
    // After the frame's thumbnails: drops the images of layers gone, and
    // what is past the limit.
    void endFrame();
    // Forgets every image (their GL objects go under the current context).
    void release();

    // Images made since construction, and those kept now, for the tests.
    int builds() const { return m_builds; }
    int images() const { return int(m_images.size()); }

private:
    struct Key
    {
        quint64 revision = 0;
        int tiles = -1;
        QSize size;
        // The page to the image's pixels.
        QTransform matrix;
        double levelScale = 0.0;
        bool operator==(const Key &other) const;
    };
    struct Image
    {
        // Null once the layer is gone: another layer may come at its address.
        QPointer<MTextureLayer> layer;
        std::unique_ptr<QOpenGLFramebufferObject> target;
        Key key;
        Key seen;
        bool valid = false;
        quint64 frame = 0;
    };

    bool build(Image &image, MPaintParams *params, MTransform *fit, const QRect &pixels);

    std::unordered_map<const void *, Image> m_images;
    quint64 m_frame = 1;
    int m_builds = 0;
};
