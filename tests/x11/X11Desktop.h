#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

struct _XDisplay; // Xlib's display, kept out of the headers: its macros clash with Qt's

namespace vortan::test {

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
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    QSize screenSize() const;

    // The managed, mapped windows (the window manager's client list), in mapping order.
    std::vector<SeenWindow> windows() const;
    // A title contains `title`, or is `title` for a title given as Exact(...).
    static QString Exact(const QString& title) { return QLatin1Char('\n') + title; }
    static bool Matches(const QString& windowTitle, const QString& title);

    // The first mapped window whose title matches `title` and whose client area has `clientSize`
    // when one is given; waits up to `timeout` for it.
    std::optional<SeenWindow> waitFor(const QString& title, std::optional<QSize> clientSize = std::nullopt,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Waits until no mapped window's title matches `title`.
    bool waitGone(const QString& title, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Waits until `condition` holds, checking every few milliseconds.
    static bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

    // Presses and releases a key combination written as xdotool does: "Return", "ctrl+s", "alt+o".
    void key(const QString& combination);
    // Types plain ASCII text.
    void type(const QString& text);
    // Clicks the left button at a screen position.
    void click(const QPoint& at);

    // The screen's pixels in `area`.
    QImage grab(const QRect& area) const;

private:
    QString titleOf(unsigned long window) const;
    std::optional<SeenWindow> describe(unsigned long window) const;
    void pressKeysym(unsigned long keysym, bool press);

    _XDisplay* m_display = nullptr;
};

} // namespace vortan::test
