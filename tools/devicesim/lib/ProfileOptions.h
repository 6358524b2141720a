#pragma once

#include "DeviceEmulator.h"
#include "DeviceProfile.h"

#include <QString>
#include <QStringList>

namespace devicesim {

// Takes the options that choose the kind of device (model, memory, version, identity bits,
// faults) out of args, leaving the rest for the caller. False with error set on a bad value.
bool TakeProfileOptions(QStringList& args, EmulatorOptions& options, DeviceProfile& profile, QString& error);

// The help text for those options.
const char* ProfileOptionsHelp();

} // namespace devicesim
