#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPainterPath>
#include <QSize>
#include <QTimer>

#include <memory>

class MClipboardReader;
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
    // Another program's offer is asked for without waiting on it; its
    // answer, or none in time, sets whether an image is there to paste.
    void clipboardChanged();
    void checkOffer();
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
    std::unique_ptr<MClipboardReader> m_offer;
    QTimer m_offerTimer;
    QElapsedTimer m_offerClock;
    bool m_offersImage = false;
    // Whether the clipboard's offer is another program's, read here.
    bool m_offerReadHere = false;
};
