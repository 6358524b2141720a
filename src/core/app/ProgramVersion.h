#pragma once

#include <QString>

// The program's own version, compared with the vendor's control file at start and sent in every
// usage record; the version text is also the main window's caption.
inline constexpr int ProgramMajor = 6;
inline constexpr int ProgramMinor = 21;
inline QString ProgramVersionText()
{
    return QStringLiteral("PelkorLoader 6.21 260728");
}
