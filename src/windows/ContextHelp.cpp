// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextHelp.h"

#include "Windows.h"
#include "crypteur.h"
#include "platform/help/HelpViewer.h"
#include "progress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace vortan {

namespace {

// Turns a plain F1 press into a help request, searching outward from the focused control or
// highlighted menu item for the first nonzero HelpContext property. eventFilter gives the key to
// helpForMenu when a menu is open, otherwise to helpForWindow for the active window. Both swallow
// the key and reach the help viewer only through Ask.
bool HasHelpIcon(const QWidget* window)
{
    return window->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
}

void Ask(QWidget* window, int context)
{
    if (HasHelpIcon(window)) {
        platform::Help().showPopup(Form1, ApplicationHelpFile, context);
    } else {
        platform::Help().showTopic(Form1, ApplicationHelpFile, context);
    }
}

} // namespace

int ContextHelp::HelpContextOf(const QObject* object)
{
    // Without the property, the invalid QVariant converts to 0, so 0 cannot serve as a real
    // context number.
    return object ? object->property("HelpContext").toInt() : 0;
}

bool ContextHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat()) {
        return QObject::eventFilter(watched, event);
    }
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        return helpForMenu();
    }
    if (QWidget* window = QApplication::activeWindow()) {
        return helpForWindow(window);
    }
    return QObject::eventFilter(watched, event);
}

bool ContextHelp::helpForMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // The highlighted item, then its menu, then the menus above it, up to the menu title.
    int context = HelpContextOf(menu->activeAction());
    // Parents that are not menus are stepped over and do not end the climb.
    for (QObject* level = menu; context == 0 && level != nullptr; level = level->parent()) {
        if (qobject_cast<QMenu*>(level)) {
            context = HelpContextOf(level);
        }
    }
    // Closing one popup makes the one beneath it active, so nested submenus go one by one; the
    // context has to be read before this.
    for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget()) {
        popup->close(); // the help shows instead of the menu
    }
    Ask(Form1, context); // only the main window has menus
    return true;
}

bool ContextHelp::helpForWindow(QWidget* window)
{
    if (window == avance) {
        return true;
    }
    QWidget* control = window->focusWidget() ? window->focusWidget() : window;
    int context = 0;
    // A window is still read but ends the climb, so a dialog never takes the number of the window
    // that owns it.
    for (QWidget* level = control; level != nullptr; level = level->isWindow() ? nullptr : level->parentWidget()) {
        context = HelpContextOf(level);
        if (context != 0) {
            break;
        }
    }
    if (context != 0) {
        Ask(window, context);
    }
    return true;
}

} // namespace vortan
