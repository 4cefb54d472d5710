// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <optional>

class QWidget;
class QWindow;

// What the program asks of the X window system and its window manager, beyond what Qt offers.
// On any other platform (the offscreen one of the tests) every call answers "nothing known".
//
// X speaks in device pixels, the program in Qt's logical ones (QT_SCALE_FACTOR=2 makes a logical
// pixel two device pixels wide): every place and frame the window calls below take or give is a
// logical one, converted here and nowhere else.
namespace vortan::window_system {

// Whether windows land where the compositor puts them, whatever the program asks (Wayland): no
// placement below has any effect there.
bool CompositorPlacesWindows();

// The frame the window manager has announced for `window` (_NET_FRAME_EXTENTS), once it has one.
// Each side is rounded to whole logical pixels, as Qt rounds its own.
std::optional<QMargins> AnnouncedFrame(const QWidget* window);

// Asks the window manager to announce the frame it will give `window` before its first mapping
// (_NET_REQUEST_FRAME_EXTENTS); with a positive `waitMs`, waits at most that long for the answer.
// Does nothing when no window manager takes such requests.
void RequestFrame(QWidget* window, int waitMs);

// Where the X server has `window`'s client area now, in screen coordinates; Qt learns it later.
std::optional<QPoint> ClientPosition(const QWidget* window);
// Asks for `window`'s client area to go to `position` (screen coordinates), whatever Qt believes
// its place to be.
void MoveClient(const QWidget* window, const QPoint& position);

// Qt's logical coordinates are device pixels divided by the window's device pixel ratio `ratio`
// about the top-left `origin` of its screen (the same point in both), rounded to the nearest whole
// pixel as Qt rounds them. These convert a screen position either way, and a frame's sides.
QPoint ToLogical(const QPoint& device, qreal ratio, const QPoint& origin);
QPoint ToDevice(const QPoint& logical, qreal ratio, const QPoint& origin);
QMargins ToLogical(const QMargins& device, qreal ratio);

// Qt drops a key addressed to a window that a modal window blocks. A box comes up over the window
// that has the keyboard, and the window manager gives it the keyboard some time after: keys typed
// meanwhile (an Enter typed just after the key that brought the box) would be lost, as would keys
// for a window that has just gone. From this call on, such keys are held and given, in order, to
// the window that has the keyboard once it takes keys. Once, after the application object is made.
void RouteKeysToModalWindows();

// Gives `window` the keyboard at once, if it is on the screen (X11 only).
void GiveKeyboard(QWindow* window);

// Returns once the X server has handled every request made so far, so that every event it sent
// before is in the program's queue.
void Sync();

} // namespace vortan::window_system
