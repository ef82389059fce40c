#pragma once

#include "mshaderobject.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QVector>

#include <functional>

// Keeps a view answering whatever an effect's program does: a layer's
// effect is drawn in parts, each waited for, and one that would hold the
// frame longer than about two seconds is switched off in the view (the
// layer shows without it) for as long as a layer carries it with the same
// values. The document keeps the effect; removing it or changing its values
// tries it again. A draw call cannot be stopped once submitted, so the
// parts start small and grow only as fast as their times allow.
class MSlowEffects : public QObject
{
    Q_OBJECT
public:
    explicit MSlowEffects(QObject *parent = nullptr);

    // What one frame of an effect may take, what a part aims at, and how
    // long an effect is measured before its pace can switch it off (seconds).
    static constexpr double frameLimit = 2.0;
    static constexpr double partTarget = 0.1;
    static constexpr double measuring = 0.25;
    // The pixels of the first part, which measures the effect.
    static constexpr int firstPart = 4096;

    bool isSwitchedOff(const MShaderObject::ShaderState &state) const;
    // Draws the area (window pixels) part by part through draw(part),
    // waiting for each with finish(). False when the effect was switched
    // off on the way: undrawn holds the parts it did not draw.
    bool drawInParts(const QRect &area, const MShaderObject::ShaderState &state,
                     const std::function<void(const QRect &)> &draw, const std::function<void()> &finish,
                     QVector<QRect> *undrawn);
    // Forgets the effects switched off, and the paces kept, that no layer
    // carries any more.
    void keepOnly(const QList<MShaderObject::ShaderState> &carried);

    // The rows of the rectangle holding at most that many pixels, from its
    // low or high edge (or, when a row holds more, its first columns, at
    // least one); rest gets what is left.
    static QRect cut(const QRect &rect, qint64 pixels, bool fromHigh, QRect *rest);

    // What the painter is told of effects (named group/description) that
    // are switched off, in the view as when a run of them is refused: pairs
    // of an effect and a layer the view shows without it, each effect told
    // once with all its layers.
    static QString switchedOffText(const QList<QPair<QString, QString>> &effectsAndLayers);
    // What the painter is told when a run of a hidden effect is refused.
    static QString hiddenText(const QString &layer, const QString &name);

signals:
    // An effect was switched off in the view (its id).
    void switchedOff(const QString &id);

private:
    // The index of the pace kept for the state, or -1.
    int paceOf(const MShaderObject::ShaderState &state) const;
    void rememberPace(const MShaderObject::ShaderState &state, double pace);

    QList<MShaderObject::ShaderState> m_off;
    // Seconds a pixel, as each effect drew in its last frame: its next
    // frame starts with a part that pace allows.
    QList<QPair<MShaderObject::ShaderState, double>> m_paces;
};
