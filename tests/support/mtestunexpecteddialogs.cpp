/*
 * Polls for a modal dialog every 20 ms while started, rejects it so its event loop returns, and
 * records its class name.
 */
#include "mtestunexpecteddialogs.h"

#include <QApplication>
#include <QDialog>

MTestUnexpectedDialogs::MTestUnexpectedDialogs()
{
    m_watch.setInterval(20);
    QObject::connect(&m_watch, &QTimer::timeout, [this]() {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            m_shown << QString::fromLatin1(dialog->metaObject()->className());
            // Rejecting ends the dialog's exec(), so the test code that opened it carries on
            // instead of blocking.
            dialog->reject();
        }
    });
}

void MTestUnexpectedDialogs::start()
{
    m_watch.start();
}

void MTestUnexpectedDialogs::stop()
{
    m_watch.stop();
}
