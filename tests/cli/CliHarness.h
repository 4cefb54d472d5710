// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Files.h"
#include "RowName.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs the real vortan-cli as a child process, for tests that see it only from outside.
namespace vortan::clitest {

// Opens `path` on descriptor `fd` in the child instead of a pipe. Without O_NOCTTY, a terminal
// opened this way becomes the child's controlling terminal.
struct Redirect
{
    int fd = 0;
    std::string path;
    int flags = 0;
};

struct Outcome
{
    int exitCode = -1; // -1 when the child did not exit by itself
    int signal = 0;    // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// vortan-cli in a session of its own, so without a controlling terminal unless a redirect gives it
// one; its stop signals and SIGPIPE at their defaults. Descriptors 0, 1 and 2 are pipes to this
// process unless redirected.
class Child
{
public:
    explicit Child(const std::vector<std::string>& arguments, const std::vector<Redirect>& redirects = {});
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child(); // a child still running is killed

    pid_t pid() const { return m_pid; }
    // Writes to its standard input now, blocking; fine for less than a pipe's capacity.
    void write(const std::string& data);
    // Waits, within a generous hang guard, until the child has read everything written to its
    // standard input; false when it did not.
    bool waitUntilInputRead();
    // Closes the reading end of its standard output, as a reader that went away.
    void closeOutput();
    // Feeds `input`, closes standard input unless `keepInputOpen`, gathers both outputs and waits
    // for the end. A child that hangs is killed after a generous delay and the test fails.
    Outcome finish(const std::string& input = {}, bool keepInputOpen = false);

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
};

Outcome RunCli(const std::vector<std::string>& arguments, const std::string& input = {},
               const std::vector<Redirect>& redirects = {});

// A pseudo-terminal whose slave this process keeps open (without making it its own terminal), so
// that it outlives the child and its settings can be checked afterwards.
class PseudoTerminal
{
public:
    PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal();

    const std::string& slavePath() const { return m_slavePath; }
    // As if typed on the keyboard.
    void type(const std::string& keys);
    // Reads what the terminal shows until `text` appears after everything already waited for;
    // false after a generous delay.
    bool waitFor(const std::string& text);
    // Reads everything shown so far; once the child has ended, that is all it showed.
    void drain();
    // Everything the terminal has shown so far.
    const std::string& shown() const { return m_shown; }
    bool echoOn() const;
    // As a shell does when it takes the terminal back from a stopped job.
    void turnEchoOn();

private:
    // False when nothing came within `timeoutMs`.
    bool readAvailable(int timeoutMs);

    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::string m_shown;
    std::size_t m_consumed = 0;
};

using test::TempDir;

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path); // fails the test when it cannot
bool Exists(const std::string& path);          // without following a final link
std::string RandomBytes(std::size_t size, unsigned seed);
using test::NamesIn;
using test::RowName;

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Equal bytes, or where they first differ (large buffers make unreadable failure messages).
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

} // namespace vortan::clitest
