// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Desktop.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace vortan::test {

namespace {

// One property of `window` as a vector of 32-bit items (longs, as Xlib hands them out).
std::vector<unsigned long> Property(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Reads at most 4096 items and leaves the property in place. A missing property, or one of
    // another type, gives no items, so callers get an empty vector either way.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

// Windows come and go while they are looked at: a request about one that is gone fails, and the
// look simply finds nothing.
int IgnoreErrors(Display* /*display*/, XErrorEvent* /*error*/)
{
    // Xlib ignores the value. Returning at all is what matters: the default handler prints the
    // error and ends the process.
    return 0;
}

} // namespace

X11Desktop::X11Desktop(const QString& display)
{
    // The handler is process-wide: it also covers the connection PingWatch opens, and it stays set
    // after this object is gone.
    XSetErrorHandler(IgnoreErrors);
    reopen(display);
}

X11Desktop::~X11Desktop()
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

// The old connection is closed first, so a failed open leaves m_display null and not on the former
// server. The queries and the input calls use m_display unchecked: ask isOpen() before them.
bool X11Desktop::reopen(const QString& display)
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
    m_display = XOpenDisplay(display.isEmpty() ? nullptr : display.toLocal8Bit().constData());
    return m_display != nullptr;
}

bool X11Desktop::hasWindowManager() const
{
    // Only the presence of the property counts here; the window it names is not looked up.
    return !Property(m_display, DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

QSize X11Desktop::screenSize() const
{
    const int screen = DefaultScreen(m_display);
    return {DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)};
}

// Does not go through Property(), which keeps 32-bit items only, while a title is bytes. A window
// without a UTF-8 _NET_WM_NAME gets an empty title; the older WM_NAME is not consulted.
QString X11Desktop::titleOf(Window window) const
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString title;
    // The length counts 32-bit units: 1024 of them read up to 4096 bytes.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(m_display, "UTF8_STRING", False), &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(count));
        XFree(data);
    }
    return title;
}

