#pragma once

#include <QString>

#include <cstdint>

class TVigilPelkor;

// The device identifier as shown and stored: decimal for a Vigilnav, "0x" and 16 upper-case
// hexadecimal digits for a Pelkor.
QString SerialText(uint64_t serial, bool isVigilnav);

// The status-bar line of an identified device: name, version, memory and identifier.
QString IdentityLine(const TVigilPelkor& device, const QString& serialText);
