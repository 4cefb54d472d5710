#include "Signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vortan::cli {

namespace {

constexpr std::array<int, 3> StopSignals = {SIGHUP, SIGINT, SIGTERM};

volatile std::sig_atomic_t g_stopSignal = 0;
int g_notifierRead = -1;
int g_notifierWrite = -1;

extern "C" void OnStopSignal(int signal)
{
    const int savedErrno = errno;
    if (g_stopSignal == 0) {
        g_stopSignal = signal;
    }
    const char byte = 0;
    // The pipe is non-blocking: once it is full it is readable anyway, and that is all it is for.
    [[maybe_unused]] const ssize_t written = ::write(g_notifierWrite, &byte, 1);
    errno = savedErrno;
}

} // namespace

bool InstallStopHandlers()
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // A closed pipe and a file-size limit are write errors to report, not deaths.
    if (::sigaction(SIGPIPE, &ignore, nullptr) != 0 || ::sigaction(SIGXFSZ, &ignore, nullptr) != 0) {
        return false;
    }

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    g_notifierRead = ends[0];
    g_notifierWrite = ends[1];

    struct sigaction stop
    {
    };
    stop.sa_handler = OnStopSignal;
    stop.sa_flags = 0; // no SA_RESTART
    sigemptyset(&stop.sa_mask);
    for (const int signal : StopSignals) {
        sigaddset(&stop.sa_mask, signal);
    }
    for (const int signal : StopSignals) {
        struct sigaction previous
        {
        };
        if (::sigaction(signal, nullptr, &previous) != 0) {
            return false;
        }
        if (previous.sa_handler == SIG_IGN) {
            continue; // e.g. a background job of a non-interactive shell
        }
        if (::sigaction(signal, &stop, nullptr) != 0) {
            return false;
        }
    }
    return true;
}

int StopSignal()
{
    return g_stopSignal;
}

int StopNotifier()
{
    return g_notifierRead;
}

} // namespace vortan::cli
