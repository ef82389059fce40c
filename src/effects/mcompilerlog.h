#pragma once

#include <QList>
#include <QString>

// The messages of a GLSL compiler's log, with the line each one names. Mesa
// writes "0:LINE(COLUMN): error: ..."; other drivers "0(LINE) : error ...".
class MCompilerLog
{
public:
    struct Message
    {
        int line = 0;    // 0: the message names no line
        int column = 0;  // 0: not given
        QString text;    // after the position
    };

    // One message per non-empty line of the log.
    static QList<Message> messages(const QString &log);
    // The line the first message naming one names; 0 when none does.
    static int firstLine(const QString &log);
};
