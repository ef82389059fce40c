/*
 * Shows one of the TypeCount picker images described by kPickers. Panels are filled pixel by pixel
 * through fillPanel, while wheels are painted ring by ring through drawRing and drawHueDisc. The
 * image is rebuilt at widget size on every resize and type change, and the type is stored in
 * MSettings. Picking reads the pixel under the cursor, pulled onto round images first. setColor
 * searches the image for a near pixel to place the marker, and (-1, -1) stands for no marker.
 */
#include "mcolorgradientwidget.h"

#include "msettings.h"

#include <QConicalGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {
// Saturation and value down one band of a panel: each starts at a level at
// the top of the image and changes by a slope times the fraction of its height.
struct Band
{
    double saturation;
    double saturationSlope;
    double value;
    double valueSlope;
};

// A ring of hue segments around the image's centre, of the image's smaller
// side divided by part, less that side times shrink / of.
struct Ring
{
    // Of a 300-pixel side, {1, 1, 3.0} gives 300 - 100 = 200 across and {2, 0, 6.0} gives 150;
    // size / part divides as integers.
    int part;
    int shrink;
    double of;
    double saturation;
    double value;
};

// A picker image: a panel, hue across and its upper and lower bands down, or
// a wheel of rings drawn outermost first, with the hue disc inside.
struct Picker
{
    Band upper;
    Band lower;
    int firstRing;
    int rings;
    bool hueDisc;
};

constexpr int kSegments = 20;
constexpr double kThird = 1 / 3.0;
constexpr double kTwoThirds = 2 / 3.0;

// Pickers take consecutive slices: ring 0 alone, rings 1-3, 4-6 and 7-12.
constexpr Ring kRings[] = {
    {1, 0, 1.0, 1.0, 1.0},
    // Saturation falling inwards.
    {1, 0, 3.0, 1.0, 1.0}, {1, 1, 3.0, 1.0 - kThird, 1.0}, {1, 2, 3.0, 1.0 - kTwoThirds, 1.0},
    // Value falling inwards.
    {1, 0, 3.0, 1.0, 1.0}, {1, 1, 3.0, 1.0, 1.0 - kThird}, {1, 2, 3.0, 1.0, 1.0 - kTwoThirds},
    // Saturation in the outer half, then value in the inner half.
    {1, 0, 6.0, 1.0, 1.0}, {1, 1, 6.0, 1.0 - kThird, 1.0}, {1, 2, 6.0, 1.0 - kTwoThirds, 1.0},
    {2, 0, 6.0, 1.0, 1.0}, {2, 1, 6.0, 1.0, 1.0 - kThird}, {2, 2, 6.0, 1.0, 1.0 - kTwoThirds},
};

constexpr Band kNoBand{0.0, 0.0, 0.0, 0.0};
// Saturation held at 1, value falling from 1 at the top to 0 at the bottom; 0.5 at mid-height.
constexpr Band kValueDown{1.0, 0.0, 1.0, -1.0};
constexpr Band kSaturationDown{1.0, -1.0, 1.0, 0.0};

// Types 0-2 are panels, the ones with no rings; 3 and up are round, as pickPosition assumes. In
// the third, saturation rises from 0 to 1 down the upper half while value falls from 1 to 0 down
// the lower half.
constexpr Picker kPickers[] = {
    {kValueDown, kValueDown, 0, 0, false},
    {kSaturationDown, kSaturationDown, 0, 0, false},
    // From white through the pure hue to black.
    {{0.0, 2.0, 1.0, 0.0}, {1.0, 0.0, 2.0, -2.0}, 0, 0, false},
    {kNoBand, kNoBand, 0, 1, true},
    {kNoBand, kNoBand, 1, 3, false},
    {kNoBand, kNoBand, 4, 3, false},
    {kNoBand, kNoBand, 7, 6, false},
};
// Adding a type without its picker fails to compile.
static_assert(sizeof(kPickers) / sizeof(kPickers[0]) == MColorGradientWidget::TypeCount, "a picker a type");

