// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliHarness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// Starts vortan-cli as a child process, feeds its standard input, gathers both outputs and reports
// how it ended; a pseudo-terminal and small file helpers serve the tests around it. The Child
// constructor makes the pipes and spawns, write() and waitUntilInputRead() can act on the running
// child, and finish() polls the pipes until they close, then reaps it. A descriptor or pid of -1
// means closed, redirected, never started or already reaped, and the code relies on this to skip
// it. Problems in the harness itself are reported as test failures rather than thrown.
extern char** environ;

namespace vortan::clitest {

namespace {

// Only a hang guard: nothing here should take more than a few seconds.
constexpr auto HangLimit = std::chrono::seconds(120);
constexpr int TerminalWaitMs = 20000;

// Takes the descriptor by reference and resets it to -1, so closing twice does nothing and cannot
// hit a number the system has since handed out again.
void CloseIfOpen(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

void IgnoreSigpipeHere()
{
    // A child that exits without reading its input must not kill the test.
    static const bool done = [] {
        // This holds for the whole test process: a write to a child that has gone now fails with
        // EPIPE, which write() and finish() take as the end of feeding.
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

} // namespace

Child::Child(const std::vector<std::string>& arguments, const std::vector<Redirect>& redirects)
{
    IgnoreSigpipeHere();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int* const ours[3] = {&m_in, &m_out, &m_err};
    int theirs[3] = {-1, -1, -1};
    for (int fd = 0; fd < 3; ++fd) {
        bool redirected = false;
        for (const Redirect& redirect : redirects) {
            redirected = redirected || redirect.fd == fd;
        }
        if (redirected) {
            continue;
        }
        int ends[2];
        // O_CLOEXEC keeps this process's ends out of the child. Had the child inherited the
        // writing end of its own input, it would never see end of file. The copies made by dup2 do
        // not carry the flag.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2: " << std::strerror(errno);
            return;
        }
        *ours[fd] = fd == 0 ? ends[1] : ends[0];
        theirs[fd] = fd == 0 ? ends[0] : ends[1];
        posix_spawn_file_actions_adddup2(&actions, theirs[fd], fd);
    }
    // These run in the child after the dup2 actions. The mode 0644 counts only when the flags
    // include O_CREAT.
    for (const Redirect& redirect : redirects) {
        posix_spawn_file_actions_addopen(&actions, redirect.fd, redirect.path.c_str(), redirect.flags, 0644);
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, and SIGPIPE is ignored here, so the child needs
    // these put back to their defaults. The empty mask likewise undoes whatever this thread
    // blocks.
    for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) {
        sigaddset(&defaults, signal);
    }
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    // The session is set up before the file actions run, so a terminal they open becomes its own.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> words = {VORTAN_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of `words`, so that vector must neither change nor go away
    // before the spawn.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int failed = ::posix_spawn(&m_pid, VORTAN_CLI_PATH, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child has its own copies by now. If this process kept the writing ends of the outputs,
    // finish() would never read end of file and would run into its hang limit.
    for (int& fd : theirs) {
        CloseIfOpen(fd);
    }
    if (failed != 0) {
        // posix_spawn returns its error instead of setting errno, and leaves the pid unspecified
        // on failure. With -1, finish() returns a default outcome and the destructor kills
        // nothing.
        m_pid = -1;
        ADD_FAILURE() << "posix_spawn: " << std::strerror(failed);
    }
}

Child::~Child()
{
    CloseIfOpen(m_in);
    CloseIfOpen(m_out);
    CloseIfOpen(m_err);
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

void Child::write(const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = ::write(m_in, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return; // the child stopped reading; its outcome tells the rest
        }
        done += static_cast<std::size_t>(put);
    }
}

bool Child::waitUntilInputRead()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        int pending = 0;
        // On a pipe, either end tells how many bytes wait in it.
        if (::ioctl(m_in, FIONREAD, &pending) != 0) {
            return false;
        }
        // An empty pipe proves that the child has taken the bytes, not that it has finished
        // working on them.
        if (pending == 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Child::closeOutput()
{
    CloseIfOpen(m_out);
}

Outcome Child::finish(const std::string& input, bool keepInputOpen)
{
    Outcome outcome;
    if (m_pid <= 0) {
        return outcome;
    }
    // Input and outputs take turns in one loop. A blocking write of a large input could wait on a
    // full pipe while the child waits for its own full output to be read.
    if (m_in >= 0) {
        ::fcntl(m_in, F_SETFL, ::fcntl(m_in, F_GETFL) | O_NONBLOCK);
    }
    std::size_t fed = 0;
    const auto deadline = std::chrono::steady_clock::now() + HangLimit;
    for (;;) {
        // With an empty input this closes the pipe in the first round, and the child sees end of
        // file at once.
        if (m_in >= 0 && fed == input.size() && !keepInputOpen) {
            CloseIfOpen(m_in);
        }
        std::vector<pollfd> watched;
        if (m_in >= 0 && fed < input.size()) {
            watched.push_back({m_in, POLLOUT, 0});
        }
        if (m_out >= 0) {
            watched.push_back({m_out, POLLIN, 0});
        }
        if (m_err >= 0) {
            watched.push_back({m_err, POLLIN, 0});
        }
        // Once both outputs are closed there is nothing left to gather. Input still unfed does not
        // hold the loop when it is to stay open anyway.
        if (watched.empty() || (watched.size() == 1 && watched[0].fd == m_in && keepInputOpen)) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "vortan-cli did not finish; killed";
            ::kill(m_pid, SIGKILL);
            break;
        }
        // After EINTR the entries still have the zero revents they were built with, so the loop
        // below skips them and the next round polls again.
        if (::poll(watched.data(), watched.size(), 1000) < 0 && errno != EINTR) {
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            break;
        }
        for (const pollfd& entry : watched) {
            if (entry.revents == 0) {
                continue;
            }
            if (entry.fd == m_in) {
                const ssize_t put = ::write(m_in, input.data() + fed, input.size() - fed);
                if (put > 0) {
                    fed += static_cast<std::size_t>(put);
                } else if (errno != EAGAIN && errno != EINTR) {
                    fed = input.size(); // the child closed its input
                    CloseIfOpen(m_in);
                }
                continue;
            }
            char buffer[65536];
            const ssize_t got = ::read(entry.fd, buffer, sizeof buffer);
            if (got > 0) {
                (entry.fd == m_out ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // Resetting the member drops this output from the next round's list; `entry`
                // itself is only a copy.
                CloseIfOpen(entry.fd == m_out ? m_out : m_err);
            }
        }
    }
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    // Closed only after the child is reaped, so with keepInputOpen it never sees end of file while
    // it lives.
    CloseIfOpen(m_in);
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

Outcome RunCli(const std::vector<std::string>& arguments, const std::string& input,
               const std::vector<Redirect>& redirects)
{
    Child child(arguments, redirects);
    return child.finish(input);
}

PseudoTerminal::PseudoTerminal()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return;
    }
    // The slave can be opened only after grantpt and unlockpt have succeeded.
    m_slavePath = ::ptsname(m_master);
    m_slave = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        ADD_FAILURE() << "cannot open " << m_slavePath << ": " << std::strerror(errno);
    }
}

PseudoTerminal::~PseudoTerminal()
{
    CloseIfOpen(m_slave);
    CloseIfOpen(m_master);
}

void PseudoTerminal::type(const std::string& keys)
{
    ASSERT_EQ(::write(m_master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

bool PseudoTerminal::readAvailable(int timeoutMs)
{
    pollfd watched{m_master, POLLIN, 0};
    if (::poll(&watched, 1, timeoutMs) <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t got = ::read(m_master, buffer, sizeof buffer);
    if (got <= 0) {
        return false;
    }
    m_shown.append(buffer, static_cast<std::size_t>(got));
    return true;
}

// Stops at the first 100 ms in which nothing arrives.
void PseudoTerminal::drain()
{
    while (readAvailable(100)) {
    }
}

bool PseudoTerminal::waitFor(const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TerminalWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // The search restarts at m_consumed after each read, so a text split over two reads is
        // found. With "ab: ab: " shown, two waits for "ab: " move m_consumed to 4, then to 8; a
        // third needs new output.
        const std::size_t at = m_shown.find(text, m_consumed);
        if (at != std::string::npos) {
            m_consumed = at + text.size();
            return true;
        }
        readAvailable(100);
    }
    return false;
}

bool PseudoTerminal::echoOn() const
{
    termios attributes{};
    return ::tcgetattr(m_slave, &attributes) == 0 && (attributes.c_lflag & ECHO) != 0;
}

void PseudoTerminal::turnEchoOn()
{
    termios attributes{};
    if (::tcgetattr(m_slave, &attributes) == 0) {
        attributes.c_lflag |= ECHO | ICANON;
        ::tcsetattr(m_slave, TCSANOW, &attributes);
    }
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    test::WriteWholeFile(path, bytes);
}

std::string ReadFile(const std::string& path)
{
    std::optional<std::string> content = test::ReadWholeFile(path);
    EXPECT_TRUE(content) << "cannot read " << path;
    return content.value_or(std::string());
}

bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    // Stops at the end of the shorter string: "abc" against "abcd" gives sizes 3 and 4, first
    // difference at byte 3.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at;
}

} // namespace vortan::clitest
