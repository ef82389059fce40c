#include "mendsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kWatched[] = {SIGTERM, SIGINT, SIGHUP};
// The pipe the handler writes the signal's number into; made once per
// process, since a handler may run at any moment.
int g_pipe[2] = {-1, -1};
// How many signals arrived that the event loop has not taken yet.
std::atomic<int> g_pending{0};

extern "C" void onEndSignal(int signal)
{
    const int saved = errno;
    // A second one, or one before the pipe exists, ends the process as it
    // would have: whoever sends it insists.
    if (g_pending.fetch_add(1) > 0 || g_pipe[1] < 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

MEndSignals::MEndSignals(QObject *parent)
    : QObject(parent)
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MEndSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kWatched)
        ::sigaction(signal, &action, nullptr);
}

MEndSignals::~MEndSignals()
{
    // Between two runs of the window (a restart) and after the last, the
    // signals end the process as they would have.
    for (const int signal : kWatched)
        std::signal(signal, SIG_DFL);
    g_pending = 0;
}

QString MEndSignals::name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

void MEndSignals::readPipe()
{
    char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit received(int(byte));
}
