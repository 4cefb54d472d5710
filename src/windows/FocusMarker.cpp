// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusMarker.h"

#include "Look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace vortan {

namespace {

constexpr int Width = 2; // pixels, outside the control

// Subclasses pass too, so a QListView counts as a QAbstractItemView. A null widget gives false,
// since qobject_cast of null is null.
bool Marked(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QPushButton*>(widget) != nullptr || qobject_cast<const QRadioButton*>(widget) != nullptr;
}

} // namespace

FocusMarker::FocusMarker(QWidget* parent) : QFocusFrame(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void FocusMarker::Install()
{
    // Needs the QApplication to exist already. With qApp as the context object, the connection
    // ends with the application.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* /*old*/, QWidget* now) { Follow(now); });
}

void FocusMarker::Follow(QWidget* now)
{
    // One marker per window, made on first use and kept as a child of that window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Every window is visited because the focus may have gone to another one, leaving a marker
        // showing in the window it left.
        if (auto* marker = window->findChild<FocusMarker*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (now == nullptr || now->window() != window || !Marked(now))
                marker->hide();
        }
    }
    // A control that is itself a window would become its own marker's parent, and a child cannot
    // draw outside its parent.
    if (now == nullptr || !Marked(now) || now->isWindow())
        return;
    QWidget* window = now->window();
    auto* marker = window->findChild<FocusMarker*>(QString(), Qt::FindDirectChildrenOnly);
    if (marker == nullptr)
        marker = new FocusMarker(window);
    marker->surround(now);
}

void FocusMarker::surround(QWidget* control)
{
    // Only the current control may report its moves here; m_control reads null if the previous one
    // was destroyed.
    if (m_control != nullptr)
        m_control->removeEventFilter(this);
    m_control = control;
    control->installEventFilter(this);
    // The control may sit inside nested containers, while the marker is a child of the window, so
    // the position is mapped to window coordinates.
    const QRect around(control->mapTo(parentWidget(), QPoint(0, 0)), control->size());
    setGeometry(around.adjusted(-Width, -Width, Width, Width));
    // Cuts the control's own area out, leaving a ring. A 100 x 30 control at (10, 20) gets a 104 x
    // 34 marker at (8, 18), with a 100 x 30 hole at (2, 2).
    setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(Width, Width, -Width, -Width))));
    show();
    raise();
}

bool FocusMarker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control &&
        (event->type() == QEvent::Hide || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (event->type() == QEvent::Hide)
            hide();
        else
            surround(m_control);
    }
    // The control must still receive the event itself.
    return false;
}

void FocusMarker::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Fills the whole rectangle; the mask set in surround lets only the ring show.
    painter.fillRect(rect(), look::Aqua);
}

} // namespace vortan
