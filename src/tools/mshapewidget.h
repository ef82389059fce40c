#pragma once

#include <QPointer>
#include <QWidget>

class MProxyModel;
class MShapeList;
class Ui_MShapeWidget;

// The "Shape" panel: the shape library, filtered and sorted, with the sort
// dialog for its order.
class MShapeWidget : public QWidget
{
    Q_OBJECT
public:
    // Empty until it is given a library.
    explicit MShapeWidget(MShapeList *shapes = nullptr, QWidget *parent = nullptr);
    ~MShapeWidget() override;

    MShapeList *shapes() const;
    // Null while the widget has no library.
    MProxyModel *proxyModel() const { return m_proxy; }

public slots:
    void setShapes(MShapeList *shapes);
    void on_sortBtn_clicked();

private:
    Ui_MShapeWidget *ui;
    QPointer<MShapeList> m_shapes;
    MProxyModel *m_proxy = nullptr;
};
