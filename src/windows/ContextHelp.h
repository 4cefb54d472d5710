// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QAction;

namespace vortan {

// F1 in every window: the help context number of the focused control, or of the nearest parent
// that has one, up to the window; with a menu open, that of the highlighted item or of its menu.
// Windows with the help icon show the topic as a pop-up, the others in the help window; the
// progress window asks for nothing. In the main window F1 is the "&Sommaire" shortcut, which only
// a menu being open keeps from running.
class ContextHelp : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The number a widget, an action or a menu carries (0 for none).
    static int HelpContextOf(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool helpForMenu();
    bool helpForWindow(QWidget* window);
};

} // namespace vortan
