#include "app/WindowPlacement.h"

#include <algorithm>

namespace {

// Far beyond any arrangement of displays, and far enough from the integer limits that edges
// and areas computed from such values cannot overflow.
constexpr int LargestCoordinate = 1 << 24;

int Clamped(int value, int lowest)
{
    return std::clamp(value, lowest, LargestCoordinate);
}

} // namespace

QRect SavedWindowRect(const UserSettings::WindowPos& saved, const QRect& current, int minHeight)
{
    const int top = Clamped(saved.Top.value_or(current.top()), -LargestCoordinate);
    const int left = Clamped(saved.Left.value_or(current.left()), -LargestCoordinate);
    const int height = Clamped(saved.Height.value_or(current.height()), minHeight);
    return {left, top, current.width(), height};
}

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
