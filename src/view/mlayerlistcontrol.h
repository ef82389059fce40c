#pragma once

#include "mcontrol.h"

#include <QPointer>

#include <memory>

struct MDocumentParts;
class MLayerStack;
class MStripImage;
class MThumbnailCache;
class MTransform;
class MViewPort;
class QOpenGLVertexArrayObject;

// The strip of layer thumbnails along one edge of the canvas view, the
// top-most layer first. The current layer carries icons that toggle its
// visibility and lock and open its properties; a click selects a layer, and
// a drag or the wheel over the strip scrolls it.
class MLayerListControl : public MControl
{
    Q_OBJECT
public:
    enum Icon { VisibilityIcon, LockIcon, EditIcon };

    explicit MLayerListControl(MViewPort *view);
    ~MLayerListControl() override;

    // The thumbnails' images, for the tests.
    MThumbnailCache *thumbnails() const { return m_thumbnails.get(); }
    // The strip's image of them, for the tests.
    MStripImage *stripImage() const { return m_strip.get(); }

    int offset() const { return m_offset; }
    int position() const { return m_position; }
    int maximumOffset() const;
    // Where layer i sits along the strip, before the offset.
    int place(int row) const;
    QRectF squareRect(int row) const;
    QRectF iconRect(const QRectF &square, int icon) const;
    QRectF badgeRect(const QRectF &square) const;
    QRectF nameRect(const QRectF &square) const;
    QRectF opacityBarRect(const QRectF &square, double opacity) const;
    bool isOnScreen(const QRectF &square) const;
    // The background colour and opacity of layer i's thumbnail.
    QColor squareColor(int row, double *opacity) const;
    // The top-most layer under a view point, or -1.
    int layerAt(const QPointF &viewPosition) const;
    // Draws every picture the strip may show (its icons and badge), so that
    // they are read and held before the first frame needs them.
    static void drawPictures(QPainter *painter, const QRectF &area);

public slots:
    void setPosition(int value);
    void ensureVisible(int row);

    QRectF rect() override;
    void paintGL() override;
    void releaseGL() override;
    void paint(QPainter *painter) override;
    bool updateCursor(const QPointF &viewPosition) override;
    bool wheelEvent(QWheelEvent *e) override;
    bool mousePressEvent(MEvent *e) override;
    bool mouseMoveEvent(MEvent *e) override;
    bool mouseReleaseEvent(MEvent *e) override;
    bool mouseDoubleClickEvent(MEvent *e) override;

signals:
    void layerSelected(int row);
    void editShaderParams();
    void editLayer(int row);

private:
    // The view's document, null once the view is going.
    const MDocumentParts *parts() const;
    MLayerStack *layers() const;
    int size() const;
    void clampOffset();
    // The rows whose thumbnails may be in sight, first to last: a drag over
    // a document of many layers looks at those only.
    void visibleRows(int &first, int &last) const;
    double along(const QPointF &point) const;

    // The view, none once it is going.
    MViewPort *view() const { return m_viewObject ? m_view : nullptr; }

    MViewPort *m_view;
    QPointer<QObject> m_viewObject;
    int m_offset = 0;
    int m_position = 0;
    bool m_dragging = false;
    QPointF m_lastPosition;
    MTransform *m_fit;
    QOpenGLVertexArrayObject *m_vao;
    std::unique_ptr<MThumbnailCache> m_thumbnails;
    std::unique_ptr<MStripImage> m_strip;

    static constexpr double margin = 3.0;
    static constexpr double iconSize = 16.0;
    static constexpr double opacityBarHeight = 3.0;
};
