// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFocusFrame>
#include <QPointer>

namespace vortan {

// A bright frame drawn around the control that has the keyboard focus, when it is a drive
// selector, a list, a push button or a radio button: the style's own focus marks on these are
// faint or missing on the program's black windows (a radio button's shows only after a key has
// moved the focus, and then as a thin dark line).
//
// A focus frame to Qt, so that screen readers leave it out: it is drawing only, never a control.
// It follows the focus itself rather than through QFocusFrame::setWidget.
class FocusMarker : public QFocusFrame
{
    Q_OBJECT

public:
    // Follows the focus in the whole application from now on.
    static void Install();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusMarker(QWidget* parent);
    static void Follow(QWidget* now);
    void surround(QWidget* control);

    QPointer<QWidget> m_control;
};

} // namespace vortan
