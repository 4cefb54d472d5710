// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace vortan::platform {

// What the windows ask of the help file. Each request names the window that asks (`owner`), the
// help file (a compiled Qt help file) and what to show, and tells whether it could be shown.
class HelpViewer
{
public:
    virtual ~HelpViewer() = default;

    // The help window on the contents page.
    virtual bool showContents(QWidget* owner, const QString& helpFile) = 0;
    // Runs a help macro; the program only sends JumpID("file","id").
    virtual bool runMacro(QWidget* owner, const QString& helpFile, const QString& macro) = 0;
    // The help window on the topic whose keyword identifier is `context`.
    virtual bool showTopic(QWidget* owner, const QString& helpFile, int context) = 0;
    // The start of that topic in a pop-up beside the mouse cursor.
    virtual bool showPopup(QWidget* owner, const QString& helpFile, int context) = 0;
};

// The viewer every window uses: the Qt Help one unless a test installed its own.
HelpViewer& Help();
// Installs `viewer` (not owned) in place of the real one; nullptr restores it.
void SetHelpViewer(HelpViewer* viewer);

} // namespace vortan::platform
