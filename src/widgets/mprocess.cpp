/*
 * Wraps QProcess so that each chunk of standard output and each process error becomes text. The
 * text is emitted as a signal and, when a view is set, appended to that view.
 */
#include "mprocess.h"

#include <QPlainTextEdit>

MProcess::MProcess(QObject *parent)
    : QProcess(parent)
{
    connect(this, &QProcess::readyReadStandardOutput, this, &MProcess::readStdOutput);
    connect(this, &QProcess::errorOccurred, this, &MProcess::readError);
}

void MProcess::setTextEdit(QPlainTextEdit *edit)
{
    m_textEdit = edit;
    // Kept next to the pointer, and both are checked before each append.
    m_toTextEdit = edit != nullptr;
}

// Maps a QProcess error code to a short phrase. Codes not listed, such as UnknownError, fall to
// the default.
QString MProcess::errorName(QProcess::ProcessError error)
{
    switch (error) {
    case QProcess::FailedToStart:
        return QStringLiteral("file not found, resource error");
    case QProcess::Crashed:
        return QStringLiteral("crash error");
    case QProcess::Timedout:
        return QStringLiteral("timeout error");
    case QProcess::ReadError:
        return QStringLiteral("read error");
    case QProcess::WriteError:
        return QStringLiteral("write error");
    default:
        return QStringLiteral("unknown error");
    }
}

void MProcess::readStdOutput()
{
    // Programs on this system write UTF-8.
    const QString text = QString::fromUtf8(readAllStandardOutput());
    emit message(text);
    if (m_toTextEdit && m_textEdit)
        m_textEdit->appendPlainText(text);
}

void MProcess::readError()
{
    // The call is qualified because the class's own error signal hides the base class's getter.
    const QString text = QStringLiteral("Error: %1").arg(errorName(QProcess::error()));
    emit error(text);
    if (m_toTextEdit && m_textEdit)
        m_textEdit->appendPlainText(text);
}
