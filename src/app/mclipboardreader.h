#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QList>
#include <QPair>
#include <QString>

class QMimeData;

// The image another program offers on the clipboard, read over a display
// connection apart from the framework's that never waits for the program:
// the framework's read waits up to five seconds for each answer, format after
// format, with the window held, so that a program that does not answer
// (stopped, or busy) held the window for minutes. The caller asks for what
// came between passes of the window's events and decides how long it waits.
// The readers of the process share one connection, each with a window of its
// own that the answers come to.
class MClipboardReader
{
public:
    // The most bytes an answer may take, past which the format is taken as
    // not given: the room a paste makes sure of before it reads.
    static constexpr qint64 mostBytes = qint64(64) << 20;
    // How long another program is given to answer, in all: the painter
    // hears why within five seconds when it does not.
    static constexpr int waitMsecs = 4500;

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

    // False where the reader cannot read (no X display, or its server
    // refused the connection).
    bool usable() const { return m_display != nullptr; }
    // The framework's own look at the clipboard where it never waits on
    // another program: the program's own offer, or any where the windows
    // are on no X display. Null where it would wait (a reader reads there).
    static const QMimeData *frameworkOffer();
    // Takes in the answers that came, waiting up to waitMsecs for one.
    State poll(int waitMsecs);
    State state() const { return m_state; }
    // Once read, whether an image format is offered, or text.
    bool offersImage() const { return m_offersImage; }
    bool offersText() const { return m_offersText; }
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
    Extent m_extent = WholeImage;
    State m_state = Read;
    bool m_offersImage = false;
    bool m_offersText = false;
    // The target asked for; 0 once the offer is read.
    unsigned long m_asked = 0;
    bool m_inParts = false;
    QByteArray m_parts;
    // Image formats offered and not asked for yet: atom and name.
    QList<QPair<unsigned long, QString>> m_waiting;
    QList<QPair<QString, QByteArray>> m_read;
};
