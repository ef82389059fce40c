/*
 * Builds the state a stamp pass depends on besides the stamps, from a brush's evaluated values
 * indexed by setting. It copies the uniform settings in their listed order and turns the border
 * colour from HSV into RGBA. It also gathers the six blend values and records the layer-below,
 * texture, selection, counter and painted-area facts. v must hold a value at every setting index
 * read here.
 */
#include "mstampstate.h"

#include "mbrushsettinginfolist.h"
#include "menum.h"

#include <QColor>

namespace {
// Any non-zero value gives 1, negatives included: 0.3 and -2 both give 1.
int flag(double value)
{
    return value != 0.0 ? 1 : 0;
}

} // namespace

// Each component is clamped to 0..1 first, so a hue of 1.2 gives 1.0 and the -1 hue of an
// achromatic colour gives 0. Alpha is always opaque.
QColor MStampState::hsvColor(double h, double s, double v)
{
    return QColor::fromHsvF(qBound(0.0, h, 1.0), qBound(0.0, s, 1.0), qBound(0.0, v, 1.0), 1.0);
}

MStampState MStampState::of(const double *v, const QPointF &offset, bool hasBelow, int belowMask, bool hasTexture,
                            bool clipToSelection, int stampCount, const QRectF &painted, bool engine)
{
    MStampState state;
    const QVector<int> &settings = MBrushSettingInfoList::uniformSettings();
    state.settings.reserve(settings.size());
    for (int setting : settings)
        state.settings.append(v[setting]);
    const QColor border = hsvColor(v[MEnum::bsBorderColorHue], v[MEnum::bsBorderColorSaturation],
                                   v[MEnum::bsBorderColorValue]);
    state.borderColor = {float(border.redF()), float(border.greenF()), float(border.blueF()), float(border.alphaF())};
    // The factors go in setting order: the defaults (1, 771, 1, 771) make
    // premultiplied source-over on colour and alpha.
    state.blend = {int(v[MEnum::bsRgbBlendEquation]),     int(v[MEnum::bsAlphaBlendEquation]),
                   int(v[MEnum::bsSourceRgbBlendMode]),   int(v[MEnum::bsSourceAlphaBlendMode]),
                   int(v[MEnum::bsDestinationRgbBlendMode]), int(v[MEnum::bsDestinationAlphaBlendMode])};
    state.hasBelow = hasBelow;
    // Without a layer below, both fields are 0 whatever the settings hold. With one, inheritUnder
    // is 1 when either the setting or the below layer's mask is non-zero.
    state.inheritUnder = hasBelow ? (flag(v[MEnum::bsInheritAlphaUnder]) | (belowMask != 0 ? 1 : 0)) : 0;
    state.alphaEquation = hasBelow ? belowMask : 0;
    state.hasTexture = hasTexture;
    state.clipToSelection = clipToSelection;
    state.stampCount = stampCount;
    state.painted = painted;
    state.offset = offset;
    state.engine = engine;
    state.features = MStampFeatures::fromValues(v, state.hasTexture, state.clipToSelection, state.inheritUnder != 0);
    return state;
}
