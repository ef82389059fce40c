#pragma once

#include <QColor>
#include <QSize>
#include <QString>

// The preferences a document works with, handed to it by whoever makes it
// (and again whenever one of them changes): the document floor reads no
// settings itself. The defaults are those of a fresh installation.
struct MDocumentSettings
{
    // What a new document starts with, and what reset() goes back to.
    QSize size = QSize(1000, 1000);
    int paperType = 1;
    QColor paperColor = QColor(255, 255, 255, 255);
    QString paperName = QStringLiteral("paper-01.jpg");
    bool autoExtent = true;
    int paintMargin = 20;
    // Taken when the document is made only.
    int undoLimit = 32;

    // Followed as they change.
    // Tiles keep their smaller levels up to date, and passes sample them.
    bool generateMipmaps = true;
    // Megabytes the history keeps in memory before its oldest backups
    // spill to disk.
    double undoMemoryMax = 256.0;
};
