/*
 * Builds the painter's main window around one document canvas and its view, together with the
 * tools, the docked panels and the status bar. It then hands each group of commands the slice of
 * the generated form it acts on. The construction order matters: widgets that setupUi's docks
 * receive are made first, the panels are filled before the brush commands take the palette widget,
 * and the layer commands come before the brush and effect commands that take them by reference.
 * The window's own members answer for the groups, and its event handlers govern closing through
 * the document gate, restarting, full-screen keys and AltGr shortcuts. The destructor tears down
 * in the reverse order, commands first and view last.
 */
#include "mmainwindow.h"
#include "mbrushcommands.h"
#include "mdocumentcommands.h"
#include "mdocumentpreferences.h"
#include "meditcommands.h"
#include "meffectcommands.h"
#include "mhelpcommands.h"
#include "mlayercommands.h"
#include "mfocusindicator.h"
#include "mlibraries.h"
#include "mviewcommands.h"
#include "mlogcategory.h"
#include "ui_mmainwindow.h"
#include "mactionshortcuts.h"

#include "dgrabwidget.h"
#include "dsettings.h"
#include "dcontext.h"
#include "dlayeredit.h"
#include "mapplication.h"
#include "mbrushsettingswidget.h"
#include "mbrushlistwidget.h"
#include "mbrushwidget.h"
#include "mcanvas.h"
#include "mdocumentstorage.h"
#include "mwindowsystemclose.h"
#include "mlibraries.h"
#include "mdocumentgate.h"
#include "mcolorlist.h"
#include "mcommandstates.h"
#include "mfilltool.h"
#include "mcolorpalettewidget.h"
#include "mcolorwidget.h"
#include "mthumbnailwidget.h"
#include "mgradientpalette.h"
#include "mlibraries.h"
#include "msystemconfigdump.h"
#include "mrecentfiles.h"
#include "msettings.h"
#include "mviewcaption.h"
#include "mtool.h"
#include "mshaderlist.h"
#include "mshaderwidget.h"
#include "mshapetool.h"
#include "mtablet.h"
#include "mtools.h"
#include "mundolistview.h"
#include "mundostack.h"
#include "mundostream.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mworkprogress.h"
#include "mdocumentevents.h"
#include "mwidget.h"
#include "mwindowcommands.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {
// Long enough for the start's first frames and strokes to be drawn.
constexpr int kSystemConfigDelayMs = 2000;

// Each group of commands is handed the part of the form it acts on.
MDocumentCommands::Form documentForm(const Ui_MMainWindow *ui)
{
    // Only pointers are copied: the actions stay children of the window, and the command group
    // keeps this struct as its const ui.
    MDocumentCommands::Form form;
    form.actionFileNew = ui->actionFileNew;
    form.actionFileOpen = ui->actionFileOpen;
    form.actionFileSave = ui->actionFileSave;
    form.actionFileSaveAs = ui->actionFileSaveAs;
    form.actionExportAsImage = ui->actionExportAsImage;
    form.actionPrint = ui->actionPrint;
    form.actionOpen_default_thumbnail = ui->actionOpen_default_thumbnail;
    form.actionImport_image_file = ui->actionImport_image_file;
    form.actionProperties = ui->actionProperties;
    form.actionTimeLine = ui->actionTimeLine;
    form.actionChangePaper = ui->actionChangePaper;
    form.actionAdjustPaperToSelection = ui->actionAdjustPaperToSelection;
    form.actionPaper_auto_extension = ui->actionPaper_auto_extension;
    form.actionIncreasePaperSize = ui->actionIncreasePaperSize;
    form.actionDecreasePaperSize = ui->actionDecreasePaperSize;
    return form;
}

MEditCommands::Form editForm(const Ui_MMainWindow *ui)
{
    MEditCommands::Form form;
    form.actionUndo = ui->actionUndo;
    form.actionRedo = ui->actionRedo;
    form.actionCopy = ui->actionCopy;
    form.actionCut = ui->actionCut;
    form.actionPaste = ui->actionPaste;
    form.actionPasteInNewLayer = ui->actionPasteInNewLayer;
    form.actionSelectAll = ui->actionSelectAll;
    form.actionResetSelection = ui->actionResetSelection;
    form.actionInvertSelection = ui->actionInvertSelection;
    form.actionNextSelection = ui->actionNextSelection;
    form.actionPreviousSelection = ui->actionPreviousSelection;
    form.actionFillSelection = ui->actionFillSelection;
    form.actionStrokeSelection = ui->actionStrokeSelection;
    form.actionSelect_layer_bounding_rect = ui->actionSelect_layer_bounding_rect;
    // The edit group also gets the menu itself, not just its actions.
    form.menuEdit = ui->menuEdit;
    return form;
}

