/*
 * Logs the system configuration once the window is idle: a repeating timer calls look, which waits
 * while the window is busy or was stirred, and finish stops the timer, then dumps and signals only
 * the first time.
 */
#include "msystemconfigdump.h"

#include "mopengl.h"

MSystemConfigDump::MSystemConfigDump(QObject *parent)
    : QObject(parent)
{
    m_watch.setInterval(lookIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &MSystemConfigDump::look);
}

MSystemConfigDump::~MSystemConfigDump()
{
    // Owed to the log whatever happened before.
    finish();
}

void MSystemConfigDump::start()
{
    if (m_logged || m_watch.isActive())
        return;
    // The first look only begins the quiet moment.
    m_stirred = true;
    m_watch.start();
}

void MSystemConfigDump::look()
{
    const bool busy = m_busy && m_busy();
    if (busy || m_stirred) {
        // Clearing the flag means the next tick, if nothing stirs it again, finishes.
        m_stirred = false;
        return;
    }
    finish();
}

void MSystemConfigDump::finish()
{
    m_watch.stop();
    if (m_logged)
        return;
    m_logged = true;
    MOpenGL::dumpSystemConfig();
    emit logged();
}
