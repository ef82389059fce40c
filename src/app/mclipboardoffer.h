#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class MClipboardReader;

// What the clipboard offers, as far as a command that pastes must know it
// before the paste: whether an image is there, and text. Another program's
// offer is read without waiting on that program (MClipboardReader), its
// answer looked for between passes of the events and given up after
// MClipboardReader::waitMsecs; the program's own offer, and the clipboard
// where the windows are on no X display, the framework tells at once.
class MClipboardOffer : public QObject
{
    Q_OBJECT
public:
    explicit MClipboardOffer(QObject *parent = nullptr);
    ~MClipboardOffer() override;

    // An offer whose reading is still going on or was given up counts as
    // one: the paste tells the painter why nothing comes.
    bool offersImage() const;
    // Only text that was read offered: a paste of text reads through the
    // framework, which would wait on a program that does not answer.
    bool offersText() const;

signals:
    // What is offered is known anew.
    void changed();

private:
    void clipboardChanged();
    void check();

    std::unique_ptr<MClipboardReader> m_reader;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_image = false;
    bool m_text = false;
    // Whether the offer is another program's, read here.
    bool m_readHere = false;
};
