#pragma once

#include "mdocumentsettings.h"

#include <QObject>

class MUndoMemory;

// The preferences a document works with, taken from the settings: for when
// it is made (current()), and handed on (changed) whenever one of them
// changes. Keeps the setting "undoMemorySize" the total its history holds in
// memory. Lives as long as the document, as its child.
class MDocumentPreferences : public QObject
{
    Q_OBJECT
public:
    // The memory is the document history's; whoever made the document
    // hands changed on to it.
    MDocumentPreferences(QObject *document, MUndoMemory *memory);
    ~MDocumentPreferences() override;

    // The preferences a document works with, as the settings hold them now.
    static MDocumentSettings current();

signals:
    void changed(const MDocumentSettings &settings);

private slots:
    void update();
};