std::optional<SeenWindow> X11Desktop::describe(Window window) const
{
    XWindowAttributes attributes;
    // The window may have gone since it was listed (the call gives 0), or be there but unmapped,
    // as a minimised one is; both count as not seen.
    if (XGetWindowAttributes(m_display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    // Gives the client area's origin on the screen. The x and y in `attributes` would not do: they
    // are relative to the parent, which is the frame once the window manager has reparented the
    // window.
    if (XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    const std::vector<unsigned long> frame = Property(m_display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // Left, right, top, bottom; none for a window without a frame.
    const int left = frame.size() == 4 ? static_cast<int>(frame[0]) : 0;
    const int right = frame.size() == 4 ? static_cast<int>(frame[1]) : 0;
    const int top = frame.size() == 4 ? static_cast<int>(frame[2]) : 0;
    const int bottom = frame.size() == 4 ? static_cast<int>(frame[3]) : 0;
    SeenWindow seen;
    seen.id = window;
    seen.title = titleOf(window);
    seen.client = QRect(x, y, attributes.width, attributes.height);
    // A client of 800x600 at (105, 130) with extents 5, 5, 30, 5 has its outer bounds at (100,
    // 100), 810x635 in size.
    seen.outer = QRect(x - left, y - top, attributes.width + left + right, attributes.height + top + bottom);
    return seen;
}

std::vector<SeenWindow> X11Desktop::windows() const
{
    std::vector<SeenWindow> seen;
    for (const unsigned long window :
         Property(m_display, DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        // A listed window that describe() no longer finds is left out, so the result can be
        // shorter than the client list; without a window manager's list it is empty.
        if (auto described = describe(static_cast<Window>(window)))
            seen.push_back(*described);
    }
    return seen;
}

bool X11Desktop::Matches(const QString& windowTitle, const QString& title)
{
    // The newline is the mark Exact() puts in front, dropped before comparing. Exact("Vortan")
    // matches that title alone, while a plain "Vortan" is also found in "Vortan  -  Système de
    // Cryptage ". Case counts in both forms, so "VORTAN" matches neither.
    if (title.startsWith(QLatin1Char('\n')))
        return windowTitle == title.mid(1);
    return windowTitle.contains(title);
}

bool X11Desktop::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tried before the clock is read, so it runs at least once even with a zero
    // timeout, and once more after the last sleep. The wait can overrun by that sleep and the
    // condition's own time.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::optional<SeenWindow> X11Desktop::waitFor(const QString& title, std::optional<QSize> clientSize,
                                              std::chrono::milliseconds timeout) const
{
    std::optional<SeenWindow> found;
    waitUntil(
        [&] {
            for (const SeenWindow& window : windows()) {
                if (Matches(window.title, title) && (!clientSize || window.client.size() == *clientSize)) {
                    // A copy of this moment: its bounds do not follow the window if it moves or is
                    // resized later. On a timeout `found` stays empty, which is how the caller
                    // learns of it.
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool X11Desktop::waitActive(const SeenWindow& window, std::chrono::milliseconds timeout) const
{
    return waitUntil(
        [&] {
            const std::vector<unsigned long> active =
                Property(m_display, DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
            // Compared by id, so a window closed and made again under the same title does not
            // count as the one asked for.
            return !active.empty() && active.front() == window.id;
        },
        timeout);
}

std::optional<SeenWindow> X11Desktop::waitForAcknowledgingBoxes(const QString& title, const QString& boxTitle,
                                                                std::chrono::milliseconds timeout)
{
    std::optional<SeenWindow> found;
    waitUntil(
        [&] {
            for (const SeenWindow& window : windows()) {
                // A plain search, not Matches(): a title made by Exact() would be looked for with
                // its newline and not be found.
                if (window.title.contains(title)) {
                    found = window;
                    return true;
                }
                // Return goes to whichever window has the keyboard, not to this box by its id, and
                // is sent again at each look for as long as the box is listed.
                if (window.title == boxTitle)
                    key(QStringLiteral("Return"));
            }
            return false;
        },
        timeout);
    return found;
}

bool X11Desktop::waitGone(const QString& title, std::chrono::milliseconds timeout) const
{
    // True at once if no such window is there yet, so a caller that wants to see one go must have
    // seen it come first.
    return waitUntil(
        [&] {
            for (const SeenWindow& window : windows()) {
                if (Matches(window.title, title))
                    return false;
            }
            return true;
        },
        timeout);
}

void X11Desktop::pressKeysym(unsigned long keysym, bool press)
{
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    // XTest takes keycodes, and a keycode says nothing of Shift: that is held by pressCharacter().
    // The last argument is a delay, so CurrentTime, which is 0, means at once.
    XTestFakeKeyEvent(m_display, code, press ? True : False, CurrentTime);
}

void X11Desktop::pressCombination(const QString& combination)
{
    std::vector<unsigned long> keysyms;
    for (const QString& part : combination.split(QLatin1Char('+'))) {
        // Only ctrl and alt have short names; another part must be a keysym name that X knows,
        // such as Return, End or s.
        const QString name = part == QLatin1String("ctrl")  ? QStringLiteral("Control_L")
                             : part == QLatin1String("alt") ? QStringLiteral("Alt_L")
                                                            : part;
        keysyms.push_back(XStringToKeysym(name.toLatin1().constData()));
    }
    for (const unsigned long keysym : keysyms)
        pressKeysym(keysym, true);
    // Released in reverse, as fingers do: "ctrl+s" is Control down, s down, s up, Control up, so
    // that the modifier covers the whole stroke.
    for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym)
        pressKeysym(*keysym, false);
    // Waits until the server has handled the events, which does not mean that the program has read
    // them.
    XSync(m_display, False);
}

void X11Desktop::pressCharacter(QChar c)
{
    const unsigned long keysym = c.unicode(); // Latin-1 keysyms are the characters themselves
    // Upper-case letters and these marks need Shift on a US layout. For "S" the order is Shift
    // down, the s key down and up, Shift up.
    const bool shifted = c.isUpper() || QStringLiteral("_:?!\"").contains(c);
    if (shifted)
        pressKeysym(XStringToKeysym("Shift_L"), true);
    pressKeysym(keysym, true);
    pressKeysym(keysym, false);
    if (shifted)
        pressKeysym(XStringToKeysym("Shift_L"), false);
    XSync(m_display, False);
}

void X11Desktop::key(const QString& combination)
{
    pressCombination(combination);
    // Leaves the program a moment but does not check that it took the key; a caller that depends
    // on the effect waits for it with waitFor() or waitGone(). strokes() goes round this pause by
    // calling pressCombination() itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void X11Desktop::strokes(const QStringList& strokes, std::chrono::milliseconds between)
{
    for (int i = 0; i < strokes.size(); ++i) {
        // The pause falls between strokes, not before the first or after the last: three strokes
        // at 40 ms take about 80 ms.
        if (i > 0)
            std::this_thread::sleep_for(between);
        if (strokes[i].size() == 1)
            pressCharacter(strokes[i].front());
        else
            pressCombination(strokes[i]);
    }
}

void X11Desktop::type(const QString& text)
{
    for (const QChar c : text)
        pressCharacter(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void X11Desktop::click(const QPoint& at)
{
    // A button event carries no position: it happens where the pointer is, so the move has to come
    // first.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

QImage X11Desktop::grab(const QRect& area) const
{
    // Reads the root window, so the image shows whatever lies on top there. An area reaching
    // beyond the screen is refused by the server; IgnoreErrors() lets that pass, and the null
    // result becomes a null QImage.
    XImage* image =
        XGetImage(m_display, DefaultRootWindow(m_display), area.x(), area.y(), static_cast<unsigned>(area.width()),
                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    QImage grabbed(area.size(), QImage::Format_RGB32);
    if (image == nullptr)
        return QImage();
    for (int y = 0; y < area.height(); ++y) {
        // The pixel is taken as 0xRRGGBB and its top byte set to make it opaque: 0x336699 becomes
        // 0xFF336699.
        for (int x = 0; x < area.width(); ++x)
            grabbed.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000U);
    }
    XDestroyImage(image);
    return grabbed;
}

// m_display is set last, once the server and the window manager have both answered, so a failure
// at an earlier step leaves display() empty. The destructor ends whatever was started by then.
PrivateScreen::PrivateScreen(const QString& xvfb, const QString& openbox, const QSize& size)
{
    // The server picks a free display number and writes it on the pipe (-displayfd): no race with
    // another server starting at the same time.
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC); // the write end alone goes to the server
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // The server inherits the write end under the same number, which is what it is told here. The
    // parent's copy is closed right after the start, or the pipe would not report a hang-up when
    // the server dies.
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QString::number(ends[1]), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ::close(ends[1]);
    QByteArray number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const bool started = m_server.waitForStarted();
    // The newline tells that the number is complete: without it, "1" could be the start of "12".
    // Each poll lasts at most 100 ms, so the 20-second limit is checked even if nothing arrives.
    while (started && !number.endsWith('\n') && std::chrono::steady_clock::now() < end) {
        pollfd readable{ends[0], POLLIN, 0};
        char c = 0;
        if (::poll(&readable, 1, 100) == 1 && ::read(ends[0], &c, 1) == 1)
            number.append(c);
        else if ((readable.revents & POLLHUP) != 0)
            break;
    }
    ::close(ends[0]);
    if (!number.endsWith('\n'))
        return;
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the window manager alone; the test process keeps its own DISPLAY.
    environment.insert(QStringLiteral("DISPLAY"), display);
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    m_windowManager.start(openbox, {QStringLiteral("--sm-disable")});
    const X11Desktop desktop(display);
    if (desktop.isOpen() && X11Desktop::waitUntil([&] { return desktop.hasWindowManager(); }, std::chrono::seconds(20)))
        m_display = display;
}

PrivateScreen::~PrivateScreen()
{
    // The window manager goes first, while the server it is connected to still runs. Each gets 5
    // seconds to end by itself before it is killed.
    for (QProcess* process : {&m_windowManager, &m_server}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

struct PingWatch::State
{
    // Guards the fields below, shared by the thread in run() and the callers. The watch's display
    // connection is not among them: it belongs to the thread alone.
    std::mutex mutex;
    bool stop = false;
    // Holds the time of the latest ping; it counts as a running wait only while `waiting` is true.
    std::chrono::steady_clock::time_point asked{};
    bool waiting = false;
    std::chrono::milliseconds longest{0};
    int answered = 0;
};

PingWatch::PingWatch(const QString& display, unsigned long window) : m_state(std::make_unique<State>())
{
    // Started once m_state exists, since run() uses it from the start. `display` is captured by
    // value because the thread outlives the constructor's argument.
    m_thread = std::thread([this, display, window] { run(display, window); });
}

PingWatch::~PingWatch()
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stop = true;
    }
    // Joined after the lock is released: run() needs the mutex to see `stop`, so joining while
    // holding it would hang.
    m_thread.join();
}

std::chrono::milliseconds PingWatch::longest() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    std::chrono::milliseconds longest = m_state->longest;
    // Lets a program that has stopped answering show up before it answers, if it ever does: with a
    // longest wait of 40 ms and a ping out for 300 ms, the result is 300 ms.
    if (m_state->waiting)
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - m_state->asked));
    return longest;
}

int PingWatch::answered() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->answered;
}

void PingWatch::run(const QString& displayName, unsigned long window)
{
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.toLocal8Bit().constData());
    // Without a connection the thread just ends and both figures stay at 0, so a longest wait of 0
    // tells something only if answered() is above 0.
    if (display == nullptr)
        return;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, StructureNotifyMask); // where Qt sends its answers
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    unsigned long stamp = 1;
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            if (m_state->stop)
                break;
            m_state->asked = std::chrono::steady_clock::now();
            m_state->waiting = true;
        }
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = protocols;
        request.xclient.format = 32;
        request.xclient.data.l[0] = static_cast<long>(ping);
        // A serial number in the field meant for a timestamp, which the answer carries back; it
        // ties the answer to this ping. The first one sent is 2.
        request.xclient.data.l[1] = static_cast<long>(++stamp);
        request.xclient.data.l[2] = static_cast<long>(window);
        // With an empty event mask the server hands the event to the client that created the
        // window, whatever events that client selected.
        XSendEvent(display, window, False, NoEventMask, &request);
        XFlush(display);
        bool answered = false;
        while (!answered) {
            {
                const std::lock_guard<std::mutex> lock(m_state->mutex);
                // Leaves the inner loop only, with `answered` still false: nothing is recorded
                // below, and the outer loop ends at its next look at `stop`.
                if (m_state->stop)
                    break;
            }
            // Asked before polling, because events Xlib has already read into its queue no longer
            // show on the socket. The 5 ms limit on the poll keeps `stop` noticed while no answer
            // comes.
            if (XPending(display) == 0) {
                pollfd connection{ConnectionNumber(display), POLLIN, 0};
                ::poll(&connection, 1, 5);
                continue;
            }
            XEvent event{};
            XNextEvent(display, &event);
            // Other events that arrive on the root window are read and dropped here.
            answered = event.type == ClientMessage && event.xclient.message_type == protocols &&
                       static_cast<Atom>(event.xclient.data.l[0]) == ping &&
                       static_cast<unsigned long>(event.xclient.data.l[1]) == stamp;
        }
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            if (answered) {
                // Whole milliseconds, cut and not rounded: an answer after 3.9 ms counts as 3.
                m_state->longest = std::max(m_state->longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                  std::chrono::steady_clock::now() - m_state->asked));
                ++m_state->answered;
                m_state->waiting = false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(display);
}

} // namespace vortan::test
