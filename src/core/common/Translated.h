#pragma once

#include <QCoreApplication>
#include <QString>

// A text marked with QT_TRANSLATE_NOOP(context, text) where no QObject's tr() is at hand, in the
// user's language (Swedish is the source).
inline QString Translated(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}
