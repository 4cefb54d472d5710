// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModeDialog.h"

#include "Accessibility.h"
#include "DialogJob.h"
#include "Look.h"
#include "Placement.h"
#include "WindowSwap.h"
#include "Windows.h"
#include "crypteur.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vortan {

ModeDialog::ModeDialog(bool helpIcon, QWidget* parent) : QWidget(parent)
{
    InstallAccessibleInterfaces(); // a dialog to screen readers from its first event on
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    // The help icon makes F1 answer with a pop-up; without it the dialog has a maximise box.
    flags |= helpIcon ? Qt::WindowContextHelpButtonHint : Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
        // Qt moves the focus about in a window it is hiding; that is no choice of the user's.
        if (now != nullptr && now != this && now->window() == this && isVisible()) {
            m_lastFocus = now;
        }
    });
}

bool ModeDialog::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && m_lastFocus && m_lastFocus->isEnabled() &&
        m_lastFocus->isVisibleTo(this) && focusWidget() != m_lastFocus) {
        m_lastFocus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return handled;
}

void ModeDialog::FinishForm()
{
    setFixedSize(size());
    ClickMnemonicsAtOnce(this);
    look::SetBlackBackground(this);
    const QList<QRadioButton*> radios = findChildren<QRadioButton*>();
    // Of a group of radio buttons only the selected one is a stop of the Tab key.
    const auto tabStops = [radios] {
        for (QRadioButton* radio : radios) {
            radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    for (QRadioButton* radio : radios) {
        look::SetFont(radio, look::TimesNewRoman, 16);
        connect(radio, &QRadioButton::toggled, this, tabStops);
    }
    tabStops();
    for (QLabel* label : findChildren<QLabel*>()) {
        look::SetFont(label, look::TimesNewRoman, 16);
        look::SetTextColor(label, Qt::white);
        label->adjustSize();
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        look::SetFont(button, look::TimesNewRoman, 21);
        look::SetTextColor(button, Qt::black);
    }
}

void ModeDialog::FormCreate()
{
    LearnFrame(this, 0); // announced long before the first showing
    PlaceOverMainWindow(this);
    hide();
}

void ModeDialog::FormShow()
{
    PlaceOverMainWindow(this);
}

void ModeDialog::FormClose()
{
    ReturnToMainWindow();
}

void ModeDialog::ReturnToMainWindow()
{
    SwapWindows(this, Form1);
}

void ModeDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        FormShow();
    }
    QWidget::showEvent(event);
}

void ModeDialog::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

} // namespace vortan
