// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

namespace vortan::test {

// The mouse, as the user moves it in a drag: the left button pressed at `from`, the pointer moved
// in small steps (a drag starts once it has gone a few pixels, and each step lets the programs
// answer), the button released at `to`. False without an X server.
bool DragWithTheMouse(const QPoint& from, const QPoint& to);

} // namespace vortan::test
