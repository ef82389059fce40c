#include "mclipboardreader.h"

#include "mxdisplay.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <utility>

#ifdef KALMI_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace {
constexpr qint64 kMostBytes = MClipboardReader::mostBytes;

#ifdef KALMI_HAVE_X11
Display *display(void *display)
{
    return static_cast<Display *>(display);
}

// The connection every reader of the process reads over, opened at the
// first read and kept: a clipboard that changes often opened one each time.
struct Connection
{
    Display *display = nullptr;
    Atom clipboard = None;
    Atom targets = None;
    Atom incremental = None;
    Atom property = None;
    // The windows of the readers alive; answers to any other are dropped.
    QSet<unsigned long> windows;
};

// Null while the windows' server cannot be reached; tried again next time.
Connection *connection()
{
    static Connection shared;
    if (!shared.display) {
        // Only where the window itself lives on an X display, the same one.
        Display *x = static_cast<Display *>(MXDisplay::open());
        if (!x)
            return nullptr;
        shared.display = x;
        shared.clipboard = XInternAtom(x, "CLIPBOARD", False);
        shared.targets = XInternAtom(x, "TARGETS", False);
        shared.incremental = XInternAtom(x, "INCR", False);
        shared.property = XInternAtom(x, "KALMI_CLIPBOARD_READ", False);
    }
    return &shared;
}

Bool toWindow(Display *, XEvent *event, XPointer window)
{
    return event->xany.window == *reinterpret_cast<const Window *>(window) ? True : False;
}

Bool toNoReader(Display *, XEvent *event, XPointer windows)
{
    return reinterpret_cast<const QSet<unsigned long> *>(windows)->contains(event->xany.window) ? False : True;
}

// Answers that came after their reader went.
void dropStray(Connection *shared)
{
    XEvent event;
    while (XCheckIfEvent(shared->display, &event, toNoReader, reinterpret_cast<XPointer>(&shared->windows))) {
    }
}
#endif
} // namespace

MClipboardReader::MClipboardReader(Extent extent)
    : m_extent(extent)
{
#ifdef KALMI_HAVE_X11
    Connection *shared = connection();
    if (!shared)
        return;
    Display *x = shared->display;
    m_display = x;
    m_window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    shared->windows.insert(m_window);
    // Before the first question: the parts of a long answer are told by
    // property changes.
    XSelectInput(x, m_window, PropertyChangeMask);
    m_owner = XGetSelectionOwner(x, shared->clipboard);
    if (m_owner == None)
        return;
    m_state = Reading;
    ask(shared->targets);
#endif
}

MClipboardReader::~MClipboardReader()
{
#ifdef KALMI_HAVE_X11
    // An answer still coming finds no window; what came is dropped.
    if (m_display) {
        Connection *shared = connection();
        shared->windows.remove(m_window);
        XDestroyWindow(shared->display, m_window);
        XFlush(shared->display);
        dropStray(shared);
    }
#endif
}

void MClipboardReader::ask(unsigned long target)
{
#ifdef KALMI_HAVE_X11
    m_asked = target;
    m_inParts = false;
    m_parts.clear();
    const Connection *shared = connection();
    XConvertSelection(display(m_display), shared->clipboard, target, shared->property, m_window, CurrentTime);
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
    Connection *shared = connection();
    dropStray(shared);
    // Only the answers to this reader's window: others' wait for them.
    XEvent event;
    bool came = false;
    while (m_state == Reading && XCheckIfEvent(x, &event, toWindow, reinterpret_cast<XPointer>(&m_window))) {
        take(&event);
        came = true;
    }
    if (!came && m_state == Reading && waitMsecs > 0) {
        pollfd readable{ConnectionNumber(x), POLLIN, 0};
        ::poll(&readable, 1, waitMsecs);
        while (m_state == Reading && XCheckIfEvent(x, &event, toWindow, reinterpret_cast<XPointer>(&m_window)))
            take(&event);
    }
    // A program killed while it answers never ends its answer.
    if (m_state == Reading && XGetSelectionOwner(x, shared->clipboard) != m_owner)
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
        if (type == connection()->incremental) {
            m_inParts = true;
            return;
        }
        formatRead(bytes);
        return;
    }
    if (e->type == PropertyNotify && m_inParts && e->xproperty.window == m_window
        && e->xproperty.atom == connection()->property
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
    const Atom property = connection()->property;
    long offset = 0;
    unsigned long after = 0;
    do {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long items = 0;
        unsigned char *data = nullptr;
        // Read without deleting until the end, or the rest would be lost.
        if (XGetWindowProperty(x, m_window, property, offset, 1 << 20, False, AnyPropertyType, &actualType,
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
    XDeleteProperty(x, m_window, property);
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
    if (m_asked == connection()->targets) {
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
                m_offersText = m_offersText || name == "UTF8_STRING" || name == "STRING" || name == "TEXT"
                               || name.startsWith("text/plain");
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

const QMimeData *MClipboardReader::frameworkOffer()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The framework's read of another program's offer on X waits for each
    // answer, format after format.
    if (!clipboard->ownsClipboard() && !MXDisplay::name().isEmpty())
        return nullptr;
    return clipboard->mimeData();
}

QMimeData *MClipboardReader::mimeData() const
{
    auto *data = new QMimeData;
    for (const auto &format : m_read)
        data->setData(format.first, format.second);
    return data;
}
