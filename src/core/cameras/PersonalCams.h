#pragma once

#include "device/VigilnavPelkor.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Positions as the 330-byte records the program saves, uploads and backs up, one after the other
// with no header; activeOnly leaves out the entries whose active bit is clear.
QByteArray PersonalCamRecords(const std::vector<FileRecord>& list, bool activeOnly);

// Said instead of the positions when a Vigilnav's flash header names no memory type its model
// has: nothing can be read there until an update writes the header afresh.
QString UnknownMemoryTypeLine();

// Said instead of the positions when GetPersonalCams found a record no installation writes whole
// (DamagedCamRecord): the database was cut short while it was written.
QString DamagedDatabaseLine(const TVigilPelkor& ab);

// Where the map export goes: pelkorloader.kml in this process's owner-only folder with an
// unguessable name under $TMP, else $TMPDIR, else $TEMP, else /tmp. A shared temporary folder
// lets others plant a link at a fixed name. Empty with error set when the folder cannot be made.
QString PersonalCamKmlPath(QString& error);
