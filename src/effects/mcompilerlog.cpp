/*
 * Splits a shader compiler log into one message per non-blank line, taking line and column numbers
 * from the two forms it knows; firstLine gives the first positive line number, or 0.
 */
#include "mcompilerlog.h"

#include <QRegularExpression>

QList<MCompilerLog::Message> MCompilerLog::messages(const QString &log)
{
    static const QRegularExpression mesaForm(QStringLiteral("^\\s*[0-9]+:(?<line>[0-9]+)[(](?<column>[0-9]+)[)]\\s*:?\\s*(?<text>.*)$"));
    static const QRegularExpression parenForm(QStringLiteral("^.*?[0-9][(](?<line>[0-9]+)[)]\\s*:?\\s*(?<text>.*)$"));
    QList<Message> messages;
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        Message message;
        message.text = line.trimmed();
        for (const QRegularExpression *expression : {&mesaForm, &parenForm}) {
            const QRegularExpressionMatch match = expression->match(line);
            if (!match.hasMatch())
                continue;
            message.line = match.captured(QStringLiteral("line")).toInt();
            message.column = match.captured(QStringLiteral("column")).toInt();
            message.text = match.captured(QStringLiteral("text")).trimmed();
            break;
        }
        messages.append(message);
    }
    return messages;
}

int MCompilerLog::firstLine(const QString &log)
{
    for (const Message &message : messages(log))
        if (message.line > 0)
            return message.line;
    return 0;
}
