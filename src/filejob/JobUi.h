// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vortan {

// What a job does. It sets the direction, the key check, the read error's text and where the
// progress shows; the kind says how the bytes change.
enum class JobOperation
{
    SimpleScramble,
    KeyedScramble,
    Unscramble, // any kind
};

// Everything a job asks or tells the user goes through here: the desktop program answers with
// message boxes and the progress window, the command-line tool on the terminal, tests by script.
class JobUi
{
public:
    virtual ~JobUi() = default;

    // Attention box, caption "ATTENTION ! ", no icon, one OK button.
    virtual void attention(const std::string& text) = 0;
    // Error box, caption "Erreur", error icon, OK. `cause` says which file and why, in French, or
    // is empty; the box keeps `text` as it is and shows the cause apart (the box's details).
    virtual void error(const std::string& text, const std::string& cause) = 0;
    // Plain message box captioned with the application's title, no icon, OK.
    virtual void message(const std::string& text) = 0;

    // The two questions a job asks, each its own call so that a front end knows what it answers.
    // A file is at the destination path: replace it? (attention box, Yes and No; true for Yes)
    virtual bool askReplaceDestination() = 0;
    // The destination is write-protected: replace it all the same? (confirmation box, "&Oui" the
    // default and "&Non"; true only for "&Oui")
    virtual bool askReplaceProtectedDestination() = 0;

    // A front end that asks for the key only once the files are settled (the command-line tool)
    // gives it here: key bytes, or nothing when it could not get one (it has said why).
    virtual std::optional<std::string> askKey() { return std::nullopt; }

    // The progress gauge: its maximum is set before it shows; the desktop program shows it over the
    // dialog of `operation`.
    virtual void setGaugeMaximum(std::int64_t maximum) = 0;
    virtual void showProgress(JobOperation operation) = 0;
    virtual void setGaugeProgress(std::int64_t progress) = 0;
    virtual void hideProgress() = 0;

    // The command-line tool stops a job on Ctrl-C or SIGTERM; the desktop program never does.
    // Asked by the job's reader thread too: it must be safe to call from any thread.
    virtual bool cancelRequested() { return false; }
};

} // namespace vortan
