#include "HostLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <utility>

namespace devicesim {

namespace {

// A user and group no emulated node belongs to.
constexpr uint32_t StrangerId = 4711;

bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Missing parent folders are made first; success needs the file to open and every byte to be
    // written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QByteArray statusText(uint32_t uid, uint32_t gid)
{
    const QByteArray u = QByteArray::number(uid);
    const QByteArray g = QByteArray::number(gid);
    // The real, effective, saved and filesystem ids all get the same value, and the only
    // supplementary group is the primary one.
    return "Name:\tpelkorloader\nUid:\t" + u + '\t' + u + '\t' + u + '\t' + u + "\nGid:\t" + g + '\t' + g + '\t' + g + '\t'
        + g + "\nGroups:\t" + g + "\n";
}

// A process of the machine: its name and, when it holds the node, a descriptor on it.
bool addProcess(const QString& proc, int pid, const QByteArray& name, const QString& heldNode)
{
    const QString folder = proc + QLatin1Char('/') + QString::number(pid);
    bool ok = writeText(folder + QStringLiteral("/comm"), name + '\n') && QDir().mkpath(folder + QStringLiteral("/fd"));
    // The descriptor is a symlink to the node's canonical path, so a check that resolves
    // /proc/<pid>/fd entries finds the node held; only descriptor 3 is made.
    if (ok && !heldNode.isEmpty())
        ok = QFile::link(QFileInfo(heldNode).canonicalFilePath(), folder + QStringLiteral("/fd/3"));
    return ok;
}

const QByteArray ProgramRule = "# the program's rule, as installed\n";

} // namespace

bool HitchFromName(const QString& name, Hitch& hitch)
{
    const std::pair<const char*, Hitch> names[] = {{"none", Hitch::None},     {"permission", Hitch::PermissionDenied},
                                                   {"brltty", Hitch::Brltty}, {"modemmanager", Hitch::ModemManager},
                                                   {"busy", Hitch::Busy},     {"unbound", Hitch::Unbound}};
    for (const auto& [word, value] : names) {
        if (name == QLatin1String(word)) {
            hitch = value;
            return true;
        }
    }
    return false;
}

bool CreateHostLayout(const QString& root, const SysfsLayout& sysfs, Hitch hitch)
{
    RemoveHostLayout(root);
    const QString proc = root + QStringLiteral("/proc");
    // Only the permission hitch swaps in the stranger ids; every other hitch uses this process's
    // real uid and gid.
    const bool stranger = hitch == Hitch::PermissionDenied;
    bool ok = writeText(proc + QStringLiteral("/self/status"),
                        stranger ? statusText(StrangerId, StrangerId) : statusText(::getuid(), ::getgid()));
    const QString rules = root + QStringLiteral("/usr/lib/udev/rules.d/");
    ok = ok && writeText(rules + QStringLiteral("70-pelkorloader.rules"), ProgramRule);

    // What udev recorded when the adapter came: the rule's tag and flag, unless the hitch says the
    // rule was not applied.
    const bool applied = hitch != Hitch::PermissionDenied && hitch != Hitch::ModemManager;
    // The permission and ModemManager hitches both get a record with neither the uaccess tag nor
    // the ModemManager ignore flag.
    const QByteArray record = applied ? "G:uaccess\nQ:uaccess\nE:ID_MM_DEVICE_IGNORE=1\n" : "G:systemd\n";
    ok = ok && writeText(root + QStringLiteral("/run/udev/data/c") + sysfs.DeviceNumber(), record);

    switch (hitch) {
    case Hitch::None:
    case Hitch::PermissionDenied:
        break;
    case Hitch::Brltty:
        ok = ok && writeText(rules + QStringLiteral("85-brltty.rules"),
                             "# Device: 0403:6001\nENV{PRODUCT}==\"403/6001/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"at,ce,hm,ht,md\", "
                             "GOTO=\"brltty_usb_run\"\n")
            && addProcess(proc, 812, "brltty", sysfs.Node());
        break;
    case Hitch::ModemManager:
        ok = ok && addProcess(proc, 733, "ModemManager", {});
        break;
    case Hitch::Busy:
        ok = ok && addProcess(proc, 4242, "minicom", sysfs.Node());
        break;
    case Hitch::Unbound:
        // Unbind runs after the udev record has been written under the device number, so that
        // record stays while the tty and node go away.
        sysfs.Unbind();
        break;
    }
    return ok;
}

void RemoveHostLayout(const QString& root)
{
    // Only these three folders are removed, so anything else under the root stays.
    for (const char* folder : {"/proc", "/run/udev", "/usr/lib/udev"})
        QDir(root + QLatin1String(folder)).removeRecursively();
}

} // namespace devicesim
