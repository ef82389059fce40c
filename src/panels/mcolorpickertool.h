#pragma once

#include "dcolorpicker.h"

class MColorList;

// The program's screen picker: what it picks becomes the current colour of
// the colour list it was handed.
class MColorPickerTool : public DColorPicker
{
    Q_OBJECT
public:
    explicit MColorPickerTool(QWidget *parent = nullptr);

    // The window arming the picker hands its colours; a pick before sets none.
    void setColors(MColorList *colors);

private:
    QMetaObject::Connection m_toColors;
};
