/*
 * Keeps what the clipboard offers known between pastes: each clipboard change drops any reading
 * still going and, when another program owns the clipboard and an offer-only reader is usable,
 * polls that reader on a 50 ms timer until it has read or MClipboardReader::waitMsecs passed. The
 * result is kept in the flags, the reader freed, and changed emitted.
 */
#include "mclipboardoffer.h"

#include "mclipboardreader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

MClipboardOffer::MClipboardOffer(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &MClipboardOffer::check);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MClipboardOffer::clipboardChanged);
    // Run once here so the offer is known before the first change.
    clipboardChanged();
}

MClipboardOffer::~MClipboardOffer() = default;

bool MClipboardOffer::offersImage() const
{
    if (m_readHere)
        return m_image;
    // Another program's that cannot be read here: the paste tells why.
    const QMimeData *data = MClipboardReader::frameworkOffer();
    // No framework offer means another program's on X, counted as an image so the paste explains.
    return data ? data->hasImage() : !QGuiApplication::clipboard()->ownsClipboard();
}

bool MClipboardOffer::offersText() const
{
    if (m_readHere)
        return m_text;
    const QMimeData *data = MClipboardReader::frameworkOffer();
    return data && data->hasText();
}

void MClipboardOffer::clipboardChanged()
{
    m_reader.reset();
    m_timer.stop();
    m_image = false;
    m_text = false;
    m_readHere = false;
    if (!QGuiApplication::clipboard()->ownsClipboard()) {
        auto reader = std::make_unique<MClipboardReader>(MClipboardReader::OfferOnly);
        m_readHere = reader->usable();
        if (m_readHere) {
            m_reader = std::move(reader);
            m_clock.start();
            m_timer.start();
            check();
            return;
        }
    }
    emit changed();
}

void MClipboardOffer::check()
{
    if (!m_reader)
        return;
    const MClipboardReader::State state = m_reader->poll(0);
    // Poll with zero wait: the timer paces the looks, never blocking the events.
    if (state == MClipboardReader::Reading && m_clock.elapsed() < MClipboardReader::waitMsecs)
        return;
    // A reading given up at waitMsecs counts as an image offer; text counts only when fully read.
    m_image = state == MClipboardReader::Reading || m_reader->offersImage();
    m_text = state == MClipboardReader::Read && m_reader->offersText();
    m_reader.reset();
    m_timer.stop();
    emit changed();
}
