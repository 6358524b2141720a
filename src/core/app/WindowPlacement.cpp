#include "app/WindowPlacement.h"

QRect FitIntoWorkArea(QRect window, const QRect& workArea)
{
    if (workArea.height() < window.height())
        window.setHeight(workArea.height());
    // QRect's bottom() and right() are the last pixel row and column; these are the edges.
    const int workBottom = workArea.top() + workArea.height();
    const int workRight = workArea.left() + workArea.width();
    if (window.top() + window.height() > workBottom)
        window.moveTop(workBottom - window.height());
    if (window.left() + window.width() > workRight)
        window.moveLeft(workRight - window.width());
    if (window.left() < workArea.left())
        window.moveLeft(workArea.left());
    if (window.top() < workArea.top())
        window.moveTop(workArea.top());
    return window;
}
