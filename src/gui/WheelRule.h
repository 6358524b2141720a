#pragma once

class QCoreApplication;

// A turn of the mouse wheel changes a combo box or spin box only while it has the keyboard focus;
// otherwise it scrolls the page that holds the box, so scrolling through the settings never
// changes one by accident. The wheel no longer gives such a box the focus either: a click or the
// Tab key does. For every window of the application.
void InstallWheelRule(QCoreApplication& app);
