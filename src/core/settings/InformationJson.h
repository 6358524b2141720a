#pragma once

#include "settings/InformationLines.h"

#include <QJsonObject>

// The information readout as data for scripts ("info --json"): the facts the lines show, with
// English keys, numbers as numbers, moments in ISO 8601 with their offset from UTC and the serial
// number as 16 hex digits. A value the device does not have is null.
QJsonObject ReadoutJson(const DeviceReadout& readout);
