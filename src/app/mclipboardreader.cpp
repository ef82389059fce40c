#include "mclipboardreader.h"

#include "mxdisplay.h"

#include <QImageReader>
#include <QMimeData>

#include <algorithm>
#include <utility>

#ifdef KALMI_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace {
// More than any picture the document takes: a program that sends on and on
// must not grow the answer until the process runs out of memory.
constexpr int kMostBytes = 1 << 30;

#ifdef KALMI_HAVE_X11
Display *display(void *display)
{
    return static_cast<Display *>(display);
}
#endif
} // namespace

MClipboardReader::MClipboardReader(Extent extent)
    : m_extent(extent)
{
#ifdef KALMI_HAVE_X11
    // Only where the window itself lives on an X display, the same one.
    Display *x = static_cast<Display *>(MXDisplay::open());
    if (!x)
        return;
    m_display = x;
    m_clipboard = XInternAtom(x, "CLIPBOARD", False);
    m_targets = XInternAtom(x, "TARGETS", False);
    m_incremental = XInternAtom(x, "INCR", False);
    m_property = XInternAtom(x, "KALMI_CLIPBOARD_READ", False);
    m_window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    // Before the first question: the parts of a long answer are told by
    // property changes.
    XSelectInput(x, m_window, PropertyChangeMask);
    m_owner = XGetSelectionOwner(x, m_clipboard);
    if (m_owner == None)
        return;
    m_state = Reading;
    ask(m_targets);
#endif
}

MClipboardReader::~MClipboardReader()
{
#ifdef KALMI_HAVE_X11
    // The window goes with the connection; an answer still coming finds
    // no one.
    if (m_display)
        XCloseDisplay(display(m_display));
#endif
}

void MClipboardReader::ask(unsigned long target)
{
#ifdef KALMI_HAVE_X11
    m_asked = target;
    m_inParts = false;
    m_parts.clear();
    XConvertSelection(display(m_display), m_clipboard, target, m_property, m_window, CurrentTime);
    XFlush(display(m_display));
#else
    Q_UNUSED(target)
#endif
}

MClipboardReader::State MClipboardReader::poll(int waitMsecs)
{
#ifdef KALMI_HAVE_X11
    Display *x = display(m_display);
    if (!x || m_state != Reading)
        return m_state;
    if (!XPending(x) && waitMsecs > 0) {
        pollfd connection{ConnectionNumber(x), POLLIN, 0};
        ::poll(&connection, 1, waitMsecs);
    }
    while (m_state == Reading && XPending(x)) {
        XEvent event;
        XNextEvent(x, &event);
        take(&event);
    }
    // A program killed while it answers never ends its answer.
    if (m_state == Reading && XGetSelectionOwner(x, m_clipboard) != m_owner)
        m_state = Gone;
#else
    Q_UNUSED(waitMsecs)
#endif
    return m_state;
}

void MClipboardReader::take(const void *event)
{
#ifdef KALMI_HAVE_X11
    const auto *e = static_cast<const XEvent *>(event);
    if (e->type == SelectionNotify && e->xselection.requestor == m_window && e->xselection.target == m_asked
        && !m_inParts) {
        // None: the program refused that format.
        if (e->xselection.property == None) {
            formatRead(QByteArray());
            return;
        }
        unsigned long type = 0;
        int format = 0;
        const QByteArray bytes = readProperty(&type, &format);
        // Its deletion asked for the first part.
        if (type == m_incremental) {
            m_inParts = true;
            return;
        }
        formatRead(bytes);
        return;
    }
    if (e->type == PropertyNotify && m_inParts && e->xproperty.window == m_window && e->xproperty.atom == m_property
        && e->xproperty.state == PropertyNewValue) {
        unsigned long type = 0;
        int format = 0;
        const QByteArray part = readProperty(&type, &format);
        // An empty part ends the answer; one past the bound is taken as a
        // format the program did not give.
        if (part.isEmpty() || part.size() > kMostBytes - m_parts.size()) {
            m_inParts = false;
            formatRead(part.isEmpty() ? std::exchange(m_parts, QByteArray()) : QByteArray());
            m_parts.clear();
        } else {
            m_parts += part;
        }
    }
#else
    Q_UNUSED(event)
#endif
}

QByteArray MClipboardReader::readProperty(unsigned long *type, int *format)
{
    QByteArray bytes;
#ifdef KALMI_HAVE_X11
    Display *x = display(m_display);
    long offset = 0;
    unsigned long after = 0;
    do {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long items = 0;
        unsigned char *data = nullptr;
        // Read without deleting until the end, or the rest would be lost.
        if (XGetWindowProperty(x, m_window, m_property, offset, 1 << 20, False, AnyPropertyType, &actualType,
                               &actualFormat, &items, &after, &data)
                != Success
            || actualType == None) {
            if (data)
                XFree(data);
            break;
        }
        *type = actualType;
        *format = actualFormat;
        // Xlib hands 32-bit items as longs.
        const int size = actualFormat == 32 ? int(sizeof(long)) : actualFormat / 8;
        const qint64 length = qint64(items) * size;
        const bool tooLong = length > kMostBytes - bytes.size();
        if (data && items > 0 && !tooLong)
            bytes.append(reinterpret_cast<const char *>(data), int(length));
        if (data)
            XFree(data);
        if (tooLong) {
            bytes.clear();
            break;
        }
        // The offset counts 32-bit units.
        offset += long(items) * actualFormat / 32;
    } while (after > 0);
    XDeleteProperty(x, m_window, m_property);
    XFlush(x);
#else
    Q_UNUSED(type)
    Q_UNUSED(format)
#endif
    return bytes;
}

void MClipboardReader::formatRead(const QByteArray &bytes)
{
#ifdef KALMI_HAVE_X11
    if (m_asked == m_targets) {
        const int count = bytes.size() / int(sizeof(long));
        QVector<Atom> atoms(count);
        std::copy_n(reinterpret_cast<const long *>(bytes.constData()), count, atoms.begin());
        QVector<char *> names(count, nullptr);
        if (count > 0 && XGetAtomNames(display(m_display), atoms.data(), count, names.data())) {
            const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
            QList<QPair<unsigned long, QString>> others;
            for (int i = 0; i < count; ++i) {
                const QByteArray name = names.at(i);
                XFree(names.at(i));
                if (!name.startsWith("image/"))
                    continue;
                // What a decoder here reads comes first; the rest keep the
                // offer's order.
                (readable.contains(name) ? m_waiting : others).append({atoms.at(i), QString::fromLatin1(name)});
            }
            m_waiting += others;
        }
        m_offersImage = !m_waiting.isEmpty();
        if (m_extent == OfferOnly)
            m_waiting.clear();
        askNextFormat();
        return;
    }
    m_read.append({m_waiting.takeFirst().second, bytes});
    if (!bytes.isEmpty()) {
        m_waiting.clear();
        m_asked = 0;
        m_state = Read;
        return;
    }
    askNextFormat();
#else
    Q_UNUSED(bytes)
#endif
}

void MClipboardReader::askNextFormat()
{
    if (m_waiting.isEmpty()) {
        m_asked = 0;
        m_state = Read;
        return;
    }
    ask(m_waiting.first().first);
}

QMimeData *MClipboardReader::mimeData() const
{
    auto *data = new QMimeData;
    for (const auto &format : m_read)
        data->setData(format.first, format.second);
    return data;
}
