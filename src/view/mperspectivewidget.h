#pragma once

#include <QPointer>
#include <QWidget>

class MConnector;
class MPerspectiveTool;

namespace Ui {
class MPerspectiveWidget;
}

// The options of the perspective guide, popped up from its option bar: the
// vanishing points in use and their distances, the lines shown and the
// alignment of other tools' lines. Every edit goes to the guide it is given
// at once.
class MPerspectiveWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MPerspectiveWidget(MPerspectiveTool *tool, QWidget *parent = nullptr);
    ~MPerspectiveWidget() override;

public slots:
    void objectToWidgets();
    void widgetsToObject();

private:
    void connectEditors();

    Ui::MPerspectiveWidget *ui;
    MConnector *m_editors;
    QPointer<MPerspectiveTool> m_tool;
};
