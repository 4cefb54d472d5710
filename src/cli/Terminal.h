// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <termios.h>

namespace vortan::cli {

// The controlling terminal (/dev/tty), for questions whose answers must come from the person at
// the keyboard even when the standard streams are files or pipes.
class Terminal
{
public:
    // Nothing when the process has no controlling terminal.
    static std::optional<Terminal> Open();

    Terminal(Terminal&& other) noexcept;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    Terminal& operator=(Terminal&&) = delete;
    ~Terminal();

    struct Answer
    {
        enum class Status
        {
            Line,    // a line was typed; `text` holds it without its line break
            End,     // end of input (Ctrl-D) before any line break; `text` holds what came
            Stopped, // a stopping signal arrived
            Failed,
        };
        Status status = Status::Line;
        std::string text;
    };

    // Shows `prompt` and reads one line. With `hidden`, echo is off from before the prompt shows
    // until the answer is in (after a stop and resume too), and back on however the reading ends;
    // the line is read without the terminal's line limit, erase and kill keys handled here.
    Answer ask(std::string_view prompt, bool hidden);

    bool write(std::string_view text);

private:
    explicit Terminal(int fd) : m_fd(fd) {}
    // Waits for input and reads some into `buffer` (their count in `got`); or the status that ends
    // the answer: a stop, the end of input, a failure.
    std::optional<Answer::Status> awaitInput(void* buffer, std::size_t size, std::size_t& got);
    Answer readLine();
    Answer readHiddenLine(const termios& keys);

    int m_fd;
};

} // namespace vortan::cli
