#pragma once

#include "doctor/PosixAcl.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

// The small text files the connection checks read from /proc and the udev database, parsed
// without any I/O so each can be tried on any bytes.

// The file-system user and group and the supplementary groups from /proc/<pid>/status ("Uid:",
// "Gid:", "Groups:"); nothing when the Uid or Gid line is missing or not numbers.
std::optional<Credentials> ParseProcStatus(const QByteArray& text);

// What udev recorded for a device (/run/udev/data/c<major>:<minor>): its tags ("G:" and "Q:"
// lines) and properties ("E:" lines, NAME=value).
struct UdevRecord {
    QSet<QString> tags;
    QSet<QString> properties; // "ID_MM_DEVICE_IGNORE=1"
};
UdevRecord ParseUdevRecord(const QByteArray& text);

// Whether a udev rules file hands the USB device vendor:product to brltty: a rule line (not a
// comment) that matches the id as ENV{PRODUCT}=="<vendor>/<product>/..." or through
// ATTRS{idVendor} and ATTRS{idProduct}.
bool RulesClaimDevice(const QByteArray& rules, uint16_t vendor, uint16_t product);

// The major and minor number of a sysfs "dev" file ("188:0\n"), as udev names its record.
QString DeviceNumber(const QByteArray& devFile);
