// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MouseDrag.h"

#include <QThread>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vortan::test {

// Plays a left-button drag over a display connection of its own: press at `from`, thirty moves 30
// ms apart, release at `to`, each stage flushed so that the server gets the events at that pace.
bool DragWithTheMouse(const QPoint& from, const QPoint& to)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XTestFakeMotionEvent(display, -1, from.x(), from.y(), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    constexpr int Steps = 30;
    for (int step = 1; step <= Steps; ++step) {
        QThread::msleep(30);
        // Multiplying before dividing lands step 30 exactly on `to`; a 100-pixel drag first moves
        // 3 pixels.
        const QPoint at = from + (to - from) * step / Steps;
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        XFlush(display);
    }
    QThread::msleep(200);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

} // namespace vortan::test
