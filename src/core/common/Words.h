#pragma once

#include <QCoreApplication>
#include <QString>

// Text a user reads, written in Swedish (the source language) and marked where it is written with
// QT_TRANSLATE_NOOP("Context", "..."); Words looks it up in the installed translation when it is
// shown. QObject classes use their own tr().
inline QString Words(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}
