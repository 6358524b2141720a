#pragma once

#include "records/EepromData.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// The six checksum areas of the settings image, each chosen or not.
using EepromAreas = std::array<bool, 6>;

// The factory PIN the installation supplies: one to four digits, 0..9999. None when the setting
// is empty or not such a number.
std::optional<uint16_t> ParseFactoryPin(const QString& text);

// Rewrites the chosen areas of the image with factory values, dated now (local time). With
// SaveStuff the database date and the loader and firmware build bytes (79-85) survive area 2.
// Area 3 gets the factory PIN; without one the image's PIN stays as it was.
void ApplyFactorySettings(EEPROM_data& ee, const EepromAreas& areas, bool SaveStuff, const QDateTime& now,
                          std::optional<uint16_t> factoryPin);
