// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScriptedBoxes.h"
#include "Startup.h"
#include "WindowSwap.h"
#include "Windows.h"
#include "crypteur.h"

#include <QtTest>

namespace vortan::test {

// The program's six windows, made in the current folder as the tests' start-up makes them, their
// boxes answered by a script from before the first window is made; destroyed with this.
class ProgramWindows
{
public:
    // Waits for the start-up work the windows do in the background: the panes' start folder and
    // the tune's lookup.
    ProgramWindows()
    {
        CreateWindows();
        if (!QTest::qWaitFor([] { return Form1->startedUp(); }, 10000))
            qWarning("the main window did not start up in time");
    }
    ~ProgramWindows() { DestroyWindows(); }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Shows the main window; false when it is not exposed in time.
    static bool showMainWindow()
    {
        Form1->show();
        return QTest::qWaitForWindowExposed(Form1);
    }

    ScriptedBoxes boxes;
};

// Waits until no pane of the main window is reading a folder, nor looking up a path chosen for
// it: the panes read on threads, and show what they read through the event loop. False when they are still reading
// after a while.
inline bool WaitForPanes()
{
    return QTest::qWaitFor(
        [] {
            return !Form1->lookingUp() && !Form1->Directorysource->reading() && !Form1->Directorydestin->reading() &&
                   !Form1->Listesource->reading() && !Form1->Listedestin->reading();
        },
        10000);
}

// Waits until the window being brought up has the keyboard and the one it replaces is hidden,
// the keys typed meanwhile given to it. False when that takes too long.
inline bool WaitForSwap()
{
    return QTest::qWaitFor([] { return !HoldingKeys(); }, 10000);
}

} // namespace vortan::test
