#pragma once

#include <QString>

struct DeviceIdentity;

// The status-bar line of an identified device: name, version, memory and identifier.
QString IdentityLine(const DeviceIdentity& device, const QString& serialText);
