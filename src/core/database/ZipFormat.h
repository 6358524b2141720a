#pragma once

#include <QtGlobal>

#include <cstdint>

// The zip records both the archive reader and the layout check look for.
inline constexpr uint32_t EndOfDirectorySig = 0x06054b50;
inline constexpr uint32_t Zip64LocatorSig = 0x07064b50;
inline constexpr uint32_t Zip64EndOfDirectorySig = 0x06064b50;
inline constexpr qsizetype EndOfDirectorySize = 22;
inline constexpr uint64_t DirectoryEntrySize = 46;
