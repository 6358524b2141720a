#pragma once

#include "records/LogBook.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

// What the last drive-log download found.
struct DriveLogResults {
    // The trips (exactly as many as the download returned) and, for a Pelkor, its records as read:
    // converted, repaired and, when all were asked for, sorted.
    std::vector<LoggerDataStruct> LogData;
    std::vector<LogBook> lb;
    uint32_t lb_size = 0;
    // The last date check moved a date by whole 1 024-week periods, from BadDate to GoodDate.
    bool AutoAdjustDateTime = false;
    QDateTime BadDate;
    QDateTime GoodDate;
};
