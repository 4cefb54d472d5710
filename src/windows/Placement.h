// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace vortan {

// Integer division truncating toward zero, as every placement rule uses it.
constexpr int Div(int a, int b)
{
    return a / b; // C++ already truncates toward zero
}

// Top-left of a window of outer size `own` centred over a window whose outer bounds are `main`:
// top first, then left.
QPoint CentredOver(const QRect& main, const QSize& own);

// Top-left of a window of outer size `own` centred on a screen of size `screen`; with `clamp`,
// negative coordinates become 0.
QPoint CentredOnScreen(const QSize& screen, const QSize& own, bool clamp);

// Where a borderless window covering `dialog`'s client area goes: `dialogFrame` is the dialog's
// outer bounds, `client` its client size. Its bottom border is taken to be as wide as a side.
QRect OverClientArea(const QRect& dialogFrame, const QSize& client);

// The frame around a top-level window: none for a borderless one; else the one the window
// manager announced for it, the last one it announced, or, before that, the main window's.
QMargins FrameOf(const QWidget* window);

// Outer bounds of a top-level window: its client area (where Qt last saw or put it) and frame.
QRect OuterBounds(const QWidget* window);

// Moves `window` so that its outer bounds start at `topLeft`. The client area is placed, not
// the frame, so the window manager cannot shift it by a frame it computes differently.
void MoveOuter(QWidget* window, const QPoint& topLeft);

// Asks the window manager for the frame it will give `window` (see FrameOf), waiting at most
// `waitMs` for the answer.
void LearnFrame(QWidget* window, int waitMs);
// How long the main window waits for its frame before it centres itself.
constexpr int FrameWaitMs = 300;

// Centres `window` over the main window Form1, wherever Form1 stands, visible or not.
void PlaceOverMainWindow(QWidget* window);

// Centres `window`'s outer bounds on its screen (clamped at the screen's top-left), once its size
// is settled and before it reaches the screen: a message box. Its frame is asked of the window
// manager first, waited for at most BoxFrameWaitMs; meanwhile the main window's frame serves.
void CentreOnScreen(QWidget* window);
constexpr int BoxFrameWaitMs = 200;

} // namespace vortan
