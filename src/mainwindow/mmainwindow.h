#pragma once

#include <QMainWindow>

#include <memory>

class DGrabWidget;
class DShader;
class MBrushCommands;
class MBrushSettingsWidget;
class MBrushWidget;
class MCanvas;
class MColorList;
class MColorPaletteWidget;
class MColorWidget;
class MDocumentCommands;
class MDocumentGate;
class MEditCommands;
class MEffectCommands;
class MGradientPalette;
class MHelpCommands;
class MLayerCommands;
class MUndoListView;
class MRecentFiles;
class MShaderWidget;
class MTablet;
class MSystemConfigDump;
class MThumbnailWidget;
class MTools;
class MViewCommands;
class MWidget;
class QDockWidget;
class QLabel;
class QPrinter;
class QProgressBar;
class QScrollBar;
class QToolBar;
class Ui_MMainWindow;

// The application's one window: the canvas view in the middle, the panels in
// docks, the tool bars, and the groups of commands of its menus, which it
// makes and hands what they act on; closing, settings and the in-process
// restart.
class MColorPickerTool;
class MLibraries;

class MMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The libraries are the application's; the window hands them on.
    // The painter's colours are the caller's when handed (the application
    // keeps them through a restart), the window's own otherwise.
    explicit MMainWindow(MLibraries *libraries, MColorList *colors = nullptr, QWidget *parent = nullptr);
    ~MMainWindow() override;

    Ui_MMainWindow *form() const { return ui; }
    MWidget *view() const { return m_view; }
    MTools *tools() const { return m_tools; }
    MLibraries *libraries() const { return m_libraries; }
    // The screen picker, once the painter armed it; null before.
    MColorPickerTool *colorPicker() const;
    // The pen's state, the caller's: the window and its view watch their
    // tablet events with it.
    void useTablet(MTablet *tablet);
    // The painter's colours of this window, handed to its tools and panels.
    MColorList *colors() const { return m_colors; }
    MRecentFiles *recentFiles() const { return m_recentFiles; }
    MBrushWidget *brushWidget() const { return m_brushWidget; }
    MBrushSettingsWidget *brushSettingsWidget() const { return m_brushSettingsWidget; }
    MColorWidget *colorWidget() const { return m_colorWidget; }
    MGradientPalette *gradientPalette() const { return m_gradientPalette; }
    MColorPaletteWidget *colorPaletteWidget() const { return m_colorPaletteWidget; }
    MThumbnailWidget *thumbnailWidget() const { return m_thumbnailWidget; }
    DGrabWidget *grabWidget() const { return m_grabWidget; }
    QLabel *messageLabel() const { return m_messageLabel; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QScrollBar *zoomBar() const { return m_zoomBar; }
    double windowOpacityValue() const;
    MShaderWidget *shaderWidget() const { return m_shaderWidget; }
    // The effect source editor, once an edit opened it.
    DShader *shaderEditor() const;

    bool maybeSave();
    MDocumentCommands *documentCommands() const { return m_documents; }
    MDocumentGate *documentGate() const { return m_gate; }
    // Opens a document or an image in place; asks about unsaved changes
    // first unless the caller already did.
    bool loadFile(const QString &path, bool askToSave);
    bool openFile(const QString &path);
    int save();
    int saveAs();
    void updateWindowTitle();
    void printPreview(QPrinter *printer);
    void showPanel(QDockWidget *dock);
    // False when the user cancelled the save question; then nothing was written.
    bool saveWindowSettings();
    // Writes what the painter set that is kept only at an end: the window's
    // layout, the colour history, the brush's radius and the last file.
    // Asks nothing: an end by a signal has nobody to answer.
    void keepWindowSettings();
    void askRestart(const QString &message);
    void applicationReboot();

signals:
    // Once, from the application's event loop, after the window was first shown.
    void shown();
    // The painter chose to close the window; its view is shut down next.
    void closing();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    MLibraries *m_libraries;
    std::unique_ptr<MColorList> m_ownColors;
    MColorList *m_colors;
    void emitShown(int delayMs = 0);
    // Whether a close asked now waits for the end of the step that holds
    // the document, and comes again then.
    bool closeWaits();
    void firstResize();
    void setupConnections();
    void setupToolBarTitles();
    void addToolBarTitle(QToolBar *toolBar, const QString &text);
    void styleToolBar(QToolBar *toolBar);
    void setupPanels();
    void setupThumbnail(QWidget *contents);
    void editSettings();

    Ui_MMainWindow *ui;
    MRecentFiles *m_recentFiles = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_messageLabel = nullptr;
    bool m_firstResize = true;
    // The document the view shows; it goes after the view (see the destructor).
    std::unique_ptr<MCanvas> m_document;
    MWidget *m_view = nullptr;
    // The tool registry of this window; it goes before the view.
    MTools *m_tools = nullptr;
    // Whatever would change or replace the document passes it.
    MDocumentGate *m_gate = nullptr;
    MBrushWidget *m_brushWidget = nullptr;
    MBrushSettingsWidget *m_brushSettingsWidget = nullptr;
    MColorWidget *m_colorWidget = nullptr;
    MGradientPalette *m_gradientPalette = nullptr;
    MColorPaletteWidget *m_colorPaletteWidget = nullptr;
    MThumbnailWidget *m_thumbnailWidget = nullptr;
    MUndoListView *m_undoView = nullptr;
    DGrabWidget *m_grabWidget = nullptr;
    QScrollBar *m_zoomBar = nullptr;
    MShaderWidget *m_shaderWidget = nullptr;
    bool m_shownEmitted = false;
    MSystemConfigDump *m_systemConfigDump = nullptr;
    MDocumentCommands *m_documents = nullptr;
    MViewCommands *m_viewCommands = nullptr;
    MBrushCommands *m_brushes = nullptr;
    MEditCommands *m_edit = nullptr;
    MLayerCommands *m_layers = nullptr;
    MEffectCommands *m_effects = nullptr;
    MHelpCommands *m_help = nullptr;
};
