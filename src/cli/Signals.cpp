// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Signals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vortan::cli {

namespace {

constexpr std::array<int, 3> StopSignals = {SIGHUP, SIGINT, SIGTERM};

// Read by every thread of a job, written by the handler: an atomic that needs no lock is both
// data-race free and safe in a signal handler.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The stopping signals this program handles (not those it found ignored), in StopSignals' order.
std::array<bool, StopSignals.size()> g_handled{};
int g_notifierRead = -1;
int g_notifierWrite = -1;

extern "C" void OnStopSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
    // The next stop of any kind ends the program at once (sigaction is async-signal-safe).
    struct sigaction fallBack
    {
    };
    fallBack.sa_handler = SIG_DFL;
    sigemptyset(&fallBack.sa_mask);
    for (std::size_t i = 0; i < StopSignals.size(); ++i) {
        if (g_handled[i]) {
            ::sigaction(StopSignals[i], &fallBack, nullptr);
        }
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
    // No SA_RESTART: a blocked read or write returns EINTR. SA_RESETHAND, and the handler for the
    // others: a second stop ends the program at once, as with dd; an unnamed new file vanishes
    // with it.
    stop.sa_flags = SA_RESETHAND;
    sigemptyset(&stop.sa_mask);
    for (const int signal : StopSignals) {
        sigaddset(&stop.sa_mask, signal);
    }
    for (std::size_t i = 0; i < StopSignals.size(); ++i) {
        const int signal = StopSignals[i];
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
        g_handled[i] = true;
    }
    return true;
}

int StopSignal()
{
    return g_stopSignal.load();
}

int StopNotifier()
{
    return g_notifierRead;
}

} // namespace vortan::cli
