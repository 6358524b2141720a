#pragma once

#include "app/UserSettings.h"

#include <QRect>

// The window's rectangle as saved, each value the file lacks taken from current and the height at
// least minHeight. The values come from a file anyone may have edited: they are brought within
// what a desktop can hold before anything is added to them.
QRect SavedWindowRect(const UserSettings::WindowPos& saved, const QRect& current, int minHeight);

// Keeps a window on the display that holds it: a window taller than the work area gets the work
// area's height, then it is moved up, left, right and down, in that order, until its bottom, right
// edge, left and top lie inside the work area. The width is never changed.
QRect FitIntoWorkArea(QRect window, const QRect& workArea);
