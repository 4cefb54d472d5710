// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filejob/JobUi.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortan::cli {

// Writes "vortan-cli: TEXT" and a line break on standard error; trailing blanks of TEXT go.
void Report(std::string_view text);

// True for "o", "oui", "y" or "yes" in any case, blanks around ignored; anything else is no.
bool IsYes(std::string_view answer);

// The job's boxes on a terminal: every text goes to standard error, questions to the controlling
// terminal, progress to standard error when that is a terminal.
class ConsoleUi final : public JobUi
{
public:
    // Gets the key when the job asks for it: key bytes, or nothing once it has said why not.
    using KeySource = std::function<std::optional<std::string>()>;

    // `force` answers yes to both questions; `quiet` drops the success text; `showProgress` draws
    // the progress line.
    ConsoleUi(bool force, bool quiet, bool showProgress, KeySource keySource = {});

    void attention(const std::string& text) override;
    void error(const std::string& text, const std::string& cause) override;
    void message(const std::string& text) override;
    bool askReplaceDestination() override;
    bool askReplaceProtectedDestination() override;
    std::optional<std::string> askKey() override;

    void setGaugeMaximum(std::int64_t maximum) override;
    void showProgress(JobOperation operation) override;
    void setGaugeProgress(std::int64_t progress) override;
    void hideProgress() override;

    bool cancelRequested() override;

    // Plain messages (the success text) are held until the caller knows that standard output was
    // flushed: a late write error must not follow a success text.
    void releaseMessages();

private:
    using Clock = std::chrono::steady_clock;

    // Yes with `force`; else the question on the terminal; else no, with `withoutTerminal` said.
    bool ask(const std::string& text, const char* withoutTerminal);
    void drawProgress();
    void clearProgress();

    KeySource m_keySource;
    bool m_force;
    bool m_quiet;
    bool m_showProgress;
    bool m_progressActive = false;
    std::int64_t m_total = -1; // unknown until the job sets it
    std::int64_t m_done = 0;
    std::size_t m_drawnWidth = 0;
    Clock::time_point m_start;
    Clock::time_point m_lastDraw;
    std::vector<std::string> m_held;
};

} // namespace vortan::cli
