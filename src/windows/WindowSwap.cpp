// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwap.h"

#include "DialogJob.h"
#include "WindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <deque>

// Delivers a key to a window as the window system does, its shortcuts tried first. Exported by
// QtGui for QtTest (declared in qtestkeyboard.h) under Qt 6's public symbol version, unlike the
// window-system interface behind it, whose symbols are marked private.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);
QT_END_NAMESPACE

namespace vortan {

namespace {

struct HeldKey
{
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat;
    ushort count;
};

// Installed on the application while a window is being brought up. Sees each key before any
// window of the program acts on it: a shortcut's override request is answered "taken", so that no
// shortcut of the window left behind runs, and the key itself is kept.
class KeyHold : public QObject
{
public:
    void swap(QWidget* from, QWidget* to)
    {
        if (m_from && m_from != to && m_from != from)
            m_from->hide(); // an earlier swap, overtaken
        // Where the compositor places windows, a dialog stands over the main window as its transient
        // child, and goes with it: the window left behind goes first there.
        if (window_system::CompositorPlacesWindows() && from != to)
            from->hide();
        m_from = from;
        m_to = to;
        if (!m_holding) {
            m_holding = true;
            QCoreApplication::instance()->installEventFilter(this);
        }
        m_limit.start(KeyHoldLimitMs);
        BringUp(to);
        if (hasKeyboard())
            QMetaObject::invokeMethod(this, &KeyHold::release, Qt::QueuedConnection);
    }

    bool holding() const { return m_holding; }

    KeyHold()
    {
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, &KeyHold::release);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // A message box that comes up meanwhile takes the keys typed at it, as it always does.
            if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != m_to)
                return false;
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            const auto* key = static_cast<const QKeyEvent*>(event);
            m_held.push_back({key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                              static_cast<ushort>(key->count())});
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: {
            // The window left behind is going: it takes no more clicks.
            const auto* widget = qobject_cast<const QWidget*>(watched);
            return widget != nullptr && m_from && widget->window() == m_from && m_from != m_to;
        }
        case QEvent::WindowActivate:
            if (watched == m_to)
                QMetaObject::invokeMethod(this, &KeyHold::release, Qt::QueuedConnection);
            return false;
        default:
            return false;
        }
    }

private:
    bool hasKeyboard() const { return m_to && m_to->isActiveWindow(); }

    // Hides the window left behind, then gives the held keys to the one brought up, one by one:
    // a key that begins another swap leaves the rest held for that one.
    void release()
    {
        if (!m_holding || (!hasKeyboard() && m_limit.isActive()))
            return;
        m_limit.stop();
        m_holding = false;
        QCoreApplication::instance()->removeEventFilter(this);
        if (QWidget* from = m_from.data(); from != nullptr && from != m_to)
            from->hide();
        m_from = nullptr;
        while (!m_holding && !m_held.empty() && m_to && m_to->isVisible()) {
            const HeldKey key = m_held.front();
            m_held.pop_front();
            QWindow* window = m_to->windowHandle();
            if (window != nullptr)
                qt_handleKeyEvent(window, key.type, key.key, key.modifiers, key.text, key.autoRepeat, key.count);
        }
        if (!m_holding)
            m_held.clear(); // the window they were for has gone meanwhile
    }

    QPointer<QWidget> m_from;
    QPointer<QWidget> m_to;
    std::deque<HeldKey> m_held;
    QTimer m_limit;
    bool m_holding = false;
};

class MnemonicClicker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button == nullptr || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

KeyHold& Hold()
{
    static QPointer<KeyHold> hold;
    if (hold.isNull()) {
        hold = new KeyHold;
        hold->setParent(QCoreApplication::instance());
    }
    return *hold;
}

} // namespace

void SwapWindows(QWidget* from, QWidget* to)
{
    Hold().swap(from, to);
}

void ClickMnemonicsAtOnce(QWidget* window)
{
    auto* clicker = new MnemonicClicker(window);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        button->installEventFilter(clicker);
}

bool HoldingKeys()
{
    return Hold().holding();
}

} // namespace vortan
