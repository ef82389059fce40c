/*
 * A popup panel over the canvas view. The constructor hands the lists to the child widgets and
 * reads from the ContextDialog settings group which sections show. It fills the layer controls
 * before connecting them, so the filling counts as no edit. Slider moves change the layer's
 * opacity live and are kept pending until recordOpacity turns them into one history step, on
 * closing, on stepping to another layer or before a flag change. Flags, sizes and colour picks
 * close the panel.
 */
#include "dcontext.h"
#include "ui_dcontext.h"

#include "dcontextsetup.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mcolorswatchpanel.h"
#include "mconnector.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mtexturelayer.h"
#include "mwidget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSettings>

DContext::DContext(MWidget *view, MLayerStack *layers, MLayerEdits *edits, MBrushList *brushes,
                   MColorList *colors, MPaletteList *palettes, QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
    , ui(new Ui::DContext)
    , m_view(view)
    , m_layers(layers)
    , m_edits(edits)
    , m_brushes(brushes)
    , m_connector(new MConnector(this))
{
    ui->setupUi(this);
    ui->brushSizeWidget->setBrushes(brushes);
    ui->brushListWidget->setBrushes(brushes);
    ui->colorHistoWidget->setColors(colors);
    ui->paletteWidget->panel()->setLists(palettes, colors);
    QSettings settings;
    settings.beginGroup(QStringLiteral("ContextDialog"));
    // Translucency is on unless stored otherwise, and it also drops the window shadow.
    const bool translucent = settings.value(QStringLiteral("translucent"), true).toBool();
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setWindowFlag(Qt::NoDropShadowWindowHint, translucent);
    ui->brushSizeWidget->setVisible(settings.value(QStringLiteral("showBrushSizes"), true).toBool());
    ui->paletteWidget->setVisible(settings.value(QStringLiteral("showColorPalette"), true).toBool());
    ui->colorHistoWidget->setVisible(settings.value(QStringLiteral("showColorHisto"), true).toBool());
    ui->brushListWidget->setVisible(settings.value(QStringLiteral("showBrushList"), true).toBool());
    setFocus(Qt::PopupFocusReason);
    // Filling before connectEditors keeps setValue on the slider from starting a pending opacity
    // change.
    fillFromLayer();
    connectEditors();
}

DContext::~DContext()
{
    delete ui;
}

void DContext::place(const QPointF &viewPosition)
{
    if (!m_view)
        return;
    const QPoint global = m_view->mapToGlobal(viewPosition.toPoint());
    const int w = width();
    const int h = height();
    // Centred on the point, with its left and top edges no smaller than the view's x and y: a
    // point at global (100, 80) with a 300 by 200 panel gives (-50, -20), raised to (0, 0) when
    // the view sits at (0, 0).
    setGeometry(qMax(m_view->x(), global.x() - w / 2), qMax(m_view->y(), global.y() - h / 2), w, h);
}

void DContext::connectEditors()
{
    // The slider's release closes the panel, and closing passes through done(), which records the
    // move.
    m_connector->add(connect(ui->opacitySlider, &QSlider::valueChanged, this, &DContext::setLayerOpacity))
        ->add(connect(ui->opacitySlider, &QSlider::sliderReleased, this, &DContext::doClose))
        ->add(connect(ui->visibleCheckBox, &QCheckBox::clicked, this, &DContext::setLayerVisible))
        ->add(connect(ui->lockedCheckBox, &QCheckBox::clicked, this, &DContext::setLayerLocked))
        ->add(connect(ui->colorHistoWidget, &MColorHistoWidget::colorChanged, this, &DContext::doClose))
        ->add(connect(ui->brushSizeWidget, &MBrushSizeWidget::brushSizeChanged, this, &DContext::setBrushSize))
        ->add(connect(ui->paletteWidget, &MColorSwatchWidget::colorChanged, this, &DContext::doClose));
}

MTextureLayer *DContext::currentLayer() const
{
    // Null without a layer stack as well.
    return m_view && m_layers ? m_layers->current() : nullptr;
}

void DContext::fillFromLayer()
{
    MTextureLayer *layer = currentLayer();
    ui->opacitySlider->setEnabled(layer);
    ui->visibleCheckBox->setEnabled(layer);
    ui->lockedCheckBox->setEnabled(layer);
    ui->groupBox->setEnabled(layer);
    if (layer) {
        // Opacity 0-1 shown as 0-100 on the slider; 0.375 truncates to 37.
        ui->opacitySlider->setValue(int(layer->opacity() * 100));
        ui->visibleCheckBox->setChecked(layer->visible());
        ui->lockedCheckBox->setChecked(layer->locked());
        ui->groupBox->setTitle(layer->name());
    } else {
        ui->groupBox->setTitle(tr("No layer"));
    }
    // Stepping needs more than one layer.
    const bool several = m_view && m_layers && m_layers->count() > 1;
    ui->previousLayerButton->setEnabled(several);
    ui->nextLayerButton->setEnabled(several);
}

// The slider shows its opacity on the layer as it moves; the change is one
// step of the document's history once the slider lets go of that layer.
void DContext::setLayerOpacity(int value)
{
    MTextureLayer *layer = currentLayer();
    if (!layer)
        return;
    // Only the first move of a gesture keeps the row and the starting opacity, so a whole drag
    // becomes one step.
    if (m_opacityRow < 0) {
        m_opacityRow = m_layers->currentRow();
        m_opacityBefore = layer->opacity();
    }
    // Slider 55 gives opacity 0.55.
    layer->setOpacity(value / 100.0);
    m_view->repaintView();
}

void DContext::recordOpacity()
{
    const int row = m_opacityRow;
    // Cleared first, so that each gesture is recorded at most once.
    m_opacityRow = -1;
    MTextureLayer *layer = m_view && m_layers ? m_layers->at(row) : nullptr;
    if (!layer || !m_edits)
        return;
    const double after = layer->opacity();
    // A slider moved back to where it started leaves no history step.
    if (qFuzzyCompare(after, m_opacityBefore))
        return;
    layer->setOpacity(m_opacityBefore);
    // The step carries the starting and final opacity, as before and after.
    m_edits->updateLayerProperties(row, {{"opacity", m_opacityBefore}}, {{"opacity", after}});
}

void DContext::setLayerFlag(const char *property, bool value)
{
    // A pending opacity goes into the history before the flag's step.
    recordOpacity();
    MTextureLayer *layer = currentLayer();
    // No step when the flag already has the value; the name is read as a Qt property, and a name
    // the layer lacks reads false.
    if (layer && m_edits && layer->property(property).toBool() != value)
        m_edits->updateLayerProperties(m_layers->currentRow(), {{property, !value}}, {{property, value}});
    doClose();
}

void DContext::setLayerVisible(bool value)
{
    setLayerFlag("visible", value);
}

void DContext::setLayerLocked(bool value)
{
    setLayerFlag("locked", value);
}

void DContext::done(int result)
{
    // Every way of closing, the slider's release included, reaches here, so a pending opacity is
    // never lost.
    recordOpacity();
    QDialog::done(result);
}

void DContext::setBrushSize(double size)
{
    // The library is held through QPointer, so one that has gone reads null.
    MBrush *brush = m_brushes ? m_brushes->currentBrush() : nullptr;
    if (!brush)
        return;
    // The chosen size becomes the radius: picking 20 sets radius 20.
    brush->setRadius(size);
    doClose();
}

void DContext::on_previousLayerButton_clicked()
{
    if (!m_view || !m_edits)
        return;
    recordOpacity();
    // Disconnected so that filling the controls for the new layer sets nothing on it.
    m_connector->disconnectAll();
    m_edits->previousLayer();
    fillFromLayer();
    connectEditors();
}

void DContext::on_nextLayerButton_clicked()
{
    if (!m_view || !m_edits)
        return;
    recordOpacity();
    m_connector->disconnectAll();
    m_edits->nextLayer();
    fillFromLayer();
    connectEditors();
}

void DContext::on_setupButton_clicked()
{
    // Modal; the sections it chooses are read only when a panel is built, so they show from the
    // next panel on.
    DContextSetup setup(this);
    setup.exec();
}

void DContext::doClose()
{
    close();
}

void DContext::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DContext::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A half-opaque grey backing; with a translucent background, what lies beneath shows through
    // it.
    painter.setOpacity(0.5);
    painter.fillRect(rect(), QColor(220, 220, 220));
}
