#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class MBrush;
class MBrushList;
class MBrushSettingsWidget;
class MBrushWidget;
class MColorPaletteWidget;
class MColorPickerTool;
class MColorWidget;
class MLayerCommands;
class MWidget;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QString;

// The brush library and the current brush: new, copied, renamed, deleted
// and imported brushes, their settings, radius and eraser, the shortcuts that
// choose them, and the colours they paint with.
class MBrushCommands : public QObject
{
    Q_OBJECT
public:
    // What of the window's form the commands act on, under the form's names.
    struct Form
    {
        QAction *actionSortBrushes = nullptr;
        QAction *actionNew_brush = nullptr;
        QAction *actionDuplicate_brush = nullptr;
        QAction *actionRename_brush = nullptr;
        QAction *actionDelete_brush = nullptr;
        QAction *actionEdit_brush_quick_settings = nullptr;
        QAction *actionImport_brush_file = nullptr;
        QAction *actionSave_selection_as_textured_brush = nullptr;
        QAction *actionCopy_brush_to_system_directory = nullptr;
        QAction *actionRemove_brush_from_system_directory = nullptr;
        QAction *actionIncrease_brush_radius = nullptr;
        QAction *actionDecrease_brush_radius = nullptr;
        QAction *actionEdit_brush_settings = nullptr;
        QAction *actionResetBrushSettings = nullptr;
        QAction *actionLoad_brush_texture = nullptr;
        QAction *actionRestore_brush = nullptr;
        QAction *actionClearColorHisto = nullptr;
        QAction *actionColorPickerTool = nullptr;
        QAction *actionColor_converter = nullptr;
        QAction *actionTexture_generator = nullptr;
        QAction *actionEraserMode = nullptr;
        QAction *actionLockBrushControlPoints = nullptr;
        QMenu *menuBrush = nullptr;
        QMenu *menuSelectBrush = nullptr;
        QAction *actionReset_brush_engine = nullptr;
        QDockWidget *brushDockWidget = nullptr;
    };

    struct Panels
    {
        MBrushWidget *brushes = nullptr;
        MBrushSettingsWidget *brushSettings = nullptr;
        MColorWidget *colors = nullptr;
        MColorPaletteWidget *colorPalette = nullptr;
    };

    // The library is the window's brush library, which outlives the commands.
    MBrushCommands(QMainWindow *window, const Form &form, MWidget *view, MLayerCommands &layers,
                   const Panels &panels, MBrushList *library);
    ~MBrushCommands() override;

    MBrushList *library() const { return m_library; }
    // The screen picker, made when first armed; null before.
    MColorPickerTool *colorPicker() const { return m_picker.get(); }

    // Saves the brush; a failure is shown to the painter, and so are done and
    // the painter's copy of a system brush made or taken back by the save
    // (DBrushSettings::saveBrushTold).
    bool reportBrushSave(MBrush *brush, const QString &copied = QString(), const QString &done = QString());
    // The brush settings panel shows the current brush again; the actions
    // that follow the brush come into step with it.
    void showBrushSettings();
    // Keeps the current brush's radius, as the painter left it, for the next start.
    void rememberBrushRadius();
    // Tells the painter, in one box, which brushes of the library lack their
    // engine; nothing when none does.
    void tellBrushesWithoutEngine();

signals:
    // A change that takes effect at the next start.
    void restartWanted(const QString &message);

private:
    // Tools > Select brush: the first ten brushes of the library, chosen with
    // Ctrl and their row's digit (or the key the painter gave that row), as
    // the library holds them now.
    void showSelectBrushMenu();
    // The id of the brush's engine when the effect library lacks it, else empty.
    QString missingEngine(const MBrush *brush) const;
    void selectBrushByShortcut();
    void selectBrush();
    // The brush panel's title names the brush chosen, under its name now.
    void showBrushTitle();
    void validateBrushActions();
    void reportBrushNotSaved(const QString &group, const QString &name, const QString &why);
    void reportBrushAdded(const QString &group, const QString &name);
    // Radius x 1.2 up to the setting's maximum, or x 0.8 down to 1 pixel.
    void stepBrushRadius(bool increase);
    // The radii kept in the group "BrushRadius", by brush id.
    void rememberRadius(MBrush *brush);
    void restoreRadii();
    void colorPickerClosed();
    void sortBrushes();
    void newBrush();
    void duplicateBrush();
    void renameBrush();
    void deleteBrush();
    void editBrushQuickSettings();
    void importBrushFile();
    void saveSelectionAsTexturedBrush();
    void copyBrushToSystemDirectory();
    void removeBrushFromSystemDirectory();
    void eraserMode(bool checked);
    void increaseBrushRadius();
    void decreaseBrushRadius();
    void lockBrushControlPoints(bool checked);
    void editBrushSettings();
    void resetBrushSettings();
    void loadBrushTexture();
    void restoreBrush();
    void clearColorHisto();
    void colorPickerTool();
    void colorConverter();
    void textureGenerator();

    QMainWindow *m_window;
    const Form ui;
    MWidget *m_view;
    MLayerCommands &m_layers;
    MBrushWidget *m_brushWidget;
    MBrushSettingsWidget *m_brushSettingsWidget;
    MColorWidget *m_colorWidget;
    MColorPaletteWidget *m_colorPaletteWidget;
    MBrushList *m_library;
    // A top-level window of its own, deleted with the commands.
    std::unique_ptr<MColorPickerTool> m_picker;
    // The brush selected last, whose radius is kept when another is selected.
    QPointer<MBrush> m_selectedBrush;
    QList<QAction *> m_selectBrushActions;
};
