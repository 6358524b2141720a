#pragma once

#include "records/LogBook.h"
#include "drivelog/LogDates.h"
#include "drivelog/LogRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// One diagnostic line about a rejected or doubtful record; each ends with the record's index.
using LogDiagnostic = std::function<void(const QString&)>;

// Pelkor: walks the records from a start point through its end, passage and manual points and
// builds the trips. Implausible records are skipped with a line each; a trip still open when the
// next start point or the end of the records comes is dropped. Timestamps may be rewritten in
// place (week roll-over). trips holds exactly the trips built; their number is returned.
int32_t BuildPelkorTrips(std::span<LogBook> records, LogDateCheck& dates, std::vector<LoggerDataStruct>& trips,
                         const LogDiagnostic& diagnostic);

// Vigilnav: every record is one trip; implausible ones are skipped with a line each. A trip whose
// meter is shorter than the straight line but more than 30 % of it gets 1.3 times the straight
// line, in the record too.
int32_t BuildVigilnavTrips(std::span<VigilnavLogBook> records, LogDateCheck& dates,
                           std::vector<LoggerDataStruct>& trips, const LogDiagnostic& diagnostic);

// Orders records by their times (moments in milliseconds, one per record), earliest first, equal
// times keeping their order.
void SortLogBookByTime(std::vector<LogBook>& records, const std::vector<qint64>& times);
