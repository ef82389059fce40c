#pragma once

#include "mdocumentsettings.h"

#include <QObject>

class MCanvas;

// Hands a document the preferences it works with, taken from the settings:
// when it is made (current()) and again whenever one of them changes. Keeps
// the setting "undoMemorySize" the total its history holds in memory. Lives
// as long as the document, as its child.
class MDocumentPreferences : public QObject
{
    Q_OBJECT
public:
    explicit MDocumentPreferences(MCanvas *document);
    ~MDocumentPreferences() override;

    // The preferences a document works with, as the settings hold them now.
    static MDocumentSettings current();

private slots:
    void update();

private:
    MCanvas *m_document;
};
