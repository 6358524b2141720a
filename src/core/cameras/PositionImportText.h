#pragma once

#include "common/Translated.h"

// A text of the position import and export, marked where it stands with
// QT_TRANSLATE_NOOP("PositionImport", text), in the user's language.
inline QString PositionImportText(const char* text)
{
    return Translated("PositionImport", text);
}
