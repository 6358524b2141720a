#pragma once

#include "SysfsLayout.h"

#include <QString>

namespace devicesim {

// What stands between the program and an adapter that is plugged in, as a machine shows it.
enum class Hitch {
    None,             // nothing: the node may be opened and nothing else holds it
    PermissionDenied, // the user may neither open the node nor is in its group; the rule not applied
    Brltty,           // brltty's udev rule claims the adapter and brltty holds the node
    ModemManager,     // ModemManager runs and the adapter lacks its ignore flag
    Busy,             // another program holds the node open
    Unbound,          // no driver took the adapter: no tty, no node
};

// "none", "permission", "brltty", "modemmanager", "busy", "unbound"; false for another word.
bool HitchFromName(const QString& name, Hitch& hitch);

// The rest of the machine beside the sysfs tree, under the same root, for the connection checks:
//   <root>/proc/self/status               the user's credentials (the real ones, unless the hitch
//                                         makes the user a stranger to the node)
//   <root>/proc/<pid>/{comm,fd/3}         programs of the hitch, their descriptor on the node
//   <root>/run/udev/data/c<major>:<minor> what udev recorded for the tty: uaccess, ModemManager's flag
//   <root>/usr/lib/udev/rules.d/          the program's rule; brltty's with the brltty hitch
// Made after SysfsLayout::Create (the unbound hitch takes the tty and node away again).
bool CreateHostLayout(const QString& root, const SysfsLayout& sysfs, Hitch hitch);
void RemoveHostLayout(const QString& root);

} // namespace devicesim
