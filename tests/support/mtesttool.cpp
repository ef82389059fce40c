/*
 * Small helpers for tool tests: they build left-button samples, compare and print points, render a
 * tool's overlay, and give a bare window the bar and actions that the registry finds by object
 * name.
 */
#include "mtesttool.h"

#include "mtool.h"
#include "mtools.h"

#include <QAction>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>

#include <cmath>

namespace MTestTool {

MEvent leftSample(int type, const QPointF &position)
{
    MEvent e;
    e.type = type;
    e.button = Qt::LeftButton;
    e.viewPosition = position;
    // The same position goes in as the sample's position inputs, so view and canvas positions
    // agree.
    e.inputs[MEnum::biPositionX] = position.x();
    e.inputs[MEnum::biPositionY] = position.y();
    return e;
}

bool near(const QPointF &a, const QPointF &b, double tolerance)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

QString text(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 4).arg(p.y(), 0, 'f', 4);
}

QImage overlay(MTool *tool, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    tool->paint(&painter);
    return image;
}

void initRegistry(MTools *tools, QMainWindow *window, const QString &toolKey)
{
    auto *bar = new QToolBar(window);
    // The key's first letter is lowered: "SelectionTool" gives "selectionToolBar".
    bar->setObjectName(toolKey.left(1).toLower() + toolKey.mid(1) + QStringLiteral("Bar"));
    window->addToolBar(bar);
    for (const QString &key : {toolKey, QStringLiteral("BrushTool")}) {
        auto *action = new QAction(window);
        action->setObjectName(QStringLiteral("action") + key);
        window->addAction(action);
    }
    // The bar and the actions must exist before init, which builds the tools on the window.
    tools->init(window);
}

} // namespace MTestTool
