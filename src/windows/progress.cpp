#include "progress.h"

#include "Look.h"
#include "Placement.h"

#include <QApplication>

namespace vortan {

Tavance::Tavance(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    look::SetBlackBackground(this);
    look::SetFont(Gauge1, look::TimesNewRoman, 13);
    Gauge1->ForeColor = Qt::red;
    Gauge1->BackColor = Qt::white;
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
    show();
    raise();
    // The job keeps the event loop waiting until it ends: let the window reach the screen first,
    // so that the gauge's own repaints show.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace vortan
