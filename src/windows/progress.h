// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui_progress.h"

#include <QElapsedTimer>
#include <QWidget>

namespace vortan {

// What the user does: pointer, keys, shortcuts and the window manager's close requests.
bool IsUserInput(const QEvent* event);

// The progress window: a borderless black window holding the gauge, laid over the client area of
// the dialog whose job runs, and shown only while the job's block loop runs.
//
// The job keeps the event loop waiting while the window is shown. So that the window reaches the
// screen and the program keeps answering the window manager, the window lets the pending events
// other than user input through when the gauge's percentage changes, at most every
// BreakIntervalMs. No click, key or close request reaches any window meanwhile, not even later:
// what the user did while the window was shown is dropped when it hides.
class Tavance : public QWidget, public Ui::Tavance
{
    Q_OBJECT

public:
    explicit Tavance(QWidget* parent = nullptr);
    ~Tavance() override;

    void FormCreate();
    // Covers `dialog`'s client area exactly, centres the gauge in it and shows the window.
    void ShowOver(QWidget* dialog);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void letEventsThrough();
    void openInputGate();

    // A hundred breaks in a job of a few tens of milliseconds cost it a sixth of its time; a screen
    // shows no more than about a hundred pictures a second anyway.
    static constexpr qint64 BreakIntervalMs = 10;

    QObject* m_inputGate = nullptr; // set while the window is shown: drops user input
    QElapsedTimer m_sinceBreak;
};

} // namespace vortan
