#pragma once

#include "device/VigilnavPelkor.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Positions as the 330-byte records the program saves, uploads and backs up, one after the other
// with no header; activeOnly leaves out the entries whose active bit is clear.
QByteArray PersonalCamRecords(const std::vector<FileRecord>& list, bool activeOnly);

// Where the map export goes: pelkorloader.kml in $TMP, else $TMPDIR, else $TEMP, else /tmp.
QString PersonalCamKmlPath();