MLayerCommands::Form layerForm(const Ui_MMainWindow *ui)
{
    MLayerCommands::Form form;
    form.actionNewLayer = ui->actionNewLayer;
    form.actionPrependLayer = ui->actionPrependLayer;
    form.actionDuplicateLayer = ui->actionDuplicateLayer;
    form.actionEditLayer = ui->actionEditLayer;
    form.actionRemoveLayer = ui->actionRemoveLayer;
    form.actionShowLayer = ui->actionShowLayer;
    form.actionLockLayer = ui->actionLockLayer;
    form.actionMergeLayerWithLower = ui->actionMergeLayerWithLower;
    form.actionMergeLayerWithUpper = ui->actionMergeLayerWithUpper;
    form.actionMoveLayerUp = ui->actionMoveLayerUp;
    form.actionMoveLayerDown = ui->actionMoveLayerDown;
    form.actionHideLayersExcept = ui->actionHideLayersExcept;
    form.actionShowAllLayers = ui->actionShowAllLayers;
    form.actionHideAllLayers = ui->actionHideAllLayers;
    form.actionLockAllLayers = ui->actionLockAllLayers;
    form.actionUnlockAllLayers = ui->actionUnlockAllLayers;
    form.actionNextLayer = ui->actionNextLayer;
    form.actionPreviousLayer = ui->actionPreviousLayer;
    form.actionRemoveEmptyLayers = ui->actionRemoveEmptyLayers;
    return form;
}

MViewCommands::Form viewForm(const Ui_MMainWindow *ui)
{
    MViewCommands::Form form;
    form.menuToolBars = ui->menuToolBars;
    form.menuPanels = ui->menuPanels;
    form.actionWindowTransparency = ui->actionWindowTransparency;
    form.actionDecreaseWindowTransparency = ui->actionDecreaseWindowTransparency;
    form.actionIncreaseWindowTransparency = ui->actionIncreaseWindowTransparency;
    form.actionFullScreen = ui->actionFullScreen;
    form.actionRestoreDefaultLayout = ui->actionRestoreDefaultLayout;
    form.actionAdjustToWidth = ui->actionAdjustToWidth;
    form.actionAdjustToHeight = ui->actionAdjustToHeight;
    form.actionViewAllCanvas = ui->actionViewAllCanvas;
    form.actionResetCanvasPosition = ui->actionResetCanvasPosition;
    form.actionFlipHorizontal = ui->actionFlipHorizontal;
    form.actionFlipVertical = ui->actionFlipVertical;
    form.actionDraw_tiles = ui->actionDraw_tiles;
    form.colorDockWidget = ui->colorDockWidget;
    form.colorPaletteDockWidget = ui->colorPaletteDockWidget;
    form.brushDockWidget = ui->brushDockWidget;
    form.brushSettingsDockWidget = ui->brushSettingsDockWidget;
    form.shaderDockWidget = ui->shaderDockWidget;
    form.mainToolBar = ui->mainToolBar;
    form.toolsToolBar = ui->toolsToolBar;
    form.brushToolBar = ui->brushToolBar;
    form.layerToolBar = ui->layerToolBar;
    form.selectionToolBar = ui->selectionToolBar;
    form.shapeToolBar = ui->shapeToolBar;
    form.gridToolBar = ui->gridToolBar;
    form.symmetryToolBar = ui->symmetryToolBar;
    form.textToolBar = ui->textToolBar;
    form.lineToolBar = ui->lineToolBar;
    form.imageToolBar = ui->imageToolBar;
    form.perspectiveToolBar = ui->perspectiveToolBar;
    form.fillToolBar = ui->fillToolBar;
    form.fillSelectionToolBar = ui->fillSelectionToolBar;
    form.gradientToolBar = ui->gradientToolBar;
    form.comicStripToolBar = ui->comicStripToolBar;
    form.rullerToolBar = ui->rullerToolBar;
    return form;
}

MHelpCommands::Form helpForm(const Ui_MMainWindow *ui)
{
    MHelpCommands::Form form;
    form.actionTake_a_screenshot = ui->actionTake_a_screenshot;
    form.actionHelp_index = ui->actionHelp_index;
    form.actionOnline_help = ui->actionOnline_help;
    form.actionCheck_updates = ui->actionCheck_updates;
    form.actionContact_us = ui->actionContact_us;
    form.actionAbout_Kalmi = ui->actionAbout_Kalmi;
    form.actionShow_system_logs = ui->actionShow_system_logs;
    return form;
}