void fillPanel(QImage &image, const Picker &picker)
{
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        // Bands switch at mid-height, but down is a fraction of the whole height, so the lower
        // band's slopes act on 0.5 up to 1.
        const Band &band = y < h / 2 ? picker.upper : picker.lower;
        const double down = double(y) / h;
        const double s = qBound(0.0, band.saturation + band.saturationSlope * down, 1.0);
        const double v = qBound(0.0, band.value + band.valueSlope * down, 1.0);
        // Written as 32-bit pixels; resizeEvent makes the image ARGB32.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = QColor::fromHsvF(double(x) / w, s, v, 1.0).rgba();
    }
}

// Segments overlap the next by one degree so that no seam shows between them.
void drawRing(QPainter &painter, const QImage &image, const Ring &ring)
{
    const int size = qMin(image.width(), image.height());
    const double diameter = size / ring.part - size * ring.shrink / ring.of;
    const QRectF square((image.width() - diameter) / 2.0, (image.height() - diameter) / 2.0, diameter, diameter);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kSegments; ++i) {
        painter.setBrush(QColor::fromHsvF(double(i) / kSegments, ring.saturation, ring.value, 1.0));
        // Qt's angles are sixteenths of a degree, so 5760 is a full turn and each of 20 segments
        // spans 288.
        painter.drawPie(square, i * 5760 / kSegments, 5760 / kSegments + 16);
    }
}

