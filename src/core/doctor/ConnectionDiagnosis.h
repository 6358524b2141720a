#pragma once

#include "doctor/ConnectionFacts.h"

#include <vector>

// What the connection checks found, one finding per matter. The words are made by whoever shows
// them; a finding carries the facts behind it.
enum class FindingKind {
    NoAdapter,         // no USB device of a known pair
    Usable,            // this adapter's node exists and may be opened, and nothing holds it
    DriverUnbound,     // the USB device is there but no driver gave it a serial port
    NodeMissing,       // the tty exists but its node is not in the device folder (a container, say)
    ClaimedByBrltty,   // brltty's udev rule takes the adapter, or brltty holds the node
    PermissionDenied,  // the user may not open the node
    HeldByProcess,     // another process has the node open
    ModemManagerProbes,// ModemManager runs and the device lacks its ignore flag
    LatencyHigh,       // an FTDI adapter's latency timer above 1 ms
};

// What would give the user access to a node they may not open.
enum class AccessFix {
    JoinGroup,   // the node's group may open it and the user is not in it (the rule is not
                 // installed, or its uaccess does not reach this session, a remote login)
    LogInAgain,  // listed in that group, but the session started before that
    InstallRule, // no group would help and the program's udev rule is not installed
    ApplyRule,   // the rule is installed but not yet applied to this adapter: udevadm trigger
    LogInLocally,// the rule is applied, but uaccess reaches only a session at the computer
};

struct Finding {
    FindingKind Kind = FindingKind::NoAdapter;
    // Keeps the device from being used (or used reliably); otherwise advice.
    bool Blocks = true;
    // The adapter concerned; empty for NoAdapter.
    AdapterFacts Adapter;
    AccessFix Access = AccessFix::JoinGroup;
    bool RuleInstalled = false;
    NodeHolder Holder;          // HeldByProcess, ClaimedByBrltty (Pid 0 when only its rule claims)
    QString ExpectedDriver;     // DriverUnbound
    QString UserName;
};

// The driver that gives the adapter of that kind its serial port.
QString ExpectedDriver(AdapterKind kind);

// Judges the facts: findings in the order a user should deal with them, per adapter. A usable
// adapter gives Usable (and may still carry advice); no adapter gives NoAdapter.
std::vector<Finding> DiagnoseConnection(const ConnectionFacts& facts);

// True when some finding keeps the device from being used.
bool AnyBlocks(const std::vector<Finding>& findings);
