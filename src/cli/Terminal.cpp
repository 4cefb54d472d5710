// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Terminal.h"

#include "Io.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace vortan::cli {

namespace {

// An answer longer than this is read to its end but not kept: no key or reply is that long.
constexpr std::size_t MaxAnswerBytes = 64 * 1024;

bool SetAttributes(int fd, const termios& attributes)
{
    while (::tcsetattr(fd, TCSANOW, &attributes) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The settings hidden input runs under, for the SIGCONT handler: after Ctrl-Z and fg the shell
// has given the terminal its own settings back, and the key must stay hidden all the same.
int g_hiddenFd = -1;
termios g_hiddenSettings{};

extern "C" void OnContinue(int /*signal*/)
{
    const int savedErrno = errno;
    if (g_hiddenFd >= 0) {
        ::tcsetattr(g_hiddenFd, TCSANOW, &g_hiddenSettings); // async-signal-safe
    }
    errno = savedErrno;
}

// Echo and line editing off for its lifetime, and again after every resume. Without line editing
// the terminal's line limit (4095 bytes) cannot cut a long key: the reader edits the line itself.
// TCSANOW rather than TCSAFLUSH: what was typed ahead is kept.
class HiddenInput
{
public:
    explicit HiddenInput(int fd) : m_fd(fd)
    {
        if (::tcgetattr(fd, &m_saved) != 0) {
            return;
        }
        termios hidden = m_saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        hidden.c_cc[VMIN] = 1;
        hidden.c_cc[VTIME] = 0;
        g_hiddenSettings = hidden;
        g_hiddenFd = fd;
        struct sigaction onContinue
        {
        };
        onContinue.sa_handler = OnContinue;
        onContinue.sa_flags = SA_RESTART;
        sigemptyset(&onContinue.sa_mask);
        m_handlerSet = ::sigaction(SIGCONT, &onContinue, &m_previousHandler) == 0;
        m_active = SetAttributes(fd, hidden);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
    ~HiddenInput()
    {
        if (m_handlerSet) {
            ::sigaction(SIGCONT, &m_previousHandler, nullptr);
        }
        g_hiddenFd = -1;
        if (m_active) {
            SetAttributes(m_fd, m_saved);
        }
    }

    const termios& saved() const { return m_saved; }

private:
    int m_fd;
    termios m_saved{};
    struct sigaction m_previousHandler
    {
    };
    bool m_handlerSet = false;
    bool m_active = false;
};

bool IsControl(unsigned char byte, cc_t key)
{
    return key != _POSIX_VDISABLE && byte == key;
}

// Removes the last UTF-8 character of `text`.
void EraseLastCharacter(std::string& text)
{
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0u) == 0x80u) {
        text.pop_back();
    }
    if (!text.empty()) {
        text.pop_back();
    }
}

} // namespace

std::optional<Terminal> Terminal::Open()
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    return Terminal(fd);
}

Terminal::Terminal(Terminal&& other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

Terminal::~Terminal()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool Terminal::write(std::string_view text)
{
    return WriteText(m_fd, text);
}

Terminal::Answer Terminal::ask(std::string_view prompt, bool hidden)
{
    if (!hidden) {
        write(prompt);
        return readLine();
    }
    Answer answer;
    {
        const HiddenInput input(m_fd);
        write(prompt);
        answer = readHiddenLine(input.saved());
    }
    // The line break typed was not echoed either; a stop also leaves the shell on a fresh line.
    write("\n");
    return answer;
}

std::optional<Terminal::Answer::Status> Terminal::awaitInput(void* buffer, std::size_t size, std::size_t& got)
{
    for (;;) {
        if (!WaitUnlessStopped(m_fd, POLLIN)) {
            return Answer::Status::Stopped;
        }
        const ssize_t read = ::read(m_fd, buffer, size);
        if (read > 0) {
            got = static_cast<std::size_t>(read);
            return std::nullopt;
        }
        if (read == 0) {
            return Answer::Status::End;
        }
        if (errno != EINTR) {
            return Answer::Status::Failed;
        }
    }
}

Terminal::Answer Terminal::readHiddenLine(const termios& keys)
{
    Answer answer;
    unsigned char buffer[256];
    for (;;) {
        std::size_t got = 0;
        if (const std::optional<Answer::Status> end = awaitInput(buffer, sizeof buffer, got)) {
            answer.status = *end;
            return answer;
        }
        for (std::size_t i = 0; i < got; ++i) {
            const unsigned char byte = buffer[i];
            if (byte == '\n' || byte == '\r') {
                return answer;
            }
            if (IsControl(byte, keys.c_cc[VEOF])) {
                answer.status = Answer::Status::End;
                return answer;
            }
            if (IsControl(byte, keys.c_cc[VERASE]) || byte == 0x7F || byte == '\b') {
                EraseLastCharacter(answer.text);
            } else if (IsControl(byte, keys.c_cc[VKILL])) {
                answer.text.clear();
            } else if (answer.text.size() < MaxAnswerBytes) {
                answer.text.push_back(static_cast<char>(byte));
            }
        }
    }
}

Terminal::Answer Terminal::readLine()
{
    Answer answer;
    char buffer[256];
    for (;;) {
        std::size_t got = 0;
        if (const std::optional<Answer::Status> end = awaitInput(buffer, sizeof buffer, got)) {
            answer.status = *end;
            return answer;
        }
        const std::string_view chunk(buffer, got);
        const std::size_t lineEnd = chunk.find('\n');
        const std::string_view kept = chunk.substr(0, lineEnd);
        if (answer.text.size() < MaxAnswerBytes) {
            answer.text.append(kept.substr(0, MaxAnswerBytes - answer.text.size()));
        }
        if (lineEnd != std::string_view::npos) {
            return answer;
        }
    }
}

} // namespace vortan::cli
