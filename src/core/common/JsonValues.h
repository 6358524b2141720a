#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <cstdint>

// How values look in the JSON documents the command line writes for scripts: the same in every
// document, so a script reads them one way.

// A device's serial number: 16 upper-case hexadecimal digits.
QString SerialJson(uint64_t serial);

// A moment in ISO 8601 with its offset from UTC ("2026-01-10T09:00:00+01:00"); null when the
// moment is not valid (a stored date that is no date).
QJsonValue MomentJson(const QDateTime& moment);

// A time as a device's own clock showed it, in its unknown time zone: ISO 8601 without an offset
// ("2026-01-10T09:00:00"), the same on every computer; null when it is not valid.
QJsonValue WallClockJson(const QDateTime& wallClock);

// A measured number rounded to a sensible number of decimals (a float read from a device carries
// noise in its last digits).
QJsonValue RoundedJson(double value, int decimals);