MBrushCommands::Form brushForm(const Ui_MMainWindow *ui)
{
    MBrushCommands::Form form;
    form.actionSortBrushes = ui->actionSortBrushes;
    form.actionNew_brush = ui->actionNew_brush;
    form.actionDuplicate_brush = ui->actionDuplicate_brush;
    form.actionRename_brush = ui->actionRename_brush;
    form.actionDelete_brush = ui->actionDelete_brush;
    form.actionEdit_brush_quick_settings = ui->actionEdit_brush_quick_settings;
    form.actionImport_brush_file = ui->actionImport_brush_file;
    form.actionSave_selection_as_textured_brush = ui->actionSave_selection_as_textured_brush;
    form.actionCopy_brush_to_system_directory = ui->actionCopy_brush_to_system_directory;
    form.actionRemove_brush_from_system_directory = ui->actionRemove_brush_from_system_directory;
    form.actionIncrease_brush_radius = ui->actionIncrease_brush_radius;
    form.actionDecrease_brush_radius = ui->actionDecrease_brush_radius;
    form.actionEdit_brush_settings = ui->actionEdit_brush_settings;
    form.actionResetBrushSettings = ui->actionResetBrushSettings;
    form.actionLoad_brush_texture = ui->actionLoad_brush_texture;
    form.actionRestore_brush = ui->actionRestore_brush;
    form.actionClearColorHisto = ui->actionClearColorHisto;
    form.actionColorPickerTool = ui->actionColorPickerTool;
    form.actionColor_converter = ui->actionColor_converter;
    form.actionTexture_generator = ui->actionTexture_generator;
    form.actionEraserMode = ui->actionEraserMode;
    form.actionLockBrushControlPoints = ui->actionLockBrushControlPoints;
    form.menuBrush = ui->menuBrush;
    form.menuSelectBrush = ui->menuSelectBrush;
    form.actionReset_brush_engine = ui->actionReset_brush_engine;
    form.brushDockWidget = ui->brushDockWidget;
    return form;
}

MEffectCommands::Form effectForm(const Ui_MMainWindow *ui)
{
    MEffectCommands::Form form;
    form.menuEffects = ui->menuEffects;
    form.actionEdit_layer_effect_settings = ui->actionEdit_layer_effect_settings;
    form.actionPreviewShader = ui->actionPreviewShader;
    form.actionShowHideShaderPreview = ui->actionShowHideShaderPreview;
    form.actionRemoveShaderPreview = ui->actionRemoveShaderPreview;
    form.actionRemoveShader = ui->actionRemoveShader;
    form.actionRasterizeShader = ui->actionRasterizeShader;
    form.actionRename_effect = ui->actionRename_effect;
    form.actionImport_effect = ui->actionImport_effect;
    form.actionNewShader = ui->actionNewShader;
    form.actionDuplicateShader = ui->actionDuplicateShader;
    form.actionEditShader = ui->actionEditShader;
    form.actionSet_effect_thumbnail = ui->actionSet_effect_thumbnail;
    form.actionNew_brush_engine = ui->actionNew_brush_engine;
    form.actionEdit_brush_engine = ui->actionEdit_brush_engine;
    form.actionDuplicate_brush_engine = ui->actionDuplicate_brush_engine;
    form.actionRename_brush_engine = ui->actionRename_brush_engine;
    form.actionSet_brush_engine = ui->actionSet_brush_engine;
    form.actionReset_brush_engine = ui->actionReset_brush_engine;
    form.actionDelete_brush_engine = ui->actionDelete_brush_engine;
    form.thumbnailDockWidget = ui->thumbnailDockWidget;
    return form;
}
} // namespace

