#pragma once

#include <QCoreApplication>
#include <QString>

// A text of a class that is no QObject, in the user's language: the source text (Swedish) is
// marked where it stands with QT_TRANSLATE_NOOP(context, text) so the translation tools find it.
inline QString Translated(const char* context, const char* sourceText)
{
    return QCoreApplication::translate(context, sourceText);
}
