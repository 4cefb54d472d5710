// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortan {

// What screen readers are shown of the program's windows beyond Qt's own accessible interfaces:
// - the mode dialogs, the about box and the progress window are dialogs (they are plain windows
//   to the window manager, and must stay so for their placement);
// - a read-only path field (PathField) stays read-only to them: its text can be read, selected and
//   copied, but no editing command of a screen reader changes it (Qt's own interface sets the text
//   of any line edit it is asked to).
// Takes effect for the interfaces made from then on, so it must come before a screen reader looks
// at the windows; calling it again does nothing. The windows that rely on it call it as they are
// made.
void InstallAccessibleInterfaces();

} // namespace vortan