// Without a color list handed in, the window makes and owns one. colors() answers whichever list
// is in use, so the rest of the code never asks which it is.
MMainWindow::MMainWindow(MLibraries *libraries, MColorList *painterColors, QWidget *parent)
    : QMainWindow(parent)
    , m_libraries(libraries)
    , m_ownColors(painterColors ? nullptr : new MColorList)
    , m_colors(painterColors ? painterColors : m_ownColors.get())
    , ui(new Ui_MMainWindow)
{
    // The window tells the painter of settings it could not save, also
    // when it is made without the application (as the tests make it).
    MWidgetUtility::showSettingsFailures();
    m_progressBar = new QProgressBar(this);
    m_messageLabel = new QLabel(this);

    // The canvas starts from the current document preferences. The preferences object then passes
    // each later change to the canvas through setSettings.
    m_document.reset(new MCanvas(nullptr, MCanvas::UserDocument, MDocumentPreferences::current()));
    auto *preferences = new MDocumentPreferences(m_document.get(), m_document->undoStream()->memory());
    connect(preferences, &MDocumentPreferences::changed, m_document.get(), &MCanvas::setSettings);
    // The document is given the application's brushes and effects before the view is made on it.
    // These are the accessors' answers, so a library set through useBrushes or useEffects counts
    // here.
    m_document->setBrushes(libraries->brushes());
    m_document->setEffects(libraries->shaders());
    // A long Apply, merge or export goes in parts: between them the window answers.
    m_document->parts().events->setProgress(new MWorkProgress(this));
    m_view = new MWidget(m_document.get(), this);
    m_view->setEffects(m_libraries->shaders());
    m_tools = new MTools(this);
    m_tools->setBrushes(libraries->brushes());
    m_tools->setColors(colors());
    m_shaderWidget = new MShaderWidget(m_libraries->shaders(), this);
    m_brushWidget = new MBrushWidget(this);
    m_brushWidget->setBrushes(libraries->brushes());
    m_brushSettingsWidget = new MBrushSettingsWidget(libraries->brushes(), this);
    m_colorWidget = new MColorWidget(colors(), this);
    m_gradientPalette = new MGradientPalette(colors(), this);
    // The undo list shows the canvas's own undo stack, so it follows every change that the
    // commands make through the edits.
    m_undoView = new MUndoListView(m_view->canvas()->undoStack(), this);
    // Made once and never shown here: the help editor's grab command runs its own.
    m_grabWidget = new DGrabWidget(this);

    // The docks and actions exist only from here on. The shader widget can be given the form's
    // actions only after this line, and setupPanels only after it too.
    ui->setupUi(this);
    ui->actionFullScreen->setShortcut(QKeySequence(Qt::Key_F12));
    m_shaderWidget->set_editShaderAction(ui->actionEditShader);
    m_shaderWidget->set_newShaderAction(ui->actionNewShader);
    m_shaderWidget->set_removeShaderAction(ui->actionRemoveShader);
    m_shaderWidget->set_duplicateShaderAction(ui->actionDuplicateShader);
    m_shaderWidget->set_applyShaderAction(ui->actionPreviewShader);

    m_recentFiles = new MRecentFiles(ui->menuRecentFiles, 10, this);

    ui->verticalLayout->addWidget(m_view);
    // Closing and quitting end a load at once, even while a command waits
    // for it; opening or starting another document ends it too, unless a
    // command waits for it (the document is held then: refused in words).
    m_gate = new MDocumentGate(m_document->parts().events, m_document->storage(), this);
    // Every other command stays behind the gate while a load holds the document.
    for (QObject *command : std::initializer_list<QObject *>{ui->actionFileExit, ui->actionFileOpen,
                                                              ui->actionFileNew, ui->menuRecentFiles})
        m_gate->letThrough(command);

    // Tab walks the panels, the layer strip's view and the canvas: where it
    // lands is ringed.
    new MFocusIndicator(this);

    m_messageLabel->setMaximumWidth(500);
    statusBar()->addWidget(m_messageLabel);
    statusBar()->addWidget(m_progressBar);
    m_progressBar->hide();

    // Made before updateWindowTitle, which is only forwarded to this group and would find no group
    // otherwise.
    m_documents = new MDocumentCommands(this, documentForm(ui), m_view, m_gate, m_recentFiles,
                                        m_libraries->documentTemplates());
    updateWindowTitle();
    // Must run after setupUi, which made the docks, and before MBrushCommands, because the palette
    // widget passed to it is only made here.
    setupPanels();
    setupToolBarTitles();
    MTools *tools = m_tools;
    // The tools are set up before the shape and fill tools are looked up, and a tool that the
    // registry does not hold is simply skipped.
    tools->init(this);
    // The registry cannot hand on libraries of the tools' own floor.
    if (auto *shape = tools->tool<MShapeTool>(MTool::ShapeTool))
        shape->setShapes(m_libraries->shapes());
    if (auto *fill = tools->tool<MFillTool>(MTool::FillTool))
        fill->setPatterns(m_libraries->patterns());

    MActionShortcuts::load(this);
    // The grid starts shown or hidden as the settings last had it.
    tools->activate(MTool::GridTool, MSettings::instance()->showGrid());
    tools->set_widget(m_view);

    // The zoom bar lives in the status bar, and the view commands are handed it to drive.
    m_zoomBar = new QScrollBar(Qt::Horizontal, this);
    m_zoomBar->setRange(1, 800);
    m_zoomBar->setMinimumWidth(150);
    statusBar()->addWidget(m_zoomBar);

    m_viewCommands = new MViewCommands(this, viewForm(ui), m_view, m_zoomBar);
    // The layer commands act on the document's own stack and edits. The brush and effect commands
    // below take them by reference, so they must exist first.
    m_layers = new MLayerCommands(this, layerForm(ui), m_document->layers(), m_document->layerEdits());
    m_brushes = new MBrushCommands(this, brushForm(ui), m_view, *m_layers,
                                   {m_brushWidget, m_brushSettingsWidget, m_colorWidget, m_colorPaletteWidget},
                                   libraries->brushes());
    m_edit = new MEditCommands(this, editForm(ui), m_view);
    m_effects = new MEffectCommands(this, effectForm(ui), m_view, m_brushWidget, *m_layers, *m_brushes,
                                    m_libraries->shaders(), m_libraries->snippets());
    m_help = new MHelpCommands(this, helpForm(ui), m_libraries->shaders());
    // A list the application kept through a restart holds its history already.
    if (colors()->count() == 0)
        colors()->restoreHistory();
    // Connects, among other things, the brush group's restartWanted signal, so it has to follow
    // the making of the groups.
    setupConnections();
    m_view->setFocus();

    // These actions stay in the form but are kept out of the menus.
    ui->actionGenerate_help->setVisible(false);
    ui->actionImageToPath->setVisible(false);
    ui->actionDraw_tiles->setVisible(false);

    // It makes two contexts of its own. Asked for a while after the first
    // frame, and made once the window is quiet: at once, it would hold up the
    // first frames and strokes. Logged at the latest when the window goes.
    m_systemConfigDump = new MSystemConfigDump(this);
    // The dump counts as busy while a document is loading, a stroke is in progress or any mouse
    // button is held. In those cases it waits rather than making its contexts.
    m_systemConfigDump->setBusy([this]() {
        return m_view->canvas()->storage()->isLoading() || m_view->canvas()->strokeInProgress()
            || QApplication::mouseButtons() != Qt::NoButton;
    });
    // Every frame stirs the dump, so it can tell when the window has gone quiet.
    connect(m_view, &QOpenGLWidget::frameSwapped, m_systemConfigDump, &MSystemConfigDump::stir);
    // The shared connection lets the lambda disconnect itself on the first frame. The timer is
    // therefore started only once, however many frames follow.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = connect(m_view, &QOpenGLWidget::frameSwapped, m_systemConfigDump, [dump = m_systemConfigDump, firstFrame]() {
        disconnect(*firstFrame);
        QTimer::singleShot(kSystemConfigDelayMs, dump, &MSystemConfigDump::start);
    });
    // The saved layout is restored only now that all docks and toolbars exist. The brush toolbar
    // is shown after the restore, so a saved layout that hid it does not hide it at the start.
    m_viewCommands->restoreLayout();
    m_viewCommands->restoreDefaultToolBars();
    tools->activate(MTool::BrushTool, true);
    ui->brushToolBar->show();
}

