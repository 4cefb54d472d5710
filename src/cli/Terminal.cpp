#include "Terminal.h"

#include "Io.h"

#include <cerrno>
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

// Echo off for its lifetime. TCSANOW rather than TCSAFLUSH: what was typed ahead is kept.
class EchoOff
{
public:
    explicit EchoOff(int fd) : m_fd(fd)
    {
        if (::tcgetattr(fd, &m_saved) != 0) {
            return;
        }
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_active = SetAttributes(fd, quiet);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    ~EchoOff()
    {
        if (m_active) {
            SetAttributes(m_fd, m_saved);
        }
    }

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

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
        const EchoOff echoOff(m_fd);
        write(prompt);
        answer = readLine();
    }
    // The line break typed was not echoed either; a stop also leaves the shell on a fresh line.
    write("\n");
    return answer;
}

Terminal::Answer Terminal::readLine()
{
    Answer answer;
    char buffer[256];
    for (;;) {
        if (!WaitUnlessStopped(m_fd, POLLIN)) {
            answer.status = Answer::Status::Stopped;
            return answer;
        }
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            answer.status = Answer::Status::Failed;
            return answer;
        }
        if (got == 0) {
            answer.status = Answer::Status::End;
            return answer;
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(got));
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
