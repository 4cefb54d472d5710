// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleUi.h"

#include "Io.h"
#include "Progress.h"
#include "Signals.h"
#include "Terminal.h"
#include "filejob/Messages.h"

#include <cctype>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vortan::cli {

namespace {

// About ten redraws a second, whatever the job's pace.
constexpr std::chrono::milliseconds RedrawInterval(100);

// The result is a view into the caller's text and must not outlive it. Spaces and tabs go, but a
// line break at the end stops the trimming.
std::string_view TrimEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Zero stands for a width that could not be read, as when standard error is not a terminal;
// drawProgress hands it on to FormatProgress as it is.
std::size_t TerminalColumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

} // namespace

void Report(std::string_view text)
{
    std::string line = "vortan-cli: ";
    line += TrimEnd(text);
    line += '\n';
    WriteText(STDERR_FILENO, line);
}

bool IsYes(std::string_view answer)
{
    // The cast matters here and below: std::isspace and std::tolower are undefined for negative
    // values, which the bytes of an accented letter are where char is signed.
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.front()))) {
        answer.remove_prefix(1);
    }
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back()))) {
        answer.remove_suffix(1);
    }
    std::string lower;
    for (const char c : answer) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // " OUI " has become "oui" by now and is a yes. An empty answer matches nothing, so pressing
    // Enter alone means no, as the "(o/N)" of the question promises.
    return lower == "o" || lower == "oui" || lower == "y" || lower == "yes";
}

ConsoleUi::ConsoleUi(bool force, bool quiet, bool showProgress, KeySource keySource)
    : m_keySource(std::move(keySource)), m_force(force), m_quiet(quiet), m_showProgress(showProgress)
{
}

void ConsoleUi::attention(const std::string& text)
{
    // The progress line ends without a line break, so a text written before erasing it would run
    // on from it.
    clearProgress();
    Report(text);
}

bool ConsoleUi::askReplaceDestination()
{
    return ask(messages::ReplaceDestination, "Le fichier n'est pas remplacé : --force le remplace sans rien demander.");
}

bool ConsoleUi::askReplaceProtectedDestination()
{
    return ask(messages::DestinationProtected,
               "Le fichier n'est pas remplacé : --force remplace aussi une destination protégée en écriture.");
}

std::optional<std::string> ConsoleUi::askKey()
{
    clearProgress();
    // Calling an empty std::function throws, and the constructor's default KeySource is empty:
    // that case gives no key instead.
    return m_keySource ? m_keySource() : std::nullopt;
}

void ConsoleUi::error(const std::string& text, const std::string& cause)
{
    clearProgress();
    // The blanks at the end of the text are trimmed so that exactly one space stands before the
    // cause: "Échec : " with "disque plein" gives "Échec : disque plein."
    Report(cause.empty() ? text : std::string(TrimEnd(text)) + " " + cause + ".");
}

void ConsoleUi::message(const std::string& text)
{
    m_held.push_back(text);
}

void ConsoleUi::setGaugeMaximum(std::int64_t maximum)
{
    m_total = maximum;
}

void ConsoleUi::showProgress(JobOperation /*operation*/)
{
    m_progressActive = m_showProgress;
    m_start = Clock::now();
    m_lastDraw = m_start;
    m_done = 0;
    if (m_progressActive) {
        drawProgress();
    }
}

void ConsoleUi::setGaugeProgress(std::int64_t progress)
{
    m_done = progress;
    if (!m_progressActive) {
        return;
    }
    const Clock::time_point now = Clock::now();
    // An update 40 ms after the last drawing is only recorded in m_done, unless it reaches the
    // total: the finished state is drawn whatever the interval.
    if (now - m_lastDraw >= RedrawInterval || progress == m_total) {
        m_lastDraw = now;
        drawProgress();
    }
}

void ConsoleUi::hideProgress()
{
    clearProgress();
    m_progressActive = false;
}

bool ConsoleUi::cancelRequested()
{
    return StopSignal() != 0;
}

void ConsoleUi::releaseMessages()
{
    if (!m_quiet) {
        for (const std::string& text : m_held) {
            Report(text);
        }
    }
    // Emptied even when quiet, so a second call has nothing left to say.
    m_held.clear();
}

bool ConsoleUi::ask(const std::string& text, const char* withoutTerminal)
{
    // Decided before a terminal is looked for, so a forced run needs none and prints no question.
    if (m_force) {
        return true;
    }
    clearProgress();
    std::optional<Terminal> terminal = Terminal::Open();
    if (!terminal) {
        Report(text);
        Report(withoutTerminal);
        return false;
    }
    std::string question = "vortan-cli: ";
    question += TrimEnd(text);
    question += " (o/N) ";
    const Terminal::Answer answer = terminal->ask(question, false);
    // Input that ended without Enter leaves the cursor on the question's line; this moves the next
    // text to a new one.
    if (answer.status == Terminal::Answer::Status::End) {
        terminal->write("\n");
    }
    // End of input still counts as an answer with what was typed before it: "o" is a yes, nothing
    // is a no. With any other status the text is not looked at.
    const bool answered =
        answer.status == Terminal::Answer::Status::Line || answer.status == Terminal::Answer::Status::End;
    return answered && IsYes(answer.text);
}

void ConsoleUi::drawProgress()
{
    const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
    const std::string line = FormatProgress(m_done, m_total, seconds, TerminalColumns());
    std::string out = "\r" + line;
    // The carriage return goes back to the start of the line without erasing it. After a line of
    // 40 bytes, one of 35 needs five spaces to cover the old tail.
    if (m_drawnWidth > line.size()) {
        out.append(m_drawnWidth - line.size(), ' ');
    }
    WriteText(STDERR_FILENO, out);
    m_drawnWidth = line.size();
}

void ConsoleUi::clearProgress()
{
    // A width of zero means that nothing is drawn, so callers need not check first, and no stray
    // carriage return reaches a redirected standard error.
    if (m_drawnWidth == 0) {
        return;
    }
    WriteText(STDERR_FILENO, "\r" + std::string(m_drawnWidth, ' ') + "\r");
    m_drawnWidth = 0;
}

} // namespace vortan::cli
