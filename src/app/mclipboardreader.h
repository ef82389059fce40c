#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QMimeData;

// The image another program offers on the clipboard, read over a display
// connection of the reader's own that never waits for the program: the
// framework's read waits up to five seconds for each answer, format after
// format, with the window held, so that a program that does not answer
// (stopped, or busy) held the window for minutes. The caller asks for what
// came between passes of the window's events and decides how long it waits.
class MClipboardReader
{
public:
    enum State {
        Reading,
        // The offer's image formats are read, up to the first that holds bytes.
        Read,
        // The program that made the offer left the clipboard before it answered.
        Gone,
    };

    // What is read: the image itself, or only whether one is offered.
    enum Extent { WholeImage, OfferOnly };
    explicit MClipboardReader(Extent extent = WholeImage);
    ~MClipboardReader();
    MClipboardReader(const MClipboardReader &) = delete;
    MClipboardReader &operator=(const MClipboardReader &) = delete;

    // False where the reader cannot read (no X display): the caller reads
    // through the framework.
    bool usable() const { return m_display != nullptr; }
    // Takes in the answers that came, waiting up to waitMsecs for one.
    State poll(int waitMsecs);
    State state() const { return m_state; }
    // Once read, whether an image format is offered.
    bool offersImage() const { return m_offersImage; }
    // The image formats read, in the order offered, with their bytes (empty
    // where the program gave none); the caller owns it.
    QMimeData *mimeData() const;

private:
    // Asks the clipboard's owner for the offer in the format (an atom).
    void ask(unsigned long target);
    void take(const void *event);
    // The property the answer came in, deleted as it is read.
    QByteArray readProperty(unsigned long *type, int *format);
    // The answer for the current format is whole: on to the next.
    void formatRead(const QByteArray &bytes);
    void askNextFormat();

    void *m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_owner = 0;
    unsigned long m_clipboard = 0;
    unsigned long m_targets = 0;
    unsigned long m_incremental = 0;
    unsigned long m_property = 0;
    Extent m_extent = WholeImage;
    State m_state = Read;
    bool m_offersImage = false;
    // The target asked for; 0 once the offer is read.
    unsigned long m_asked = 0;
    bool m_inParts = false;
    QByteArray m_parts;
    // Image formats offered and not asked for yet: atom and name.
    QList<QPair<unsigned long, QString>> m_waiting;
    QList<QPair<QString, QByteArray>> m_read;
};
