#pragma once

#include <QElapsedTimer>
#include <QRegion>
#include <QTransform>

#include <functional>

class MFrameTarget;
class QPainter;

// The view's overlay steps (a step of marching ants): frames that draw again
// only what lies over the document, within small areas, over the picture of
// the document that the frames before kept in the frame target.
class MOverlaySteps
{
public:
    explicit MOverlaySteps(MFrameTarget *target);

    // A step asks to draw the area (view coordinates) again.
    void ask(const QRegion &area);
    // What the steps asked since the last frame, within the bounds; forgotten.
    QRegion take(const QRect &bounds);
    // After a frame that drew the area (device pixels, as the target takes
    // it), at that transform: while steps come, the picture under the
    // overlay is kept for them, a partial frame renewing the area it drew;
    // otherwise it is let go.
    void frameDrawn(bool sampled, bool partial, const QRect &drawn, const QTransform &matrix);
    // Whether a step can draw over the kept picture at that transform.
    bool canStep(const QTransform &matrix) const;
    // Draws a step over the kept picture: drawOverlay draws with the clip of
    // each part of the area; the parts are then copied into the frame buffer
    // given. The view is that high, at that device pixel ratio.
    void paint(const QRegion &area, int viewHeight, double ratio,
               const std::function<void(QPainter *)> &drawOverlay, unsigned int into);
    int count() const { return m_count; }

private:
    MFrameTarget *m_target;
    QRegion m_area;
    // Since the last step asked.
    QElapsedTimer m_asked;
    // The target keeps the last frame's picture under the overlay, drawn
    // with that transform.
    bool m_pictureKept = false;
    QTransform m_keptMatrix;
    int m_count = 0;
};
