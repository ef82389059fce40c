#include "meditcommands.h"

#include "mdocumentdescription.h"
#include "mcanvas.h"
#include "mdocumentrenderer.h"
#include "mclipboardoffer.h"
#include "mclipboardreader.h"
#include "meffectrun.h"
#include "mimagetool.h"
#include "mlogger.h"
#include "mmemoryshortage.h"
#include "mtool.h"
#include "mselectiontool.h"
#include "mtools.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mwidget.h"
#include "mundostack.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QImage>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>

#include <memory>

MEditCommands::MEditCommands(QMainWindow *window, const Form &form, MWidget *view)
    : QObject(window)
    , ui(form)
    , m_view(view)
    , m_offer(new MClipboardOffer(this))
{
    connect(ui.actionUndo, &QAction::triggered, this, &MEditCommands::undo);
    connect(ui.actionRedo, &QAction::triggered, this, &MEditCommands::redo);
    connect(ui.actionCopy, &QAction::triggered, this, &MEditCommands::copy);
    connect(ui.actionCut, &QAction::triggered, this, &MEditCommands::cut);
    connect(ui.actionPaste, &QAction::triggered, this, &MEditCommands::paste);
    connect(ui.actionPasteInNewLayer, &QAction::triggered, this, &MEditCommands::pasteInNewLayer);
    connect(ui.actionSelectAll, &QAction::triggered, this, &MEditCommands::selectAll);
    connect(ui.actionResetSelection, &QAction::triggered, this, &MEditCommands::resetSelection);
    connect(ui.actionInvertSelection, &QAction::triggered, this, &MEditCommands::invertSelection);
    connect(ui.actionNextSelection, &QAction::triggered, this, &MEditCommands::nextSelection);
    connect(ui.actionPreviousSelection, &QAction::triggered, this, &MEditCommands::previousSelection);
    connect(ui.actionFillSelection, &QAction::triggered, this, &MEditCommands::fillSelection);
    connect(ui.actionStrokeSelection, &QAction::triggered, this, &MEditCommands::strokeSelection);
    connect(ui.actionSelect_layer_bounding_rect, &QAction::triggered, this, &MEditCommands::selectLayerBoundingRect);

    connect(qApp, &QApplication::focusChanged, this, &MEditCommands::validateClipboardActions);
    connect(m_offer, &MClipboardOffer::changed, this, &MEditCommands::validateClipboardActions);
    connect(ui.menuEdit, &QMenu::aboutToShow, this, &MEditCommands::validateClipboardActions);
    connect(m_view->canvas(), &MCanvas::selectionChanged, this, &MEditCommands::validateClipboardActions);
    validateClipboardActions();
}

MEditCommands::~MEditCommands() = default;

void MEditCommands::undo()
{
    // The stroke still held is a step of its own: the undo takes it back,
    // not the step before it.
    m_view->finishHeld();
    m_view->canvas()->undoStack()->undo();
}

void MEditCommands::redo()
{
    m_view->canvas()->undoStack()->redo();
}

namespace {
// A copy that rendered nothing leaves the clipboard as it was.
// A copy that could not be made leaves the clipboard as it was, and says so.
bool copyToClipboard(const QImage &image, const QString &title, const QString &why)
{
    if (image.isNull()) {
        MWidgetUtility::showMessage(QMessageBox::Warning, title, MEditCommands::tr("Cannot copy the image."), QMessageBox::Ok,
                              QMessageBox::NoButton, why);
        return false;
    }
    QGuiApplication::clipboard()->setImage(image);
    return true;
}
} // namespace

void MEditCommands::copy()
{
    MCanvas *canvas = m_view->canvas();
    QString why;
    const QPainterPath selection = canvas->selection()->path();
    const QImage image = canvas->renderer()->copyImage(!selection.isEmpty(), &why);
    if (copyToClipboard(image, tr("Copy"), why))
        remember(image, selection);
}

void MEditCommands::cut()
{
    MCanvas *canvas = m_view->canvas();
    if (canvas->selection()->path().isEmpty() || !m_view->canDraw(true))
        return;
    // Nothing is erased that did not reach the clipboard.
    QString why;
    const QImage image = canvas->renderer()->copyImage(true, &why);
    if (!copyToClipboard(image, tr("Cut"), why))
        return;
    remember(image, canvas->selection()->path());
    canvas->beginMacro(tr("Cut"));
    canvas->layerEdits()->erase();
    canvas->endMacro();
}