MMainWindow::~MMainWindow()
{
    m_systemConfigDump->finish();
    // The commands read ui and the panels: they go first, and their
    // connections with them.
    delete m_help;
    delete m_effects;
    delete m_edit;
    delete m_brushes;
    delete m_layers;
    delete m_viewCommands;
    delete m_documents;
    // Deleting the children moves the focus and may change the selection: the
    // slots those signals reach read ui, which goes first.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    disconnect(m_view->canvas(), nullptr, this, nullptr);
    // The libraries outlive the window, so without this line their signals could still reach a
    // half-deleted window.
    disconnect(m_libraries->shaders(), nullptr, this, nullptr);
    delete ui;
    // The registry's tools and bindings belong to this window.
    delete m_tools;
    m_tools = nullptr;
    // The view goes while the document it shows is still whole.
    MWidget *view = m_view;
    m_view = nullptr;
    delete view;
}

MColorPickerTool *MMainWindow::colorPicker() const
{
    // Null while the brush commands are not yet made, so a caller during construction gets null
    // rather than a crash.
    return m_brushes ? m_brushes->colorPicker() : nullptr;
}

void MMainWindow::useTablet(MTablet *tablet)
{
    // The old tablet's filter is removed before the view takes the new tablet. Otherwise the old
    // one would keep filtering the window's events.
    removeEventFilter(m_view->tablet());
    m_view->setTablet(tablet);
    installEventFilter(m_view->tablet());
}

void MMainWindow::emitShown(int delayMs)
{
    // The splash screen processes events while it waits for this window: wait
    // for the application's own event loop, or an exit() would be lost. The
    // retry is not immediate, so the splash screen's wait is not kept busy.
    QTimer::singleShot(delayMs, this, [this]() {
        // A loop level of 0 means the application's event loop has not started yet, so the check
        // is tried again every 5 ms until it runs.
        if (QThread::currentThread()->loopLevel() == 0)
            emitShown(5);
        else
            emit shown();
    });
}

// ---------------------------------------------------------------- what the groups answer for the window

bool MMainWindow::maybeSave() { return m_documents->maybeSave(); }
// Each of these members only forwards to the group that owns the command.
bool MMainWindow::loadFile(const QString &path, bool askToSave) { return m_documents->loadFile(path, askToSave); }
bool MMainWindow::openFile(const QString &path) { return m_documents->openFile(path); }
int MMainWindow::save() { return m_documents->save(); }
int MMainWindow::saveAs() { return m_documents->saveAs(); }
void MMainWindow::updateWindowTitle() { m_documents->updateWindowTitle(); }
void MMainWindow::printPreview(QPrinter *printer) { m_documents->printPreview(printer); }
void MMainWindow::showPanel(QDockWidget *dock) { m_viewCommands->showPanel(dock); }
double MMainWindow::windowOpacityValue() const { return m_viewCommands->windowOpacityValue(); }
DShader *MMainWindow::shaderEditor() const { return m_effects->shaderEditor(); }

// ---------------------------------------------------------------- building

