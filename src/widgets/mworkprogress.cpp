#include "mworkprogress.h"

#include "mwidgetutility.h"

#include <QApplication>
#include <QProgressDialog>

MWorkProgress::MWorkProgress(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

MWorkProgress::~MWorkProgress()
{
    end();
}

bool MWorkProgress::step(const QString &text, qint64 done, qint64 total)
{
    if (total >= 0 && done >= total) {
        end();
        return true;
    }
    if (!m_running) {
        m_running = true;
        m_clock.start();
    }
    if (!m_dialog && m_clock.elapsed() >= showAfter) {
        // Over whatever modal dialog asked for the work (the effect's
        // settings), so that it too waits.
        QWidget *parent = MWidgetUtility::dialogParent();
        m_dialog = new QProgressDialog(text, tr("Cancel"), 0, 1000, parent ? parent : m_window.data());
        m_dialog->setObjectName(QStringLiteral("workProgress"));
        m_dialog->setWindowTitle(text);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->show();
    }
    if (!m_dialog) {
        pass();
        return true;
    }
    // A step of several stages (a render, then its file written) names the one at work.
    if (m_dialog->labelText() != text)
        m_dialog->setLabelText(text);
    if (total < 0)
        m_dialog->setRange(0, 0);
    else
        m_dialog->setValue(int(qBound<qint64>(0, done * 1000 / qMax<qint64>(1, total), 999)));
    QCoreApplication::processEvents(QEventLoop::AllEvents, passMsecs);
    if (!m_dialog->wasCanceled())
        return true;
    end();
    return false;
}

void MWorkProgress::pass()
{
    // The painter's input waits for the work, as it would without the parts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, passMsecs);
}

void MWorkProgress::end()
{
    m_running = false;
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
}
