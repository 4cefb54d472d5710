#include "Placement.h"

#include "Windows.h"
#include "crypteur.h"

#include <QWidget>

namespace vortan {

QPoint CentredOver(const QRect& main, const QSize& own)
{
    const int top = main.top() + Div(main.height() - own.height(), 2);
    const int left = main.left() + Div(main.width() - own.width(), 2);
    return {left, top};
}

QPoint CentredOnScreen(const QSize& screen, const QSize& own, bool clamp)
{
    int top = Div(screen.height() - own.height(), 2);
    int left = Div(screen.width() - own.width(), 2);
    if (clamp) {
        top = qMax(top, 0);
        left = qMax(left, 0);
    }
    return {left, top};
}

QRect OverClientArea(const QRect& dialogFrame, const QSize& client)
{
    const int sideBorder = Div(dialogFrame.width() - client.width(), 2);
    const int top = dialogFrame.top() + dialogFrame.height() - client.height() - sideBorder;
    const int left = dialogFrame.left() + sideBorder;
    return {QPoint(left, top), client};
}

QRect OuterBounds(const QWidget* window)
{
    return window->frameGeometry();
}

void MoveOuter(QWidget* window, const QPoint& topLeft)
{
    window->move(topLeft); // a top-level window's position is that of its frame
}

void PlaceOverMainWindow(QWidget* window)
{
    MoveOuter(window, CentredOver(OuterBounds(Form1), OuterBounds(window).size()));
}

} // namespace vortan
