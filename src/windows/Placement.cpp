// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Placement.h"

#include "WindowSystem.h"
#include "Windows.h"
#include "crypteur.h"

#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace vortan {

QPoint CentredOver(const QRect& main, const QSize& own)
{
    const int top = main.top() + Div(main.height() - own.height(), 2);
    const int left = main.left() + Div(main.width() - own.width(), 2);
    return {left, top};
}

QPoint CentredOnScreen(const QSize& screen, const QSize& own, bool clamp)
{
    int top = Div(screen.height() - own.height(), 2);
    int left = Div(screen.width() - own.width(), 2);
    if (clamp) {
        top = qMax(top, 0);
        left = qMax(left, 0);
    }
    return {left, top};
}

QRect OverClientArea(const QRect& dialogFrame, const QSize& client)
{
    const int sideBorder = Div(dialogFrame.width() - client.width(), 2);
    const int top = dialogFrame.top() + dialogFrame.height() - client.height() - sideBorder;
    const int left = dialogFrame.left() + sideBorder;
    return {QPoint(left, top), client};
}

namespace {

// The last frame announced for a window, kept on the window: the window manager may take the
// announcement away while the window is hidden.
const char* const KnownFrame = "vortanKnownFrame";

// The announcement is read while the window is shown, or before its first showing, when it
// answers a request: a window manager may clear it or change it on the way when it lets a
// hidden window go.
std::optional<QMargins> KnownFrameOf(const QWidget* window)
{
    const QVariant known = window->property(KnownFrame);
    if (window->isVisible() || !known.isValid()) {
        const auto announced = window_system::AnnouncedFrame(window);
        if (announced && !announced->isNull()) {
            const_cast<QWidget*>(window)->setProperty(KnownFrame, QVariant::fromValue(*announced));
            return announced;
        }
    }
    if (known.isValid())
        return known.value<QMargins>();
    return std::nullopt;
}

} // namespace

QMargins FrameOf(const QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (const auto known = KnownFrameOf(window))
        return *known;
    if (Form1 != nullptr && window != Form1) {
        if (const auto main = KnownFrameOf(Form1))
            return *main;
    }
    return {};
}

QRect OuterBounds(const QWidget* window)
{
    return window->geometry().marginsAdded(FrameOf(window));
}

void MoveOuter(QWidget* window, const QPoint& topLeft)
{
    const QMargins frame = FrameOf(window);
    const QRect client(topLeft + QPoint(frame.left(), frame.top()), window->size());
    window->setGeometry(client);
    // A hidden widget keeps a new place to itself until shown, and its native window (created to
    // learn its frame) then goes out as placed by nobody: the window manager would choose where,
    // in device pixels, off the grid of logical ones. The place goes to the native window now.
    if (QWindow* handle = window->windowHandle(); handle != nullptr && !window->isVisible())
        handle->setGeometry(client);
}

void LearnFrame(QWidget* window, int waitMs)
{
    window_system::RequestFrame(window, waitMs);
    KnownFrameOf(window);
}

void PlaceOverMainWindow(QWidget* window)
{
    MoveOuter(window, CentredOver(OuterBounds(Form1), OuterBounds(window).size()));
}

void CentreOnScreen(QWidget* window)
{
    LearnFrame(window, BoxFrameWaitMs);
    const QRect screen = window->screen()->geometry();
    MoveOuter(window, screen.topLeft() + CentredOnScreen(screen.size(), OuterBounds(window).size(), true));
}

} // namespace vortan
