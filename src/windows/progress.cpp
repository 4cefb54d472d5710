// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress.h"

#include "Accessibility.h"
#include "Look.h"
#include "Placement.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>

namespace vortan {

bool IsUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    case QEvent::Close:
        return event->spontaneous(); // the window manager's, not the program's
    default:
        return false;
    }
}

namespace {

// Installed on the application while a job runs: every user input event is dropped.
class InputGate : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override { return IsUserInput(event); }
};

} // namespace

Tavance::Tavance(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleInterfaces(); // a dialog to screen readers from its first event on
    setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    look::SetBlackBackground(this);
    look::SetFont(Gauge1, look::TimesNewRoman, 13);
    Gauge1->ForeColor = Qt::red;
    Gauge1->BackColor = Qt::white;
}

Tavance::~Tavance()
{
    delete m_inputGate;
}

void Tavance::FormCreate()
{
    PlaceOverMainWindow(this);
    hide();
    // Made ready now (native window, style, the gauge's font), so showing it costs the job little.
    create();
    ensurePolished();
    QFontMetrics(Gauge1->font()).horizontalAdvance(QStringLiteral("100%"));
}

void Tavance::ShowOver(QWidget* dialog)
{
    if (window_system::CompositorPlacesWindows()) {
        // A window of its own would land wherever the compositor puts it: the gauge's window goes
        // inside the dialog instead, over its whole client area.
        if (parentWidget() != dialog)
            setParent(dialog, Qt::Widget);
        setGeometry(dialog->rect());
    } else {
        resize(dialog->width(), dialog->height()); // borderless: the client area is the whole window
        MoveOuter(this, OverClientArea(OuterBounds(dialog), dialog->size()).topLeft());
    }
    Gauge1->move(Div(width() - Gauge1->width(), 2), Div(height() - Gauge1->height(), 2));
    openInputGate();
    show();
    raise();
}

void Tavance::openInputGate()
{
    if (m_inputGate == nullptr) {
        m_inputGate = new InputGate;
        QCoreApplication::instance()->installEventFilter(m_inputGate);
    }
}

// User input held back while the window was shown is still queued: it is taken out of the queue
// here, through the gate, so that nothing the user did during the job acts after it.
void Tavance::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_inputGate == nullptr)
        return;
    window_system::Sync();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    delete m_inputGate;
    m_inputGate = nullptr;
}

} // namespace vortan
