#pragma once

#include <QObject>
#include <QPainterPath>
#include <QSize>

#include <memory>

class MClipboardOffer;
class MSelectionTool;
class MWidget;
class QAction;
class QImage;
class QMainWindow;
class QMenu;

// Undo and redo, the clipboard and the selection: the edit and selection
// menus, and the clipboard commands kept usable only when they can act.
class MEditCommands : public QObject
{
    Q_OBJECT
public:
    // What of the window's form the commands act on, under the form's names.
    struct Form
    {
        QAction *actionUndo = nullptr;
        QAction *actionRedo = nullptr;
        QAction *actionCopy = nullptr;
        QAction *actionCut = nullptr;
        QAction *actionPaste = nullptr;
        QAction *actionPasteInNewLayer = nullptr;
        QAction *actionSelectAll = nullptr;
        QAction *actionResetSelection = nullptr;
        QAction *actionInvertSelection = nullptr;
        QAction *actionNextSelection = nullptr;
        QAction *actionPreviousSelection = nullptr;
        QAction *actionFillSelection = nullptr;
        QAction *actionStrokeSelection = nullptr;
        QAction *actionSelect_layer_bounding_rect = nullptr;
        QMenu *menuEdit = nullptr;
    };

    MEditCommands(QMainWindow *window, const Form &form, MWidget *view);
    ~MEditCommands() override;

private:
    MSelectionTool *selectionTool() const;
    void validateClipboardActions();
    void undo();
    void redo();
    void copy();
    void cut();
    void paste();
    void pasteInNewLayer();
    void selectAll();
    void resetSelection();
    void invertSelection();
    void nextSelection();
    void previousSelection();
    void fillSelection();
    void strokeSelection();
    void selectLayerBoundingRect();

    // Keeps what the last Copy or Cut of a selection put on the clipboard,
    // and where it was taken from.
    void remember(const QImage &image, const QPainterPath &selection);

    const Form ui;
    MWidget *m_view;
    QSize m_takenSize;
    uint m_takenKey = 0;
    QPainterPath m_takenFrom;
    // Whether an image is there to paste, asked without waiting on the
    // program that offers it.
    MClipboardOffer *m_offer;
};
