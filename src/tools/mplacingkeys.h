#pragma once

#include <QObject>

class MPlacingTool;
class QWidget;

// Gives a placing tool the keys that place or drop its item (see
// MPlacingTool::takesKey) while the keyboard is in one of the tool's own
// fields, before a window shortcut of the same keys can take them: the
// keyboard goes back to the canvas and the tool gets the key as the canvas
// would hand it over.
class MPlacingKeys : public QObject
{
    Q_OBJECT
public:
    // Watches the widget and every widget in it that takes the keyboard.
    static void watch(QWidget *widget, MPlacingTool *tool);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MPlacingKeys(MPlacingTool *tool, QObject *parent);

    MPlacingTool *m_tool;
};
