#pragma once

#include <QPointer>
#include <QWidget>

class MConnector;
class MImageTool;

namespace Ui {
class MImageBackgroundWidget;
}

// The image tool's keying options: transparent background, key colour, or
// the picture's top-left pixel as the key, of the image tool it is given.
class MImageBackgroundWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MImageBackgroundWidget(MImageTool *tool, QWidget *parent = nullptr);
    ~MImageBackgroundWidget() override;

public slots:
    void objectToWidgets();
    void widgetsToObject();

private:
    MImageTool *tool() const;
    void connectEditors();

    Ui::MImageBackgroundWidget *ui;
    MConnector *m_editors;
    QPointer<MImageTool> m_tool;
};
