#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>

#include <functional>

class MTransform;
class QAbstractAnimation;
class QWidget;

// Moves the view's transform as the painter asks: zooms about the view's
// centre, animated zooms to fit the document or to a scale, and the steps
// of the wheel and of the arrow keys. The animations drive the view's own
// "scale" property, so that the view tells of each step.
class MViewNavigator : public QObject
{
    Q_OBJECT
public:
    static constexpr int animationDuration = 500; // ms of the zoom animations

    // The painted rectangle is the document's, read when needed; held tells
    // whether the pen (or a button) is down on the view.
    MViewNavigator(MTransform *transform, QWidget *view, std::function<QRectF()> paintedRect,
                   std::function<bool()> held);

    // Each false when the transform already has the value.
    // The document's middle is put in the view's and the scale taken about it.
    // A step of a fit of the view's own that comes while the pen is held stops
    // that fit instead: it waits for the release.
    // A scale the transform already has still puts the document's middle in
    // the view's when the view moved or was resized meanwhile.
    bool setScale(double scale);
    bool setRotation(double rotation);
    bool setTranslation(const QPointF &translation);

    // Zooms to the scale, or with fit to the scale that fits the document in
    // the view with a margin.
    void animate(bool fit, double scale);
    // The fit the view makes on its own (shown, settling, resized): while the
    // pen is held the page stays where the pen sees it, and the fit waits.
    void settle();
    // Makes the fit that waited, once nothing is held; false when none waits.
    bool settleWaiting();
    void adjustToWidth();
    void adjustToHeight();
    // Mirrors the page about the view's middle, across it (horizontal) or
    // down it (vertical): what was in the middle stays there.
    void flip(Qt::Orientation orientation);
    // A zoom is under way.
    bool animating() const;

    // A wheel step: ten degrees about the document's middle; a fifth in or
    // out about the pointer (about the centre while the document fits in
    // the view), in place of a fit of the view's own; thirty pixels across
    // or down.
    void wheelRotate(int delta);
    void wheelZoom(int delta, const QPointF &viewPosition);
    void wheelTranslateHorizontal(int delta);
    void wheelTranslateVertical(int delta);
    // The arrow and page keys move the view; false for any other key.
    bool keyStep(int key, bool control);

signals:
    // The zoom under way ended.
    void settled();

private:
    QPointF viewCentre() const;
    // The document's middle is in the view's, unturned and unmirrored.
    bool centred() const;
    // Zooms so that the canvas side fills the view side, less the margins.
    void zoomToSide(double viewSide, double canvasSide);

    MTransform *m_transform;
    QWidget *m_view;
    std::function<QRectF()> m_paintedRect;
    std::function<bool()> m_held;
    // The zoom under way is settle()'s.
    bool m_settling = false;
    bool m_settleWaits = false;
    // Null once the zoom under way ended or was destroyed with the view.
    QPointer<QAbstractAnimation> m_animation;
};
