/*
 * Forwards each picked colour to the colour list handed in last; the old link is cut first, and
 * null leaves none.
 */
#include "mcolorpickertool.h"

#include "mcolorlist.h"

MColorPickerTool::MColorPickerTool(QWidget *parent) : DColorPicker(parent)
{
}

void MColorPickerTool::setColors(MColorList *colors)
{
    disconnect(m_toColors);
    if (colors)
        m_toColors = connect(this, &DColorPicker::colorChanged, colors,
                             qOverload<const QColor &, Qt::KeyboardModifiers>(&MColorList::setColor));
}