void MMainWindow::setupPanels()
{
    // Every dock gets a vertical layout with 2-pixel margins if its contents have none. The known
    // docks then get their widget, and any other dock keeps only that layout.
    const QList<QDockWidget *> docks = findChildren<QDockWidget *>();
    for (QDockWidget *dock : docks) {
        QWidget *contents = dock->widget();
        if (!contents->layout()) {
            auto *layout = new QVBoxLayout(contents);
            layout->setContentsMargins(2, 2, 2, 2);
        }
        if (dock == ui->undoDockWidget) {
            contents->layout()->addWidget(m_undoView);
            continue;
        }
        if (dock == ui->colorDockWidget || dock == ui->gradientDockWidget) {
            contents->layout()->addWidget(dock == ui->colorDockWidget ? static_cast<QWidget *>(m_colorWidget)
                                                                      : m_gradientPalette);
            continue;
        }
        if (dock == ui->thumbnailDockWidget) {
            setupThumbnail(contents);
            continue;
        }
        if (dock == ui->colorPaletteDockWidget) {
            // The palette widget is made here, inside its dock, rather than in the constructor.
            // This is why the brush commands must be made after setupPanels.
            m_colorPaletteWidget = new MColorPaletteWidget(m_libraries->palettes(), colors(), contents);
            contents->layout()->addWidget(m_colorPaletteWidget);
            continue;
        }
        if (dock == ui->shaderDockWidget) {
            contents->layout()->addWidget(m_shaderWidget);
            continue;
        }
        if (dock == ui->brushDockWidget) {
            contents->layout()->addWidget(m_brushWidget);
            // The brush list's buttons use the form's actions, so a toolbar, a menu and the list
            // all trigger the same command.
            m_brushWidget->brushListWidget()->set_duplicateBrushAction(ui->actionDuplicate_brush);
            m_brushWidget->brushListWidget()->set_loadBrushTextureAction(ui->actionLoad_brush_texture);
            continue;
        }
        if (dock == ui->brushSettingsDockWidget)
            contents->layout()->addWidget(m_brushSettingsWidget);
    }
}

void MMainWindow::setupThumbnail(QWidget *contents)
{
    m_thumbnailWidget = new MThumbnailWidget(contents);
    contents->layout()->addWidget(m_thumbnailWidget);
    // The thumbnail draws from the document's parts and shader programs. It is redrawn when the
    // current layer changes, when the canvas asks for it and when the undo index moves.
    m_thumbnailWidget->setWidget(m_view, m_document->parts(), m_document->shaderProgramList());
    MCanvas *canvas = m_view->canvas();
    connect(canvas, &MCanvas::currentRowChanged, m_thumbnailWidget, &MThumbnailWidget::setLayerIndex);
    connect(canvas, &MCanvas::updateThumbnail, m_thumbnailWidget, QOverload<>::of(&QWidget::update));
    connect(canvas->undoStack(), &MUndoStack::indexChanged, m_thumbnailWidget, QOverload<>::of(&QWidget::update));
}

void MMainWindow::setupConnections()
{
    connect(ui->actionFileExit, &QAction::triggered, this, &QWidget::close);
    // The listed actions are enabled or disabled by the document's state and layer model. For each
    // key, the view's toolTakesKey decides whether the active tool has it.
    auto *states = new MCommandStates(m_document->parts(), m_document->layerModel(),
                                      {ui->actionUndo, ui->actionRedo, ui->actionMoveLayerUp, ui->actionMoveLayerDown,
                                       ui->actionMergeLayerWithUpper, ui->actionMergeLayerWithLower},
                                      this);
    // The lambda captures the view pointer, not this window, so it does not read the window's
    // members.
    states->watchKeys(m_view, [view = m_view](QKeyEvent *key) { return view->toolTakesKey(key); });
    connect(ui->actionRestartApplication, &QAction::triggered, this, &MMainWindow::applicationReboot);
    connect(ui->actionEditSettings, &QAction::triggered, this, &MMainWindow::editSettings);
    connect(m_brushes, &MBrushCommands::restartWanted, this, &MMainWindow::askRestart);
    MCanvas *canvas = m_view->canvas();
    // The view asks for the editor of a row it names, which need not be the current one. The
    // request opens the same dialog as the Layers menu.
    connect(m_view, &MWidget::editLayer, this,
            [this, canvas](int row) { DLayerEdit::edit(canvas->layers(), canvas->layerEdits(), row); });
    // The context panel is modal and made on the stack: it is placed at the view position and gone
    // when exec returns.
    connect(m_view, &MWidget::contextPanelRequested, this, [this, canvas](const QPointF &viewPosition) {
        DContext panel(m_view, canvas->layers(), canvas->layerEdits(), m_libraries->brushes(), colors(),
                       m_libraries->palettes());
        panel.place(viewPosition);
        panel.exec();
    });
    // The color list is updated at each stroke start, so the colors used are recorded as painting
    // begins.
    connect(canvas, &MCanvas::strokeStarted, colors(), &MColorList::updateColorList);
    // A notice stays in the status bar as long as over the document, ten
    // seconds at least.
    // On the bar's one line its paths are shortened in the middle; the view
    // and the log show them whole.
    connect(m_view, &MWidget::told, this, [this](const QString &text) {
        // For example, a caption time of 4000 ms keeps the message 10000 ms, and 15000 ms keeps it
        // 15000 ms. The room is the bar's width less the size grip and 16 pixels, so 800 less 16
        // less 16 gives 768 pixels.
        const int shown = MViewCaption::showMilliseconds(text, MSettings::instance()->textDuration());
        QStatusBar *bar = statusBar();
        const int room = bar->contentsRect().width() - bar->style()->pixelMetric(QStyle::PM_SizeGripSize) - 16;
        bar->showMessage(MWidgetUtility::shortenPathsToFit(text, bar->fontMetrics(), room), qMax(10000, shown));
    });
}

