#pragma once

#include "flash/DeviceBackup.h"

#include <QString>

// The flash start of a device as it was before a firmware installation wrote over it, kept in the
// user's data folder so that an installation cut short (a crash, a pulled cable, a device that
// does not come back) can be undone later. The file is a device backup holding one range from
// address 0; only its owner may read it.
namespace SavedFlashStart {

// The file name for a device serial at a moment: flashstart-<16 hex digits>-<date-time>.pelkorbackup
QString FileName(uint64_t serial, const QDateTime& when);

// The newest saved flash start of a device serial; empty when there is none.
QString Newest(uint64_t serial);

// Writes backup to a new file in the user's data folder (made owner-only when missing); never
// replaces an earlier one. Returns the path, or empty with error set.
QString Write(const DeviceBackup& backup, QString& error);

} // namespace SavedFlashStart
