// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui_progress.h"

#include <QWidget>

namespace vortan {

// What the user does: pointer, keys, shortcuts and the window manager's close requests.
bool IsUserInput(const QEvent* event);

// The progress window: a borderless black window holding the gauge, laid over the client area of
// the dialog whose job runs, and shown only while the job's block loop runs.
//
// The job runs on a thread of its own and tells the gauge through the event loop, which keeps
// turning meanwhile: the window reaches the screen, and the program answers the window manager.
// No click, key or close request reaches any window while it is shown, not even later: what the
// user did meanwhile is dropped when it hides.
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
    void openInputGate();

    QObject* m_inputGate = nullptr; // set while the window is shown: drops user input
};

} // namespace vortan
