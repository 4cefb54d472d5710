// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScriptedBoxes.h"
#include "Startup.h"
#include "Windows.h"
#include "crypteur.h"

#include <QtTest>

namespace vortan::test {

// The program's six windows, made in the current folder as the tests' start-up makes them, their
// boxes answered by a script from before the first window is made; destroyed with this.
class ProgramWindows
{
public:
    ProgramWindows() { CreateWindows(); }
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

} // namespace vortan::test
