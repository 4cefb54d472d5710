#include "progress.h"

#include "Look.h"
#include "Placement.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

namespace vortan {

namespace {

// What the user does: pointer, keys, shortcuts and the window manager's close requests.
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

// Installed on the application while a job runs: every user input event is dropped.
class InputGate : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override { return IsUserInput(event); }
};

// Quits `loop` once `window` is exposed.
class ExposeWatcher : public QObject
{
public:
    ExposeWatcher(QWindow* window, QEventLoop* loop) : m_window(window), m_loop(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            QTimer::singleShot(0, m_loop, &QEventLoop::quit); // after the window has painted
        return false;
    }

private:
    QWindow* m_window;
    QEventLoop* m_loop;
};

} // namespace

Tavance::Tavance(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    look::SetBlackBackground(this);
    look::SetFont(Gauge1, look::TimesNewRoman, 13);
    Gauge1->ForeColor = Qt::red;
    Gauge1->BackColor = Qt::white;
    connect(Gauge1, &platform::Gauge::percentPainted, this, &Tavance::letEventsThrough);
}

Tavance::~Tavance()
{
    delete m_inputGate;
}

void Tavance::FormCreate()
{
    PlaceOverMainWindow(this);
    hide();
}

void Tavance::ShowOver(QWidget* dialog)
{
    resize(dialog->width(), dialog->height()); // borderless: the client area is the whole window
    MoveOuter(this, OverClientArea(OuterBounds(dialog), dialog->size()).topLeft());
    Gauge1->move(Div(width() - Gauge1->width(), 2), Div(height() - Gauge1->height(), 2));
    openInputGate();
    show();
    raise();
    waitUntilExposed();
}

void Tavance::openInputGate()
{
    if (m_inputGate == nullptr) {
        m_inputGate = new InputGate;
        QCoreApplication::instance()->installEventFilter(m_inputGate);
    }
}

// A window manager maps the window some time after show(); until then the gauge's repaints would
// be lost.
void Tavance::waitUntilExposed()
{
    QWindow* window = windowHandle();
    if (window == nullptr || window->isExposed())
        return;
    QEventLoop loop;
    ExposeWatcher watcher(window, &loop);
    window->installEventFilter(&watcher);
    QTimer::singleShot(ExposeWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// At most once per percent: repaints, exposures and the window manager's pings.
void Tavance::letEventsThrough()
{
    if (isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
