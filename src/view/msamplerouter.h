#pragma once

#include "mevent.h"

#include <QList>
#include <QPointF>
#include <QPointer>

#include <functional>

class MControl;
class MTools;

// Hands the view's samples on: to the on-canvas controls first, then to the
// tools' registry. The first sample of a gesture reaches the tools as its
// press; a tool with a size hears the press only once the pointer travelled
// that far, or with the release of a click that never did; a release reaches
// the tools only after a press did.
class MSampleRouter
{
public:
    // The controls are the view's, read at every sample; the callback runs
    // whenever one of them takes a sample.
    MSampleRouter(const QList<MControl *> &controls, std::function<void()> controlTook);

    MTools *tools() const;
    void setTools(MTools *tools);
    // Canvas pixels a drag must cover before the current tool hears of it; 0
    // without a registry or a tool.
    double toolSize() const;
    // A gesture starts: its first sample is taken as its press.
    void expectPress() { m_pressPending = true; }
    void forgetPress() { m_pressPending = false; }
    // A press reached the tools and its release has not.
    bool pressDelivered() const { return m_pressDelivered; }
    // The canvas position of the last sample handed on.
    QPointF lastPosition() const { return m_lastPosition; }

    void route(MEvent *e);
    void deliver(MEvent *e);

private:
    const QList<MControl *> &m_controls;
    std::function<void()> m_controlTook;
    QPointer<MTools> m_tools;
    QPointF m_lastPosition;
    // The press a sized tool has not been given yet.
    MEvent m_heldPress;
    bool m_pressPending = false;
    // A press reached the tools and its release has not.
    bool m_pressDelivered = false;
};
