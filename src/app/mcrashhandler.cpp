#include "mcrashhandler.h"

#include "mregularfile.h"

#include <QDateTime>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KALMI_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KALMI_UNDER_SANITIZER 1
#endif
#endif

namespace {

struct FatalSignal
{
    int number;
    const char *text;
};

const FatalSignal kSignals[] = {
    {SIGSEGV, "SIGSEGV (invalid memory access)"},
    {SIGABRT, "SIGABRT (aborted)"},
    {SIGBUS, "SIGBUS (bus error)"},
    {SIGFPE, "SIGFPE (arithmetic error)"},
    {SIGILL, "SIGILL (illegal instruction)"},
};

// Everything the handler reads is set before it is installed; the log's
// descriptor is replaced in one step (dup) when the log is set aside.
int s_logDescriptor = -1;
QString s_logPath;
// The local time's distance from UTC when the log began: the handler may
// not ask for the time zone (its lock may be what the crash holds).
long s_utcOffset = 0;
// Big enough for the unwinder when the thread's own stack has overflowed.
alignas(16) char s_alternateStack[256 * 1024];

void writeAll(int descriptor, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(descriptor, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

size_t textLength(const char *text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

char *appendNumber(char *out, long value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + digits;
}

// "yyyy/MM/dd hh:mm:ss: ", as the log's other lines begin, without the C
// library's time functions (days to a civil date, proleptic Gregorian).
size_t timeStamp(char *out)
{
    const long seconds = long(::time(nullptr)) + s_utcOffset;
    long days = seconds / 86400;
    long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long monthIndex = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long year = yearOfEra + era * 400 + (month <= 2);
    char *p = out;
    p = appendNumber(p, year, 4);
    *p++ = '/';
    p = appendNumber(p, month, 2);
    *p++ = '/';
    p = appendNumber(p, day, 2);
    *p++ = ' ';
    p = appendNumber(p, rest / 3600, 2);
    *p++ = ':';
    p = appendNumber(p, rest / 60 % 60, 2);
    *p++ = ':';
    p = appendNumber(p, rest % 60, 2);
    *p++ = ':';
    *p++ = ' ';
    return size_t(p - out);
}

void report(int descriptor, const char *stamp, size_t stampLength, const char *name, void *const *frames, int count)
{
    static const char before[] = "Fatal signal ";
    static const char after[] = ", the program ends. Backtrace:\n";
    writeAll(descriptor, stamp, stampLength);
    writeAll(descriptor, before, sizeof(before) - 1);
    writeAll(descriptor, name, textLength(name));
    writeAll(descriptor, after, sizeof(after) - 1);
    backtrace_symbols_fd(frames, count, descriptor);
}

void onFatalSignal(int number, siginfo_t *, void *)
{
    const char *name = "unknown";
    for (const FatalSignal &known : kSignals) {
        if (known.number == number)
            name = known.text;
    }
    char stamp[32];
    const size_t stampLength = timeStamp(stamp);
    void *frames[64];
    const int count = backtrace(frames, 64);
    if (s_logDescriptor >= 0)
        report(s_logDescriptor, stamp, stampLength, name, frames, count);
    report(STDERR_FILENO, stamp, stampLength, name, frames, count);
    // The default action is back (SA_RESETHAND): the signal, held until the
    // handler returns, then ends the program as it would have without it. A
    // fault raises its signal again anyway when its instruction runs again.
    ::raise(number);
}

} // namespace

bool MCrashHandler::isAvailable()
{
#ifdef KALMI_UNDER_SANITIZER
    return false;
#else
    return true;
#endif
}

void MCrashHandler::reopenLog()
{
    if (s_logPath.isEmpty())
        return;
    MRegularFile log(s_logPath);
    if (!log.openForAppending(false))
        return;
    if (s_logDescriptor >= 0)
        ::dup3(log.handle(), s_logDescriptor, O_CLOEXEC);
    else
        s_logDescriptor = ::fcntl(log.handle(), F_DUPFD_CLOEXEC, 0);
    log.close();
}

bool MCrashHandler::install(const QString &logPath)
{
    if (!isAvailable())
        return false;
    static bool installed = false;
    if (installed)
        return true;
    installed = true;

    s_logPath = logPath;
    MRegularFile log(logPath);
    if (log.openForAppending(false))
        s_logDescriptor = ::fcntl(log.handle(), F_DUPFD_CLOEXEC, 0);
    log.close();
    s_utcOffset = QDateTime::currentDateTime().offsetFromUtc();
    // The first call loads the unwinder (libgcc_s), which a handler could
    // not do safely.
    void *frame[1];
    backtrace(frame, 1);

    stack_t stack{};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = sizeof(s_alternateStack);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const FatalSignal &known : kSignals)
        ::sigaction(known.number, &action, nullptr);
    return true;
}
