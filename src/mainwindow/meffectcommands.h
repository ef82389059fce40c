#pragma once

#include <QObject>
#include <QStringList>

class DShader;
class MBrushCommands;
class MBrushWidget;
class MLayerCommands;
class MShader;
class MShaderList;
class MSnippetList;
class MTextureLayer;
class MWidget;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;

// Effects and brush engines: putting an effect on the current layer, showing,
// removing and rasterizing it, and the library of effects and engines with
// its source editor.
class MEffectCommands : public QObject
{
    Q_OBJECT
public:
    // What of the window's form the commands act on, under the form's names.
    struct Form
    {
        QMenu *menuEffects = nullptr;
        QAction *actionEdit_layer_effect_settings = nullptr;
        QAction *actionPreviewShader = nullptr;
        QAction *actionShowHideShaderPreview = nullptr;
        QAction *actionRemoveShaderPreview = nullptr;
        QAction *actionRemoveShader = nullptr;
        QAction *actionRasterizeShader = nullptr;
        QAction *actionRename_effect = nullptr;
        QAction *actionImport_effect = nullptr;
        QAction *actionNewShader = nullptr;
        QAction *actionDuplicateShader = nullptr;
        QAction *actionEditShader = nullptr;
        QAction *actionSet_effect_thumbnail = nullptr;
        QAction *actionNew_brush_engine = nullptr;
        QAction *actionEdit_brush_engine = nullptr;
        QAction *actionDuplicate_brush_engine = nullptr;
        QAction *actionRename_brush_engine = nullptr;
        QAction *actionSet_brush_engine = nullptr;
        QAction *actionReset_brush_engine = nullptr;
        QAction *actionDelete_brush_engine = nullptr;
        QDockWidget *thumbnailDockWidget = nullptr;
    };

    MEffectCommands(QMainWindow *window, const Form &form, MWidget *view, MBrushWidget *brushWidget,
                    MLayerCommands &layers, MBrushCommands &brushes, MShaderList *effects, MSnippetList *snippets);
    ~MEffectCommands() override;

    // The effect source editor, once an edit opened it.
    DShader *shaderEditor() const { return m_shaderEditor; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Effects and brush engines. False when the painter kept the effect on
    // the layers that use it.
    bool checkEffectNotInUse(MShader *shader);
    // Whether the layer's effect may go into its pixels; told when not.
    bool canApplyEffect(const MTextureLayer *layer) const;
    // Opens the effect source editor; false when the painter cancelled.
    bool editShader(MShader *shader, bool readOnly);
    void newShader(int type);
    void renameShader(MShader *shader);
    void openShaderParams(MShader *shader);
    void duplicateShader(MShader *shader);
    // The effect chosen in the effect list; null when there is none, told in
    // words naming the command when one is given.
    MShader *currentEffect(const QAction *command = nullptr) const;
    // The command's text and key, as the painter knows it.
    static QString commandName(const QAction *command);
    // The engine chosen in a chooser titled with the command; null when none.
    MShader *chooseBrushEngine(const QAction *command);
    // The current brush takes the engine (null: none), saved and shown again.
    void setBrushEngine(MShader *engine);
    void validateShaderActions();
    void setShaderPreviewText();
    // Tells the painter that an effect is switched off in the view for taking too long.
    void tellEffectSwitchedOff(const QString &id);
    void editLayerShaderParams();
    void setShaderParams();
    void onShaderModified(MShader *shader, bool saved);
    void editLayerEffectSettings();
    void previewShader();
    void showHideShaderPreview();
    void removeShaderPreview();
    void rasterizeShader();
    void renameEffect();
    void importEffect();
    void newEffect();
    void duplicateEffect();
    void editEffect();
    void removeEffect();
    void setEffectThumbnail();
    void newBrushEngine();
    void editBrushEngine();
    void duplicateBrushEngine();
    void renameBrushEngine();
    void assignBrushEngine();
    void resetBrushEngine();
    void deleteBrushEngine();

    QMainWindow *m_window;
    MShaderList *m_effects;
    MSnippetList *m_snippets;
    const Form ui;
    MWidget *m_view;
    MBrushWidget *m_brushWidget;
    MLayerCommands &m_layers;
    MBrushCommands &m_brushes;
    DShader *m_shaderEditor = nullptr;
    // A new effect or engine in the editor, joining the library once saved.
    MShader *m_pendingShader = nullptr;
    // Effects switched off in the view since the painter was last told.
    QStringList m_switchedOff;
};