void MMainWindow::setupToolBarTitles()
{
    // The brush and selection bars shrink to their contents instead of taking spare room.
    ui->brushToolBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    ui->selectionToolBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    const QList<QPair<QToolBar *, QString>> titles{
        {ui->brushToolBar, tr("BRUSH:")},
        {ui->lineToolBar, tr("LINE:")},
        {ui->selectionToolBar, tr("SELECTION:")},
        {ui->shapeToolBar, tr("SHAPE:")},
        {ui->gridToolBar, tr("GRID:")},
        {ui->perspectiveToolBar, tr("PERSPECTIVE:")},
        {ui->symmetryToolBar, tr("SYMMETRY:")},
        {ui->textToolBar, tr("TEXT:")},
        {ui->imageToolBar, tr("IMAGE:")},
        {ui->toolsToolBar, tr("TOOL:")},
        {ui->layerToolBar, tr("LAYERS:")},
        {ui->mainToolBar, tr("FILE:")},
        {ui->fillToolBar, tr("FILL:")},
        {ui->fillSelectionToolBar, tr("MAGIC WAND:")},
        {ui->gradientToolBar, tr("GRADIENT:")},
        {ui->comicStripToolBar, tr("COMIC STRIP:")},
        {ui->rullerToolBar, tr("RULER:")},
    };
    // Titles are added before styling, so the adjustSize in styleToolBar takes the title labels
    // into account.
    for (const auto &title : titles)
        addToolBarTitle(title.first, title.second);
    for (QToolBar *bar : {ui->mainToolBar, ui->layerToolBar, ui->toolsToolBar, ui->brushToolBar, ui->selectionToolBar,
                          ui->lineToolBar, ui->shapeToolBar, ui->textToolBar, ui->fillToolBar, ui->fillSelectionToolBar,
                          ui->gradientToolBar, ui->imageToolBar, ui->symmetryToolBar, ui->gridToolBar,
                          ui->perspectiveToolBar, ui->comicStripToolBar, ui->rullerToolBar})
        styleToolBar(bar);
}

void MMainWindow::addToolBarTitle(QToolBar *toolBar, const QString &text)
{
    // The label goes before the first action so the title stands at the start of the bar. A bar
    // with no actions just gets the label.
    auto *label = new QLabel(text, this);
    if (toolBar->actions().isEmpty())
        toolBar->addWidget(label);
    else
        toolBar->insertWidget(toolBar->actions().first(), label);
    MTools::addLabel(this, toolBar);
}

void MMainWindow::styleToolBar(QToolBar *toolBar)
{
    // The sheet string is built once and shared by every bar.
    static const QString sheet = QStringLiteral("QToolBar { spacing: 6px; }");
    toolBar->setStyleSheet(sheet);
    toolBar->setIconSize(QSize(18, 18));
    toolBar->adjustSize();
}

namespace {
// A character typed with AltGr ("@" of AltGr+Q on a German keyboard): the
// framework's shortcuts answer to it as to the key's own letter, so the
// window takes it itself, as the character the shortcut list shows.
bool typedWithAltGr(const QKeyEvent *event)
{
    // Pressing AltGr alone, or a key that yields no text, does not count.
    return event->modifiers().testFlag(Qt::GroupSwitchModifier) && event->key() != Qt::Key_AltGr
        && !event->text().isEmpty();
}
} // namespace

bool MMainWindow::event(QEvent *event)
{
    // Accepting the override means no shortcut fires, and the key then arrives at keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride && typedWithAltGr(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QMainWindow::event(event);
}

void MMainWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape and F12 leave full screen, but only when it is on. Unchecking the action is what
    // makes the window leave it.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_F12) && ui->actionFullScreen->isChecked())
        ui->actionFullScreen->setChecked(false);
    if (typedWithAltGr(event)) {
        // GroupSwitch and Keypad are stripped before the modifiers are joined with the key. Where
        // no shortcut takes that sequence, the key goes on to normal handling.
        const int modifiers = int(event->modifiers() & ~(Qt::GroupSwitchModifier | Qt::KeypadModifier));
        if (MWindowCommands::triggerShortcut(this, QKeySequence(modifiers | event->key()))) {
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------- start, close and restart

void MMainWindow::showEvent(QShowEvent *event)
{
    // The zero-delay timer runs after the show has been processed. By then isVisible is true, so
    // firstResize can run even when no resize event follows.
    QMainWindow::showEvent(event);
    // A window manager resizes a window it shows; without one no resize may
    // come once the window is visible.
    QTimer::singleShot(0, this, [this]() {
        if (isVisible())
            firstResize();
    });
    // The shown signal and the report on brushes without an engine come only with the first show,
    // not each time the window is shown again.
    if (!m_shownEmitted) {
        m_shownEmitted = true;
        emitShown();
        // Once the window is there to be read over.
        QTimer::singleShot(0, m_brushes, &MBrushCommands::tellBrushesWithoutEngine);
    }
}

void MMainWindow::resizeEvent(QResizeEvent *)
{
    if (isVisible())
        firstResize();
}

void MMainWindow::firstResize()
{
    // Runs once, at whichever comes first: the first resize or the timer set in showEvent.
    if (!m_firstResize)
        return;
    m_firstResize = false;
    MSettings *settings = MSettings::instance();
    const QString path = settings->startupFile();
    if (!path.isEmpty()) {
        // On disk before the file is tried: one that fails is not tried
        // again at the next start.
        settings->set_startupFile(QString());
        settings->sync();
    }
    // A startup file that no longer exists is skipped without a message. The view is settled
    // either way.
    if (!path.isEmpty() && QFileInfo::exists(path))
        openFile(path);
    m_view->settleView();
}

void MMainWindow::closeEvent(QCloseEvent *event)
{
    // While closeWaits is true the close is ignored, and it is tried again when the holding step
    // ends.
    if (closeWaits()) {
        event->ignore();
        return;
    }
    // Saving the settings is false when the painter cancels the save question, and then the window
    // stays open.
    if (saveWindowSettings())
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

bool MMainWindow::closeWaits()
{
    // Nothing is asked or shut down under a step that holds the document:
    // the close comes again once the step has ended. A step that waits for
    // a load is given up with the load.
    if (!m_gate->waits(this, [this]() { close(); }, MDocumentGate::NotHeldByALoad))
        return false;
    if (m_document->storage()->isSaveWaitingForLoad())
        statusBar()->showMessage(tr("The window closes once the document has loaded and been saved."));
    return true;
}

bool MMainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // Under a step's progress (a modal dialog) the window system's close
    // would be dropped before closeEvent: it waits for the step's end.
    if (MWindowSystemClose::isRequest(eventType, message))
        closeWaits();
    // The native event always goes on to the base class. closeWaits is called here only to queue
    // the retry.
    return QMainWindow::nativeEvent(eventType, message, result);
}

bool MMainWindow::saveWindowSettings()
{
    // Nothing is stored or shut down unless the document has been saved or given up. After that,
    // the order is: closing signal, time line, settings, then the view.
    if (!maybeSave())
        return false;
    emit closing();
    m_documents->closeTimeLine();
    keepWindowSettings();
    m_view->shutDown();
    return true;
}

void MMainWindow::keepWindowSettings()
{
    m_viewCommands->setFullScreenBars(false);
    MSettings *settings = MSettings::instance();
    // Qt restores a state only under the same version number, so restoring must pass 0 too.
    settings->setValue(QStringLiteral("geometry"), saveGeometry());
    settings->setValue(QStringLiteral("windowState"), saveState(0));
    colors()->storeHistory();
    m_brushes->rememberBrushRadius();
    MCanvas *canvas = m_view->canvas();
    // For example, an unsaved new document or a file deleted since leaves lastFile empty.
    const bool stored = !canvas->isNew() && QFileInfo::exists(canvas->fileName());
    settings->set_lastFile(stored ? canvas->fileName() : QString());
}

void MMainWindow::applicationReboot()
{
    qCDebug(lcApp).noquote() << QStringLiteral("%1::%2").arg(QStringLiteral("mmainwindow"), QStringLiteral("MMainWindow::applicationReboot"))
                       << "Performing application reboot...";
    // The exit code is passed only after the settings are kept. A cancelled save question leaves
    // the application running.
    if (saveWindowSettings())
        QCoreApplication::exit(MApplication::RestartExitCode);
}

void MMainWindow::askRestart(const QString &message)
{
    // Only the first choice, "Restart", restarts.
    if (MWidgetUtility::askChoice({tr("Restart"), tr("Don't restart")}, message, tr("Do you want to restart?"), 1) == 0)
        applicationReboot();
}

void MMainWindow::editSettings()
{
    DSettings dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // What the view draws by the settings shows at once, not at its next change.
    m_view->repaintView();
    // The restart question comes after the repaint, so even a painter who declines sees the
    // changes that need no restart.
    if (dialog.needRestart())
        askRestart(tr("You must restart the application to apply these changes."));
}
