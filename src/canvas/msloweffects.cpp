#include "msloweffects.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <limits>

namespace {
qint64 pixelsOf(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// A part is at most this many times the one before: a part that happened
// to draw little (a margin the effect discards) must not hand a large one
// an effect that is slow elsewhere.
constexpr qint64 growth = 8;
} // namespace

MSlowEffects::MSlowEffects(QObject *parent)
    : QObject(parent)
{
}

bool MSlowEffects::isSwitchedOff(const MShaderObject::ShaderState &state) const
{
    return m_off.contains(state);
}

void MSlowEffects::keepOnly(const QList<MShaderObject::ShaderState> &carried)
{
    for (int i = m_off.size() - 1; i >= 0; --i) {
        if (!carried.contains(m_off.at(i)))
            m_off.removeAt(i);
    }
    for (int i = m_paces.size() - 1; i >= 0; --i) {
        if (!carried.contains(m_paces.at(i).first))
            m_paces.removeAt(i);
    }
}

QString MSlowEffects::switchedOffText(const QList<QPair<QString, QString>> &effectsAndLayers)
{
    QStringList effects;
    QList<QStringList> layers;
    for (const auto &pair : effectsAndLayers) {
        int at = effects.indexOf(pair.first);
        if (at < 0) {
            at = effects.size();
            effects.append(pair.first);
            layers.append(QStringList());
        }
        if (!layers[at].contains(pair.second))
            layers[at].append(pair.second);
    }
    QStringList told;
    for (int i = 0; i < effects.size(); ++i) {
        const QStringList &names = layers.at(i);
        QString listed = names.value(0);
        if (names.size() > 1) {
            listed = QCoreApplication::translate("MSlowEffects", "%1 and %2")
                         .arg(names.mid(0, names.size() - 1).join(QStringLiteral(", ")), names.last());
        }
        told.append(names.size() > 1
                        ? QCoreApplication::translate("MSlowEffects", "The effect %1 takes too long to draw: the view "
                                                                      "shows the layers %2 without it.")
                              .arg(effects.at(i), listed)
                        : QCoreApplication::translate("MSlowEffects", "The effect %1 takes too long to draw: the view "
                                                                      "shows the layer %2 without it.")
                              .arg(effects.at(i), listed));
    }
    if (told.isEmpty())
        return QString();
    told.append(effects.size() > 1 ? QCoreApplication::translate("MSlowEffects", "Remove the effects or change their settings.")
                                   : QCoreApplication::translate("MSlowEffects", "Remove the effect or change its settings."));
    return told.join(QLatin1Char(' '));
}

QString MSlowEffects::hiddenText(const QString &layer, const QString &name)
{
    return QCoreApplication::translate("MSlowEffects",
                                       "The effect %1 is hidden: the view shows the layer %2 without it. "
                                       "Show the effect, or remove it.")
        .arg(name, layer);
}

QRect MSlowEffects::cut(const QRect &rect, qint64 pixels, bool fromHigh, QRect *rest)
{
    *rest = QRect();
    if (pixelsOf(rect) <= pixels)
        return rect;
    if (pixels >= rect.width()) {
        const int rows = int(qMin<qint64>(rect.height() - 1, pixels / rect.width()));
        if (fromHigh) {
            *rest = rect.adjusted(0, 0, 0, -rows);
            return QRect(rect.x(), rect.y() + rect.height() - rows, rect.width(), rows);
        }
        *rest = rect.adjusted(0, rows, 0, 0);
        return QRect(rect.x(), rect.y(), rect.width(), rows);
    }
    // Less than a row: columns of the whole height, at least one.
    const int columns = int(qBound<qint64>(1, pixels / rect.height(), rect.width() - 1));
    *rest = rect.adjusted(columns, 0, 0, 0);
    return QRect(rect.x(), rect.y(), columns, rect.height());
}

bool MSlowEffects::drawInParts(const QRect &area, const MShaderObject::ShaderState &state,
                               const std::function<void(const QRect &)> &draw, const std::function<void()> &finish,
                               QVector<QRect> *undrawn)
{
    if (area.isEmpty())
        return true;
    // What the frame drew before is not the effect's time.
    finish();
    QElapsedTimer clock;
    clock.start();
    // The first part is a band across the middle, where the layer is
    // drawn, as large as the pace this effect kept before allows; then the
    // rest on both sides, from the middle outwards.
    const int known = paceOf(state);
    const double before = known < 0 ? 0.0 : m_paces.at(known).second;
    const qint64 firstPixels = before > 0.0 ? qMax<qint64>(firstPart, qint64(partTarget / before)) : firstPart;
    const int rows = int(qBound<qint64>(1, firstPixels / qMax(1, area.width()), area.height()));
    const QRect first(area.x(), area.y() + (area.height() - rows) / 2, area.width(), rows);
    struct Pending
    {
        QRect rect;
        bool fromHigh;
    };
    QList<Pending> pending;
    const QRect low(area.x(), area.y(), area.width(), first.y() - area.y());
    const QRect high(area.x(), first.y() + rows, area.width(), area.y() + area.height() - first.y() - rows);
    if (!low.isEmpty())
        pending.append({low, true});
    if (!high.isEmpty())
        pending.append({high, false});

    QRect part = first;
    double perPixel = 0.0;
    // The pace of the largest part, where the wait's own cost counts least.
    double pace = 0.0;
    qint64 largest = 0;
    qint64 left = pixelsOf(area);
    // The effect's time is told from the end of the first part: that part
    // may hold the driver's one-off work for a program it has not drawn
    // with yet, which on a busy machine alone can outlast the frame.
    qint64 measuredFrom = -1;
    for (;;) {
        const qint64 start = clock.nsecsElapsed();
        draw(part);
        finish();
        const qint64 drawn = pixelsOf(part);
        const double took = double(clock.nsecsElapsed() - start) / 1e9;
        perPixel = took / double(drawn);
        if (drawn >= largest) {
            largest = drawn;
            pace = perPixel;
        }
        left -= drawn;
        if (pending.isEmpty()) {
            rememberPace(state, pace);
            return true;
        }
        if (measuredFrom < 0) {
            measuredFrom = clock.nsecsElapsed();
            largest = 0;
        } else {
            // What is left would hold the frame too long at that pace, told
            // by a part long enough for the waits between parts to count little.
            const double spent = double(clock.nsecsElapsed() - measuredFrom) / 1e9;
            if (spent > frameLimit
                || (spent > measuring && took > partTarget / 2 && spent + double(left) * perPixel > frameLimit)) {
                m_off.append(state);
                for (const Pending &p : qAsConst(pending))
                    undrawn->append(p.rect);
                emit switchedOff(state.id);
                return false;
            }
        }
        const qint64 paced = perPixel > 0.0 ? qint64(partTarget / perPixel) : std::numeric_limits<qint64>::max();
        const qint64 allowed = qMax<qint64>(64, qMin(paced, drawn * growth));
        Pending &next = pending.first();
        QRect rest;
        part = cut(next.rect, allowed, next.fromHigh, &rest);
        if (rest.isEmpty())
            pending.removeFirst();
        else
            next.rect = rest;
    }
}

int MSlowEffects::paceOf(const MShaderObject::ShaderState &state) const
{
    for (int i = 0; i < m_paces.size(); ++i) {
        if (m_paces.at(i).first == state)
            return i;
    }
    return -1;
}

void MSlowEffects::rememberPace(const MShaderObject::ShaderState &state, double pace)
{
    const int known = paceOf(state);
    if (known >= 0)
        m_paces[known].second = pace;
    else
        m_paces.append({state, pace});
}
