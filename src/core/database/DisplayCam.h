#pragma once

#include "records/PositionRecords.h"

#include <QLocale>
#include <QString>

// One line describing a position: coordinates (5 decimals, the locale's decimal mark), speed,
// direction and country. A corrupt Pic32 coordinate throws Pic32Error.
QString DisplayCam(const FileRecord& CamPos, const QLocale& locale = QLocale());
QString DisplayCam(const KameraPos& CamPos, const QLocale& locale = QLocale());
