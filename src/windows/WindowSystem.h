#pragma once

#include <QMargins>
#include <QPoint>
#include <optional>

class QWidget;

// What the program asks of the X window system and its window manager, beyond what Qt offers.
// On any other platform (the offscreen one of the tests) every call answers "nothing known".
namespace vortan::window_system {

// The frame the window manager has announced for `window` (_NET_FRAME_EXTENTS), once it has one.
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

// Returns once the X server has handled every request made so far, so that every event it sent
// before is in the program's queue.
void Sync();

} // namespace vortan::window_system
