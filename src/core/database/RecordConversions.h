#pragma once

#include "records/PositionRecords.h"

#include <QDateTime>

// Conversions between the exchange form and the two device forms. A new FileRecord is an active
// personal-style record dated now, valid for ten years, with the country of its position and the
// short name that country's users know. Reading a corrupt Pic32 coordinate throws Pic32Error.

// The short name a new record gets in the country of its position.
QString ShortNameFor(const QString& country);

FileRecord KameraPosToFileRecord(const KameraPos& kp, const QDateTime& now = QDateTime::currentDateTime());
KameraPos FileRecordToKameraPos(const FileRecord& fr);
FileRecord MemPosToFileRecord(const MemPos& mp, const QDateTime& now = QDateTime::currentDateTime());
MemPos FileRecordToMemPos(const FileRecord& fr);
