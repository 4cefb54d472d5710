// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace vortan {

// Brings `to` up in place of `from`, losing no key the user types meanwhile. A window manager maps
// and focuses a window some time after it is shown; a window being hidden loses the keyboard at
// once, and keys typed then would go nowhere, or to the window left behind. So `from` stays up
// until `to` has the keyboard, and every key the program receives until then is held and given to
// `to`, in order, as the window system would have (shortcuts included), once it has it; `from` is
// hidden then. A key that swaps windows in turn leaves the keys after it to the window it brings
// up. After KeyHoldLimitMs without the keyboard, `from` is hidden and the keys given to `to` all
// the same. Where the compositor places windows (Wayland), `from` is hidden first: a dialog is the
// main window's transient child there, and would go with it.
void SwapWindows(QWidget* from, QWidget* to);

// The buttons of `window` answer their Alt+letter at once, as they do on the platform the program
// comes from, rather than after Qt's tenth of a second of pressed look: keys typed in that tenth
// would still go to the window the button is about to replace.
void ClickMnemonicsAtOnce(QWidget* window);

// Whether keys are being held for a window still to get the keyboard.
bool HoldingKeys();

constexpr int KeyHoldLimitMs = 1500;

} // namespace vortan
