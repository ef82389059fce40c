/*
 * A push button whose icon is a swatch of its colour. A click opens the colour picker, and
 * colorChanged is emitted only when a colour is chosen there. setColor redraws the swatch without
 * emitting.
 */
#include "mcolorbutton.h"

#include "mwidgetutility.h"

#include <QPainter>
#include <QPixmap>

MColorButton::MColorButton(QWidget *parent) : QPushButton(parent)
{
    setIconSize(QSize(m_iconWidth, m_iconHeight));
    drawIcon();
    connect(this, &QPushButton::clicked, this, &MColorButton::changeColor);
}

void MColorButton::setColor(const QColor &color)
{
    m_color = color;
    drawIcon();
}

void MColorButton::changeColor()
{
    QColor color = m_color;
    if (!MWidgetUtility::pickColor(color, tr("Color")))
        return;
    m_color = color;
    drawIcon();
    emit colorChanged(color);
}

void MColorButton::drawIcon()
{
    QPixmap pixmap(m_iconWidth, m_iconHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QColor opaque = m_color;
    // The swatch is drawn opaque so that a translucent colour still shows its hue; m_color keeps
    // the alpha.
    opaque.setAlpha(255);
    painter.setBrush(opaque);
    painter.setPen(QPen(Qt::darkGray));
    // One pixel less, so that the outline stays inside the pixmap.
    painter.drawRect(0, 0, m_iconWidth - 1, m_iconHeight - 1);
    painter.end();
    setIcon(QIcon(pixmap));
}
