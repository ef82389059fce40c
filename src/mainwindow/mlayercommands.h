#pragma once

#include <QObject>

class MLayerEdits;
class MLayerStack;
class QAction;
class QMainWindow;

// The layers menu: adding, removing, merging, moving, showing and locking
// the document's layers, and the layer editors the view asks for.
class MLayerCommands : public QObject
{
    Q_OBJECT
public:
    // What of the window's form the commands act on, under the form's names.
    struct Form
    {
        QAction *actionNewLayer = nullptr;
        QAction *actionPrependLayer = nullptr;
        QAction *actionDuplicateLayer = nullptr;
        QAction *actionEditLayer = nullptr;
        QAction *actionRemoveLayer = nullptr;
        QAction *actionShowLayer = nullptr;
        QAction *actionLockLayer = nullptr;
        QAction *actionMergeLayerWithLower = nullptr;
        QAction *actionMergeLayerWithUpper = nullptr;
        QAction *actionMoveLayerUp = nullptr;
        QAction *actionMoveLayerDown = nullptr;
        QAction *actionHideLayersExcept = nullptr;
        QAction *actionShowAllLayers = nullptr;
        QAction *actionHideAllLayers = nullptr;
        QAction *actionLockAllLayers = nullptr;
        QAction *actionUnlockAllLayers = nullptr;
        QAction *actionNextLayer = nullptr;
        QAction *actionPreviousLayer = nullptr;
        QAction *actionRemoveEmptyLayers = nullptr;
    };

    MLayerCommands(QMainWindow *window, const Form &form, MLayerStack *layers, MLayerEdits *edits);

    // True with a current layer; otherwise tells the painter to select one.
    bool checkCurrentLayer();

private:
    void newLayer();
    void prependLayer();
    void duplicateLayer();
    void editLayer();
    void removeLayer();
    void showLayer();
    void lockLayer();
    void mergeLayerWithLower();
    void mergeLayerWithUpper();
    void moveLayerUp();
    void moveLayerDown();
    void hideLayersExcept();
    void showAllLayers();
    void hideAllLayers();
    void lockAllLayers();
    void unlockAllLayers();
    void nextLayer();
    void previousLayer();
    void removeEmptyLayers();

    MLayerStack *m_layers;
    MLayerEdits *m_edits;
    const Form ui;
};