// Every hue around, fading to white in the middle, a little inside the rim.
void drawHueDisc(QPainter &painter, const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    const int size = qMin(w, h);
    // The inset is a tenth of the side, kept within 3 to 25: side 100 gives 10, 500 gives 25, 20
    // gives 3.
    const int inset = qBound(3, size / 10, 25);
    const QRectF disc = QRectF((w - size) / 2.0, (h - size) / 2.0, size, size).adjusted(inset, inset, -inset, -inset);
    QConicalGradient hues(disc.center(), 0);
    // Stops at i / 23 for i from 0 to 22; a last stop at hue 1.0 closes the circle.
    for (int i = 0; double(i) / 23 < 1.0; ++i)
        hues.setColorAt(double(i) / 23, QColor::fromHsvF(double(i) / 23, 1.0, 1.0, 1.0));
    hues.setColorAt(1.0, QColor::fromHsvF(1.0, 1.0, 1.0, 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(hues);
    painter.drawEllipse(disc);
    // White at the centre, fading to transparent at the rim, over the hues.
    QRadialGradient white(disc.center(), disc.width() / 2.0);
    white.setColorAt(0.0, Qt::white);
    white.setColorAt(1.0, Qt::transparent);
    painter.setBrush(white);
    painter.drawEllipse(disc);
}
} // namespace

MColorGradientWidget::MColorGradientWidget(QWidget *parent)
    : QWidget(parent)
{
    const int stored = MSettings::instance()->gradientPanelIndex();
    // A stored index out of range falls back to type 0.
    m_type = stored >= 0 && stored < TypeCount ? stored : 0;
    setFocusPolicy(Qt::ClickFocus);
}

void MColorGradientWidget::setType(int type)
{
    if (type < 0 || type >= TypeCount)
        return;
    // An invalid type returns before anything changes, the stored setting included.
    createImage(type);
    m_type = type;
    MSettings::instance()->set_gradientPanelIndex(type);
    // The old marker means nothing on the new image.
    m_pickPoint = QPoint(-1, -1);
    update();
}

void MColorGradientWidget::createImage(int type)
{
    createPickerImage(m_image, type);
}

void MColorGradientWidget::setColor(const QColor &color)
{
    placeMarker(color);
    update();
}

void MColorGradientWidget::placeMarker(const QColor &color)
{
    if (!color.isValid()) {
        m_pickPoint = QPoint(-1, -1);
        return;
    }
    const QRgb wanted = color.rgb();
    // The pixel just picked keeps the marker: others may show the same colour.
    if (m_image.rect().contains(m_pickPoint) && m_image.pixel(m_pickPoint) == wanted) {
        m_pickedColor = color;
        return;
    }
    // Levels per channel: a colour the image shows no nearer than this has
    // no place on it.
    constexpr int nearEnough = 16;
    // Starting one past nearEnough, only a distance of 16 or less can win, and an exact match ends
    // the search: wanted (200, 100, 50) and pixel (190, 104, 60) are 10 apart.
    int best = nearEnough + 1;
    QPoint at(-1, -1);
    for (int y = 0; y < m_image.height() && best > 0; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        for (int x = 0; x < m_image.width(); ++x) {
            // Pixels outside the wheels, or on their soft edges, are skipped.
            if (qAlpha(line[x]) != 255)
                continue;
            const int distance = qMax(qMax(qAbs(qRed(line[x]) - qRed(wanted)), qAbs(qGreen(line[x]) - qGreen(wanted))),
                                      qAbs(qBlue(line[x]) - qBlue(wanted)));
            if (distance < best) {
                best = distance;
                at = QPoint(x, y);
            }
        }
    }
    m_pickPoint = at;
    // With no match, the marker hides and the picked colour stays as it was.
    if (at != QPoint(-1, -1))
        m_pickedColor = color;
}

void MColorGradientWidget::createPickerImage(QImage &image, int type)
{
    // A null image, before the first resize, draws nothing.
    if (type < 0 || type >= TypeCount || image.isNull())
        return;
    // The cleared background stays alpha 0, which placeMarker skips.
    image.fill(Qt::transparent);
    const Picker &picker = kPickers[type];
    if (picker.rings == 0) {
        fillPanel(image, picker);
        return;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < picker.rings; ++i)
        drawRing(painter, image, kRings[picker.firstRing + i]);
    if (picker.hueDisc)
        drawHueDisc(painter, image);
}

QPoint MColorGradientWidget::pickPosition(const QPoint &pos) const
{
    // Negative coordinates, from a drag past the top or left edge, become 0.
    int x = qMax(pos.x(), 0);
    int y = qMax(pos.y(), 0);
    const int size = qMin(m_image.width(), m_image.height());
    if (m_type >= 3) {
        const QPoint c = m_image.rect().center();
        const double dx = x - c.x();
        const double dy = y - c.y();
        const double distance = std::sqrt(dx * dx + dy * dy);
        // A point outside the circle is pulled along its direction to 2 pixels inside the rim;
        // acos gives 0 to pi, and points above the centre take the reflected angle. With centre
        // (99, 99) and side 200, (250, 99) becomes (197, 99).
        if (distance > size / 2.0) {
            const double r = size / 2.0 - 2.0;
            float angle = std::acos(float(dx / distance));
            if (pos.y() < c.y())
                angle = float(2.0 * M_PI) - angle;
            x = int(std::trunc(std::cos(angle) * r + c.x()));
            y = int(std::trunc(std::sin(angle) * r + c.y()));
        }
    }
    return QPoint(x, y);
}

void MColorGradientWidget::pick(const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    const QPoint p = pickPosition(pos);
    if (m_image.rect().contains(p)) {
        QColor color = m_image.pixelColor(p);
        // Soft edges of the wheels are partly transparent; the picked colour is made opaque.
        color.setAlpha(255);
        m_pickedColor = color;
        m_pickPoint = p;
        // Emitted only for points inside the image; any other point just repaints.
        emit colorChanged(color, modifiers);
    }
    update();
}

void MColorGradientWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawImage(0, 0, m_image);
    if (m_pickPoint == QPoint(-1, -1))
        return;
    // A 16-pixel disc of the picked colour, with a grey outer and a white inner rim.
    const QRectF marker(m_pickPoint.x() - 8.0, m_pickPoint.y() - 8.0, 16.0, 16.0);
    painter.setBrush(m_pickedColor);
    painter.setPen(QPen(Qt::gray));
    painter.drawEllipse(marker);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white));
    painter.drawEllipse(marker.adjusted(1, 1, -1, -1));
}

void MColorGradientWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_image = QImage(size(), QImage::Format_ARGB32);
    createImage(m_type);
    // Pixel positions change with the size, so the marker is searched for again.
    if (m_pickPoint != QPoint(-1, -1))
        placeMarker(m_pickedColor);
}

void MColorGradientWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    pick(event->pos(), event->modifiers());
}

void MColorGradientWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with any button held keeps picking.
    if (event->buttons() != Qt::NoButton)
        pick(event->pos(), event->modifiers());
}

void MColorGradientWidget::keyPressEvent(QKeyEvent *event)
{
    // Up and Down step through the types, stopping at either end.
    if (event->key() == Qt::Key_Up)
        setType(qMax(m_type - 1, 0));
    else if (event->key() == Qt::Key_Down)
        setType(qMin(m_type + 1, TypeCount - 1));
    else
        QWidget::keyPressEvent(event);
}
