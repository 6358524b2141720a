#pragma once

#include <QRect>

// Keeps a window on the display that holds it: a window taller than the work area gets the work
// area's height, then it is moved up, left, right and down, in that order, until its bottom, right
// edge, left and top lie inside the work area. The width is never changed.
QRect FitIntoWorkArea(QRect window, const QRect& workArea);
