// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

class QStyle;

namespace vortan::platform {

// The desktop's icons in the panes' widgets: drives, folders, file types. The first one looked up
// reads the icon theme and loads Qt's image plugins, which a window's first appearance need not
// wait for: start-up holds the icons until its main window has painted, then releases them, and
// every pane widget then shows its icons. Meanwhile the widgets keep the icons' room, empty.
void HoldPaneIcons();
void ReleasePaneIcons();
bool PaneIconsHeld();

// A transparent picture of the icons' size, for a widget that keeps their room.
QIcon IconRoom();

} // namespace vortan::platform
