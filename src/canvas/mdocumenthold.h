#pragma once

#include <QPointer>

class MDocumentEvents;

// The hold a step that runs in parts (an Apply, a merge, a render, a file
// written aside) keeps on the document for its whole length, owned by the
// step's runner: between the parts the window gets its events, and none of
// them may change or replace the document under the step. Holds nest; the
// document is free again once the last one goes (MDocumentEvents::holdEnded).
class MDocumentHold
{
public:
    explicit MDocumentHold(MDocumentEvents *events);
    ~MDocumentHold();
    MDocumentHold(const MDocumentHold &) = delete;
    MDocumentHold &operator=(const MDocumentHold &) = delete;

private:
    QPointer<MDocumentEvents> m_events;
};
