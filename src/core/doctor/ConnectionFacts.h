#pragma once

#include "config/InstallationSettings.h"
#include "doctor/PosixAcl.h"
#include "doctor/SystemText.h"
#include "serial/SerialAdapters.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Where the connection checks look: the adapter search's sysfs and device folders, the process
// table, and the root under which udev keeps its rules and its database (/run/udev/data). Tests
// and the device emulator point all four into a folder of their own.
struct DoctorRoots {
    QString Sysfs = QStringLiteral("/sys");
    QString Dev = QStringLiteral("/dev");
    QString Proc = QStringLiteral("/proc");
    QString System = QStringLiteral("/");
};

// The roots the installation settings name.
DoctorRoots DoctorRootsOf(const InstallationSettings& installation);

// A process with the adapter's node open.
struct NodeHolder {
    int Pid = 0;
    QString Name; // its command name (/proc/<pid>/comm)
};

// The device node as stat and its ACL show it.
struct NodeFacts {
    bool Exists = false;
    uint32_t Owner = 0;
    uint32_t Group = 0;
    uint32_t Mode = 0;
    std::vector<AclEntry> Acl;
    QString OwnerName;
    QString GroupName;
    QStringList AclUserNames; // the users the ACL names, for the report
    // The user is listed as a member of the node's group (in the group database), whether or not
    // the running session has that group yet.
    bool UserListedInGroup = false;
};

// One USB device of a known pair, with what sysfs, /dev, /proc and udev say about it.
struct AdapterFacts {
    QString UsbName; // the USB device's folder name ("1-2")
    uint16_t Vendor = 0;
    uint16_t Product = 0;
    AdapterKind Kind() const { return AdapterKindOf(Vendor, Product); }
    // The driver bound to its (first) interface; empty when none.
    QString Driver;
    QString TtyName; // empty when no tty came of it
    QString Node;    // <dev>/<tty>
    NodeFacts NodeState;
    std::vector<NodeHolder> Holders; // other processes that hold the node open
    std::optional<int> LatencyTimerMs;
    QString LatencyTimerFile;
    std::optional<UdevRecord> Udev; // nothing when udev keeps no record of the tty
    bool BrlttyRuleClaims = false;
};

// Everything the checks judge, gathered in one go.
struct ConnectionFacts {
    Credentials User;
    QString UserName;
    bool ModemManagerRunning = false;
    bool BrlttyRunning = false;
    bool RuleInstalled = false; // the program's own udev rule is in one of udev's rule folders
    std::vector<AdapterFacts> Adapters;
};

// The file name of the program's udev rule.
inline const QString ProgramRuleFile = QStringLiteral("70-pelkorloader.rules");

// Reads the facts under the roots. Nothing is opened for writing and no device node is opened at
// all: opening a serial line can raise its modem lines, which is already talking to the device.
ConnectionFacts GatherConnectionFacts(const DoctorRoots& roots);
