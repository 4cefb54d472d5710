// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace vortan::window_system {

namespace {

xcb_connection_t* Connection()
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// An atom never changes while the connection lasts: each name costs a round trip to the server
// once, not at every placement.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    static std::map<std::string, xcb_atom_t> known;
    if (const auto found = known.find(name); found != known.end())
        return found->second;
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    return known[name] = reply->atom;
}

xcb_window_t Root(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// True when the running window manager lists `atom` among what it supports (_NET_SUPPORTED).
bool Supported(xcb_connection_t* connection, xcb_atom_t atom)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, Root(connection), Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (reply == nullptr || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

// The top-left of the window's screen: the same point in device and in logical coordinates.
QPoint ScreenOrigin(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen != nullptr ? screen->geometry().topLeft() : QPoint();
}

} // namespace

bool CompositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QPoint ToLogical(const QPoint& device, qreal ratio, const QPoint& origin)
{
    return origin + (device - origin) / ratio; // QPoint's division rounds to the nearest
}

QPoint ToDevice(const QPoint& logical, qreal ratio, const QPoint& origin)
{
    return origin + (logical - origin) * ratio;
}

QMargins ToLogical(const QMargins& device, qreal ratio)
{
    const auto side = [ratio](int pixels) { return qRound(pixels / ratio); };
    return {side(device.left()), side(device.top()), side(device.right()), side(device.bottom())};
}

std::optional<QMargins> AnnouncedFrame(const QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window->internalWinId() == 0)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->internalWinId()),
                         Atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const QMargins device(static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
                          static_cast<int>(sides[3]));
    return ToLogical(device, window->devicePixelRatioF());
}

void RequestFrame(QWidget* window, int waitMs)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!Supported(connection, request))
        return;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = request;
    xcb_send_event(connection, 0, Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // The answer is a property change; at start-up nothing else waits, so asking again is simplest.
    QElapsedTimer waited;
    waited.start();
    while (waitMs > 0 && !AnnouncedFrame(window) && waited.elapsed() < waitMs)
        QThread::msleep(2);
}

std::optional<QPoint> ClientPosition(const QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window->internalWinId() == 0)
        return std::nullopt;
    const xcb_translate_coordinates_cookie_t cookie = xcb_translate_coordinates(
        connection, static_cast<xcb_window_t>(window->internalWinId()), Root(connection), 0, 0);
    const ReplyPtr<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(connection, cookie, nullptr), &std::free);
    if (reply == nullptr)
        return std::nullopt;
    return ToLogical(QPoint(reply->dst_x, reply->dst_y), window->devicePixelRatioF(), ScreenOrigin(window));
}

void MoveClient(const QWidget* window, const QPoint& position)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window->internalWinId() == 0)
        return;
    const QPoint device = ToDevice(position, window->devicePixelRatioF(), ScreenOrigin(window));
    const std::uint32_t values[] = {static_cast<std::uint32_t>(device.x()), static_cast<std::uint32_t>(device.y())};
    xcb_configure_window(connection, static_cast<xcb_window_t>(window->internalWinId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection);
}

namespace {

// Whether `modal` keeps keys from `target`, as Qt judges it: an application-modal window blocks
// every other window but its own transient children, a window-modal one its parents.
bool BlockedBy(const QWindow* target, const QWindow* modal)
{
    if (target->type() == Qt::Popup || target->type() == Qt::ToolTip)
        return false;
    for (const QWindow* window = target; window != nullptr; window = window->transientParent()) {
        if (window == modal)
            return false;
    }
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    for (const QWindow* window = modal->transientParent(); window != nullptr; window = window->transientParent()) {
        if (window == target)
            return true;
    }
    return false;
}

QWindow* WindowWithId(xcb_window_t id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    const auto found = std::find_if(windows.begin(), windows.end(), [id](const QWindow* window) {
        return window->handle() != nullptr && window->winId() == id;
    });
    return found != windows.end() ? *found : nullptr;
}

// Sees each key event before Qt does. A key that Qt would give to a window that a modal window
// blocks, or to one that has just gone (a box answered, before the window manager has moved the
// keyboard), is lost there: it is taken out of Qt's way and held, with every key after it. Once the window
// with the keyboard takes keys, the held keys go back to the program through the X server, one at
// a time (Qt reads a sent key with the modifiers it carries, not those held down now): a key may
// close its window or bring up another, and the next is for whichever has the keyboard then. A key
// that comes back while no window takes keys waits at the front again. After HoldLimitMs without a
// window that takes them, the keys go as they would have gone.
class ModalKeyRouting : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit ModalKeyRouting(QObject* parent) : QObject(parent)
    {
        m_limit.setSingleShot(true);
        m_limit.setInterval(HoldLimitMs);
        connect(&m_limit, &QTimer::timeout, this, [this] {
            m_givenUp = true;
            m_sent = false; // not delivered (its window went away): nothing more to wait for
            sendNext();
        });
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ModalKeyRouting::sendNext);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const auto kind = static_cast<std::uint8_t>(event->response_type & 0x7f);
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        // Press and release events have the same layout.
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if ((event->response_type & 0x80) != 0 && m_sent) {
            m_sent = false;
            if (!m_givenUp && !TakesKeys(QGuiApplication::focusWindow())) {
                m_held.push_front(*key);
                return true;
            }
            if (m_held.empty()) {
                m_limit.stop();
                m_givenUp = false;
            } else {
                // The next once Qt has dealt with this one.
                QMetaObject::invokeMethod(this, &ModalKeyRouting::sendNext, Qt::QueuedConnection);
            }
            return false;
        }
        if (m_held.empty() && !m_sent) {
            // Qt gives a key to the window it believes has the keyboard, else to its addressee.
            const QWindow* target = QGuiApplication::focusWindow();
            if (target == nullptr)
                target = WindowWithId(key->event);
            if (target == nullptr || TakesKeys(target))
                return false;
            m_givenUp = false;
        }
        m_held.push_back(*key);
        if (!m_limit.isActive())
            m_limit.start();
        sendNext();
        return true;
    }

private:
    static constexpr int HoldLimitMs = 1500;

    static bool TakesKeys(const QWindow* window)
    {
        const QWindow* modal = QGuiApplication::modalWindow();
        return window != nullptr && window->isVisible() && (modal == nullptr || !BlockedBy(window, modal));
    }

    void sendNext()
    {
        QWindow* target = QGuiApplication::focusWindow();
        xcb_connection_t* connection = Connection();
        if (m_held.empty() || m_sent || (!m_givenUp && !TakesKeys(target)))
            return;
        if (target == nullptr || connection == nullptr) { // given up, and no window to take them
            m_held.clear();
            m_givenUp = false;
            m_limit.stop();
            return;
        }
        xcb_key_press_event_t key = m_held.front();
        m_held.pop_front();
        key.event = static_cast<xcb_window_t>(target->winId());
        const auto kind = static_cast<std::uint8_t>(key.response_type & 0x7f);
        xcb_send_event(connection, 0, key.event,
                       kind == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&key));
        xcb_flush(connection);
        m_sent = true;
        m_limit.start();
    }

    std::deque<xcb_key_press_event_t> m_held;
    bool m_sent = false; // a held key sent back, not yet received
    bool m_givenUp = false;
    QTimer m_limit;
};

} // namespace

void RouteKeysToModalWindows()
{
    if (Connection() != nullptr)
        new ModalKeyRouting(QCoreApplication::instance());
}

void GiveKeyboard(QWindow* window)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window == nullptr || window->handle() == nullptr || !window->isVisible())
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()),
                        XCB_CURRENT_TIME);
}

void Sync()
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace vortan::window_system
