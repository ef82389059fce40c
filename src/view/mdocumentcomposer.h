#pragma once

#include <QSize>

#include <functional>
#include <memory>

class MCanvas;
class MFrameTarget;
class MLayerCache;
class MPaintParams;
class MTransform;
class QOpenGLContext;
class QOpenGLVertexArrayObject;

// Composes the document into the view's frame: the stamps queued since the
// last frame, the layers (through the images of the layers under and over a
// stroke's where it can) and the copies of a tiling around them. Over whole
// pixels it composes into a single-sampled image the frame then takes.
class MDocumentComposer
{
public:
    struct Frame
    {
        // The view's context, size in its own coordinates, and device pixel ratio.
        QOpenGLContext *context = nullptr;
        QSize size;
        double ratio = 1.0;
        // The frame is drawn through the view's frame target.
        bool throughTarget = false;
        // The frame of a stroke's start or end, which makes no images of the
        // layers around the stroke.
        bool edgeFrame = false;
        bool timeLineMode = false;
        bool showPreviousFrame = false;
        bool firstLayerAsBackground = true;
    };

    // The document, transform, target and vertex array are the view's;
    // makeFrameCurrent binds its context and target again after the
    // document's draws, which bind their own.
    MDocumentComposer(MCanvas *document, MTransform *transform, MFrameTarget *target,
                      QOpenGLVertexArrayObject *vertexArray, std::function<void()> makeFrameCurrent);
    ~MDocumentComposer();

    void compose(const Frame &frame);
    // The zoomed view smooths the document's pixels.
    bool smoothing() const;
    // The images of the layers under and over a stroke's (null before the first frame).
    MLayerCache *layerCache() const { return m_layerCache.get(); }
    // Frees the images, with the view's context current.
    void release();

private:
    void paintTilingCopies(MPaintParams *params);

    MCanvas *m_document;
    MTransform *m_transform;
    MFrameTarget *m_target;
    QOpenGLVertexArrayObject *m_vertexArray;
    std::function<void()> m_makeFrameCurrent;
    std::unique_ptr<MLayerCache> m_layerCache;
};
