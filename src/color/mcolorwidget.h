/*
 * Declares the colour chooser widget, which keeps one current colour in m_color and shows it in a
 * picker image, six sliders and a colour strip. Both setColor slots lead into the same update; the
 * protected on* slots turn one part's change into a whole colour and pass it on. The accessors
 * hand out the parts themselves.
 */
#pragma once

#include <QColor>
#include <QWidget>

class MColorGradientWidget;
class MColorList;
class MColorListWidget;
class MColorSlider;
class MConnector;
class QComboBox;

// The colour dock's chooser: a picker image, hue/saturation/value and
// red/green/blue sliders, and the strip of generated and recent colours.
// Every part sets the colour through MColorList and the panel follows it.
class MColorWidget : public QWidget
{
    Q_OBJECT
public:
    // Sets the painter's colours of the list and follows them.
    explicit MColorWidget(MColorList *colors, QWidget *parent = nullptr);

    MColorList *colors() const { return m_colors; }

    QColor color() const { return m_color; }
    MColorGradientWidget *gradientWidget() const { return m_gradient; }
    MColorListWidget *colorListWidget() const { return m_colorList; }
    QComboBox *typeCombo() const { return m_typeCombo; }
    QComboBox *generatorCombo() const { return m_generatorCombo; }
    MColorSlider *hueSlider() const { return m_hue; }
    MColorSlider *saturationSlider() const { return m_saturation; }
    MColorSlider *valueSlider() const { return m_value; }
    MColorSlider *redSlider() const { return m_red; }
    MColorSlider *greenSlider() const { return m_green; }
    MColorSlider *blueSlider() const { return m_blue; }

public slots:
    void setColor(const QColor &color, Qt::KeyboardModifiers modifiers);
    // Same as the two-argument form with no modifiers.
    void setColor(const QColor &color);

signals:
    void colorChanged(const QColor &color, Qt::KeyboardModifiers modifiers);

protected slots:
    void onHue(int value);
    void onSaturation(int value);
    void onValue(int value);
    void onRed(int value);
    void onGreen(int value);
    void onBlue(int value);
    void onAlpha(int value);
    void onType(int type);
    void onGradient(const QColor &color, Qt::KeyboardModifiers modifiers);

private:
    MColorSlider *addSlider(int maximum, const QString &toolTip);
    void connectParts();
    void showColor(const QColor &color);

    MColorList *m_colors;
    // The colour last passed to setColor; the RGB slots change one channel of it.
    QColor m_color = Qt::black;
    // Holds the internal connections that setColor drops and makes again.
    MConnector *m_connector;
    MColorGradientWidget *m_gradient = nullptr;
    MColorListWidget *m_colorList = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QComboBox *m_generatorCombo = nullptr;
    // Also keeps a grey's hue, which m_color cannot hold.
    MColorSlider *m_hue = nullptr;
    MColorSlider *m_saturation = nullptr;
    MColorSlider *m_value = nullptr;
    MColorSlider *m_red = nullptr;
    MColorSlider *m_green = nullptr;
    MColorSlider *m_blue = nullptr;
};
