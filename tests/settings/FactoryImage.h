#pragma once

#include "settings/FactorySettings.h"

#include <QDateTime>

#include <cstring>

// A Pelkor settings image with every area at its factory values, made on a fixed day with the
// factory PIN 1234: what the editor tests start from.
inline EEPROM_data FactoryImage()
{
    EEPROM_data ee;
    std::memset(&ee, 0, sizeof ee);
    ApplyFactorySettings(ee, {true, true, true, true, true, true}, false, QDateTime(QDate(2025, 3, 14), QTime(9, 0)),
                         1234);
    return ee;
}
