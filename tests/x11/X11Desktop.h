// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

struct _XDisplay; // Xlib's display, kept out of the headers: its macros clash with Qt's

namespace vortan::test {

// Titles of the program's windows, as the desktop tests look for them (a part of the title).
inline const QString MainTitle = QStringLiteral("VORTAN");
inline const QString ScrambleTitle = QStringLiteral("Vortan  -  Système de Cryptage ");

// A window as the user sees it: its outer bounds (the window manager's frame included) and
// the size of its client area.
struct SeenWindow
{
    unsigned long id = 0; // the client window
    QString title;
    QRect outer;
    QRect client; // in screen coordinates
};

// The X server the tests run on, seen and driven as a user would: the windows the window manager
// manages, their frames, the screen's pixels, and keys and clicks sent through XTest.
class X11Desktop
{
public:
    // The X server named by `display` (":N"), or by DISPLAY.
    explicit X11Desktop(const QString& display = {});
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Leaves the current server for the one named by `display` (empty: DISPLAY's).
    bool reopen(const QString& display);
    bool isOpen() const { return m_display != nullptr; }
    QSize screenSize() const;
    // Whether a window manager has announced itself on the root window.
    bool hasWindowManager() const;

    // The managed, mapped windows (the window manager's client list), in mapping order.
    std::vector<SeenWindow> windows() const;
    // A title contains `title`, or is `title` for a title given as Exact(...).
    static QString Exact(const QString& title) { return QLatin1Char('\n') + title; }
    static bool Matches(const QString& windowTitle, const QString& title);

    // The first mapped window whose title matches `title` and whose client area has `clientSize`
    // when one is given; waits up to `timeout` for it.
    std::optional<SeenWindow> waitFor(const QString& title, std::optional<QSize> clientSize = std::nullopt,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Waits until the window manager has given `window` the input focus (_NET_ACTIVE_WINDOW).
    bool waitActive(const SeenWindow& window, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // The first mapped window whose title contains `title`, waited for up to `timeout` while the
    // program comes up; each box it shows meanwhile (titled `boxTitle`: no tune, no sound device)
    // is acknowledged with Return.
    std::optional<SeenWindow> waitForAcknowledgingBoxes(const QString& title, const QString& boxTitle,
                                                        std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits until no mapped window's title matches `title`.
    bool waitGone(const QString& title, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Waits until `condition` holds, checking every few milliseconds.
    static bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

    // Presses and releases a key combination written as xdotool does: "Return", "ctrl+s", "alt+o".
    void key(const QString& combination);
    // Types plain ASCII text.
    void type(const QString& text);
    // Types ahead as a quick user does, with no wait for the program: each stroke is a character
    // of plain ASCII or a combination as key() takes it; `between` separates two strokes.
    void strokes(const QStringList& strokes, std::chrono::milliseconds between);
    // Clicks the left button at a screen position.
    void click(const QPoint& at);

    // The screen's pixels in `area`.
    QImage grab(const QRect& area) const;

private:
    QString titleOf(unsigned long window) const;
    std::optional<SeenWindow> describe(unsigned long window) const;
    void pressKeysym(unsigned long keysym, bool press);
    void pressCombination(const QString& combination);
    void pressCharacter(QChar c);

    _XDisplay* m_display = nullptr;
};

// How long the program's event loop goes without answering: from its own connection to the X
// server, the watch asks `window` for the window manager's ping (_NET_WM_PING) again and again, a
// few milliseconds after each answer, and keeps the longest wait for an answer. The program answers
// on its interface thread, between two events, as it answers any event.
class PingWatch
{
public:
    PingWatch(const QString& display, unsigned long window);
    ~PingWatch();
    PingWatch(const PingWatch&) = delete;
    PingWatch& operator=(const PingWatch&) = delete;

    // The longest wait so far, an answer still awaited included.
    std::chrono::milliseconds longest() const;
    // How many pings were answered.
    int answered() const;

private:
    void run(const QString& display, unsigned long window);

    struct State;
    std::unique_ptr<State> m_state;
    std::thread m_thread;
};

// An X server of the tests' own, Xvfb with one screen of `size` device pixels and openbox managing
// it, for runs that need a screen other than the one the suite runs on. Both end with it.
class PrivateScreen
{
public:
    PrivateScreen(const QString& xvfb, const QString& openbox, const QSize& size);
    ~PrivateScreen();
    PrivateScreen(const PrivateScreen&) = delete;
    PrivateScreen& operator=(const PrivateScreen&) = delete;

    // ":N" once the server and its window manager are up; empty when either did not come up.
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

} // namespace vortan::test