namespace {
// Another program's offer, read while the window answers and the document
// is held, its progress with Cancel shown once the wait is long. Null when
// the painter cancelled, or with reason telling why nothing came.
std::unique_ptr<QMimeData> readOffer(MClipboardReader &reader, const MDocumentParts &parts, QString *reason)
{
    MEffectRun run(parts, MEditCommands::tr("Paste"));
    QElapsedTimer clock;
    clock.start();
    while (reader.poll(20) == MClipboardReader::Reading) {
        const qint64 waited = clock.elapsed();
        if (waited >= MClipboardReader::waitMsecs) {
            *reason = MEditCommands::tr("The program offering the image on the clipboard does not answer.");
            return nullptr;
        }
        if (!run.advance(waited, MClipboardReader::waitMsecs))
            return nullptr;
    }
    if (reader.state() == MClipboardReader::Gone) {
        *reason = MEditCommands::tr("The program offering the image on the clipboard left it before handing the "
                                    "image over.");
        return nullptr;
    }
    return std::unique_ptr<QMimeData>(reader.mimeData());
}

// Another program's image is checked from its header before it is decoded;
// a refusal is told.
QImage clipboardImage(const MDocumentParts &parts)
{
    QString reason;
    QImage image;
    // The program's own copy is at hand, as is any where the windows are on
    // no X display; another's is read without the framework's wait.
    const QMimeData *atHand = MClipboardReader::frameworkOffer();
    // Another program's image comes in bytes of a size nobody tells before
    // they are read: room is asked for the most the read takes.
    const bool own = QGuiApplication::clipboard()->ownsClipboard();
    bool refused = !own && !MMemoryShortage::hasRoomFor(MClipboardReader::mostBytes);
    if (!refused) {
        try {
            std::unique_ptr<MClipboardReader> reader(atHand ? nullptr : new MClipboardReader);
            if (atHand) {
                image = MImageFile::fromMimeData(atHand, &reason, MDocumentDescription::imageCheck());
            } else if (!reader->usable()) {
                reason = MEditCommands::tr("No connection to the display's server could be opened to read it. Copy "
                                           "the image again, then paste.");
            } else if (const std::unique_ptr<QMimeData> offer = readOffer(*reader, parts, &reason)) {
                image = MImageFile::fromMimeData(offer.get(), &reason, MDocumentDescription::imageCheck());
            }
        } catch (const std::bad_alloc &) {
            MMemoryShortage::note();
            refused = true;
        }
    }
    if (refused) {
        MLogger::systemError(QStringLiteral("Not enough memory to paste the image on the clipboard"));
        MWidgetUtility::showMessage(QMessageBox::Critical, MEditCommands::tr("Paste"),
                                    MEditCommands::tr("There is not enough memory to paste the image on the clipboard."));
        return QImage();
    }
    if (image.isNull() && !reason.isEmpty()) {
        MLogger::systemError(QStringLiteral("Clipboard image refused: %1").arg(reason));
        MWidgetUtility::showMessage(QMessageBox::Critical, MEditCommands::tr("Paste"),
                              MEditCommands::tr("The image on the clipboard cannot be pasted."), QMessageBox::Ok,
                              QMessageBox::NoButton, reason);
    }
    return image;
}

// Tells a picture from another without keeping it: the clipboard's copy
// comes back decoded, not shared.
uint pictureKey(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return qHashBits(pixels.constBits(), size_t(pixels.sizeInBytes()));
}
} // namespace

void MEditCommands::remember(const QImage &image, const QPainterPath &selection)
{
    m_takenSize = image.size();
    m_takenKey = pictureKey(image);
    m_takenFrom = selection;
}

void MEditCommands::paste()
{
    QImage image = clipboardImage(m_view->canvas()->parts());
    if (image.isNull())
        return;
    auto *tool = m_view->tools()->tool<MImageTool>(MTool::ImageTool);
    if (!tool)
        return;
    // The part of the page cut or copied, pasted while its selection still
    // holds, goes back where it came from: anywhere else the selection's
    // clip would keep little or nothing of it.
    QPointF at(0, 0);
    const QPainterPath selection = m_view->canvas()->selection()->path();
    if (!m_takenFrom.isEmpty() && selection == m_takenFrom && QGuiApplication::clipboard()->ownsClipboard()
        && image.size() == m_takenSize && pictureKey(image) == m_takenKey)
        at = QRectF(MDocumentRenderer::clipPixels(selection)).center();
    tool->loadFromImage(std::move(image), at);
    m_view->tools()->activate(MTool::ImageTool, true);
}

void MEditCommands::pasteInNewLayer()
{
    const QImage image = clipboardImage(m_view->canvas()->parts());
    if (image.isNull())
        return;
    MCanvas *canvas = m_view->canvas();
    canvas->layerEdits()->appendImage(canvas->paper()->paintedRect().center(), image);
}

void MEditCommands::validateClipboardActions()
{
    const bool selected = !m_view->canvas()->selection()->path().isEmpty();
    ui.actionCopy->setEnabled(selected);
    ui.actionCut->setEnabled(selected);
    const bool image = m_offer->offersImage();
    ui.actionPaste->setEnabled(image);
    ui.actionPasteInNewLayer->setEnabled(image);
}

MSelectionTool *MEditCommands::selectionTool() const
{
    return m_view->tools()->tool<MSelectionTool>(MTool::SelectionTool);
}

#define M_SELECTION_COMMAND(call)                                                                                   \
    void MEditCommands::call()                                                                                       \
    {                                                                                                                \
        if (MSelectionTool *tool = selectionTool())                                                                  \
            tool->call();                                                                                            \
    }

M_SELECTION_COMMAND(selectAll)
M_SELECTION_COMMAND(resetSelection)
M_SELECTION_COMMAND(invertSelection)
M_SELECTION_COMMAND(nextSelection)
M_SELECTION_COMMAND(previousSelection)
M_SELECTION_COMMAND(fillSelection)
M_SELECTION_COMMAND(strokeSelection)

#undef M_SELECTION_COMMAND

void MEditCommands::selectLayerBoundingRect()
{
    MCanvas *canvas = m_view->canvas();
    if (canvas->layers()->current())
        canvas->selectLayerBoundingRect(canvas->layers()->current());
}
