/*
 * Collects, without writing anything or opening any device node, the facts the connection checks
 * judge: the user's credentials, the running processes and the files they hold open, whether the
 * program's udev rule and brltty's rules are installed, and for each USB device of a known
 * vendor/product pair its driver, tty, node permissions, holders, udev record and FTDI latency
 * timer. GatherConnectionFacts drives the rest. It reads the process table once and uses it both
 * for the running checks and for each node's holders. It finds the devices, gives each the first
 * tty found under its sysfs folder, and fills node facts only for devices that got a tty. Every
 * path is built under the given roots.
 */
#include "doctor/ConnectionFacts.h"

#include "serial/LowLatency.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The small files read here are a few lines; a larger one is not what it claims to be.
constexpr qint64 LargestText = 256 * 1024;

// Relative to the system root. RuleInstalled stops at the first folder that has the rule, and
// RulesFiles reads the matching files of every folder.
const QStringList RuleFolders = {QStringLiteral("etc/udev/rules.d"), QStringLiteral("run/udev/rules.d"),
                                 QStringLiteral("usr/lib/udev/rules.d"), QStringLiteral("lib/udev/rules.d"),
                                 QStringLiteral("usr/local/lib/udev/rules.d")};

// Gives an empty array both for a file that cannot be opened and for an empty one. A longer file
// is cut at LargestText bytes.
QByteArray ReadSmall(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(LargestText) : QByteArray();
}

// Joins a relative name under a root, e.g. "/" and "etc/udev/rules.d" give "/etc/udev/rules.d".
QString Under(const QString& root, const QString& relative)
{
    return QDir(root).filePath(relative);
}

// Falls back to the number as text, so uid 1001 with no passwd entry reads "1001" in the report.
QString UserNameOf(uint32_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

QString GroupNameOf(uint32_t gid)
{
    const group* entry = ::getgrgid(gid);
    return entry != nullptr ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

// Asks the account and group databases rather than the session, so a user added to the group after
// logging in counts. The passwd primary group counts as well as the group's member list. An
// unknown user can still match by name in that list.
bool ListedInGroup(const QString& user, uint32_t gid)
{
    const passwd* account = ::getpwnam(user.toLocal8Bit().constData());
    if (account != nullptr && account->pw_gid == gid)
        return true;
    const group* entry = ::getgrgid(gid);
    if (entry == nullptr)
        return false;
    for (char** member = entry->gr_mem; *member != nullptr; ++member) {
        if (QString::fromLocal8Bit(*member) == user)
            return true;
    }
    return false;
}

// A node that stat cannot reach gives the defaults, with Exists false. Mode keeps the permission,
// setuid, setgid and sticky bits and drops the file type.
NodeFacts ReadNode(const QString& node, const QString& user)
{
    NodeFacts facts;
    struct stat info {};
    const QByteArray path = QFile::encodeName(node);
    if (::stat(path.constData(), &info) != 0)
        return facts;
    facts.Exists = true;
    facts.Owner = info.st_uid;
    facts.Group = info.st_gid;
    facts.Mode = info.st_mode & 07777;
    // Room for the 4-byte version word and 32 entries of 8 bytes. A larger attribute makes
    // getxattr fail, and Acl then stays empty, as for a node without an ACL.
    QByteArray acl(4 + 8 * 32, Qt::Uninitialized);
    const ssize_t size = ::getxattr(path.constData(), "system.posix_acl_access", acl.data(), size_t(acl.size()));
    if (size > 0)
        facts.Acl = ParsePosixAcl(acl.left(size));
    // Only named-user entries carry a user id to name. The owner, group, mask and other entries
    // are left out.
    for (const AclEntry& entry : facts.Acl) {
        if (entry.tag == AclEntry::User)
            facts.AclUserNames << UserNameOf(entry.id);
    }
    facts.OwnerName = UserNameOf(facts.Owner);
    facts.GroupName = GroupNameOf(facts.Group);
    // Compared against the name GatherConnectionFacts found, which is the uid as digits when the
    // account has no passwd entry.
    facts.UserListedInGroup = ListedInGroup(user, facts.Group);
    return facts;
}

// The processes of the table: their command names and the files their descriptors point at.
struct ProcessTable {
    // A pid is added to a target once per descriptor, so a list may hold the same pid twice.
    // HoldersOf removes the repeats.
    QMap<int, QString> names;
    QMap<QString, QList<int>> openFiles; // target -> pids
};

// Skips non-numeric entries and the program's own process, found both by getpid and by the folder
// that <proc>/self links to. The second still works when the proc root is not the real /proc.
ProcessTable ReadProcesses(const QString& procRoot)
{
    ProcessTable table;
    const QString self = QFileInfo(Under(procRoot, QStringLiteral("self"))).symLinkTarget();
    const QString ownPid = QString::number(::getpid());
    const QDir proc(procRoot);
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int number = pid.toInt(&numeric);
        if (!numeric || pid == ownPid || QFileInfo(self).fileName() == pid)
            continue;
        // Trimmed because comm ends in a newline. An unreadable comm gives an empty name.
        table.names.insert(number, QString::fromUtf8(ReadSmall(proc.filePath(pid + QStringLiteral("/comm")))).trimmed());
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        // Another user's descriptors cannot be read: those processes are not seen here.
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            table.openFiles[QFile::symLinkTarget(fds.filePath(fd))] << number;
    }
    return table;
}

// Exact match on the command name, so "brltty" does not match "brltty-setup".
bool Running(const ProcessTable& table, const QString& name)
{
    return std::find(table.names.cbegin(), table.names.cend(), name) != table.names.cend();
}

// Descriptor links show resolved paths, so the node is looked up both as given and as its
// canonical path. For example, pids [812, 530, 812] become [530, 812] after the sort and unique. A
// pid with no comm gets an empty name.
std::vector<NodeHolder> HoldersOf(const QString& node, const ProcessTable& table)
{
    std::vector<NodeHolder> holders;
    QList<int> pids = table.openFiles.value(node);
    const QString resolved = QFileInfo(node).canonicalFilePath();
    if (!resolved.isEmpty() && resolved != node)
        pids += table.openFiles.value(resolved);
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    for (const int pid : pids)
        holders.push_back({pid, table.names.value(pid)});
    return holders;
}

// Every udev rules file under the system root whose name matches.
QList<QByteArray> RulesFiles(const QString& systemRoot, const QString& pattern)
{
    QList<QByteArray> files;
    for (const QString& folder : RuleFolders) {
        const QDir dir(Under(systemRoot, folder));
        for (const QString& name : dir.entryList({pattern}, QDir::Files))
            files << ReadSmall(dir.filePath(name));
    }
    return files;
}

// Only the file's presence counts, not what the rule in it says.
bool RuleInstalled(const QString& systemRoot)
{
    for (const QString& folder : RuleFolders) {
        if (QFileInfo::exists(Under(Under(systemRoot, folder), ProgramRuleFile)))
            return true;
    }
    return false;
}

// The USB devices of a known pair: every entry of <sysfs>/bus/usb/devices, and the USB ancestor
// of every tty in <sysfs>/class/tty (a tree without the bus folder still shows its adapters).
QMap<QString, AdapterFacts> KnownUsbDevices(const QString& sysfsRoot)
{
    // Keyed by canonical device folder, so a device reached both through the bus and through a tty
    // is considered once.
    QMap<QString, AdapterFacts> devices;
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    const auto consider = [&](const QString& folder) {
        // An empty folder means the path did not resolve or the tty has no USB ancestor.
        if (folder.isEmpty() || devices.contains(folder))
            return;
        AdapterFacts adapter;
        adapter.UsbName = QFileInfo(folder).fileName();
        adapter.Vendor = ReadUsbId(folder + QStringLiteral("/idVendor"));
        adapter.Product = ReadUsbId(folder + QStringLiteral("/idProduct"));
        if (adapter.Kind() != AdapterKind::None)
            devices.insert(folder, adapter);
    };
    const QDir bus(sysfsRoot + QStringLiteral("/bus/usb/devices"));
    for (const QString& name : bus.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        consider(QFileInfo(bus.filePath(name)).canonicalFilePath());
    // Without a resolvable sysfs root the tty pass cannot locate USB ancestors, so only the bus
    // entries count.
    if (root.isEmpty())
        return devices;
    const QDir ttys(sysfsRoot + QStringLiteral("/class/tty"));
    for (const QString& name : ttys.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        consider(UsbDeviceFolder(QFileInfo(ttys.filePath(name)).canonicalFilePath(), root));
    return devices;
}

// The driver of the device's first interface ("<usb>:1.0"), by its link's name.
QString InterfaceDriver(const QString& usbFolder, const QString& usbName)
{
    // Interface folders are named "<usb>:<config>.<interface>" ("1-2:1.0"). The listing is sorted
    // by name, so the lowest-numbered interface that has a driver link gives the answer. No bound
    // interface gives an empty name.
    const QDir device(usbFolder);
    for (const QString& name : device.entryList({usbName + QStringLiteral(":*")}, QDir::Dirs)) {
        const QString driver = QFileInfo(device.filePath(name + QStringLiteral("/driver"))).symLinkTarget();
        if (!driver.isEmpty())
            return QFileInfo(driver).fileName();
    }
    return {};
}

} // namespace

DoctorRoots DoctorRootsOf(const InstallationSettings& installation)
{
    return {installation.SysfsRoot, installation.DevRoot, installation.ProcRoot, installation.SystemRoot};
}

ConnectionFacts GatherConnectionFacts(const DoctorRoots& roots)
{
    ConnectionFacts facts;
    // Falls back to the real uid and gid, with no supplementary groups, when the status file is
    // missing or lacks numeric Uid and Gid lines.
    const std::optional<Credentials> self = ParseProcStatus(ReadSmall(Under(roots.Proc, QStringLiteral("self/status"))));
    facts.User = self.value_or(Credentials{uint32_t(::getuid()), uint32_t(::getgid()), {}});
    facts.UserName = UserNameOf(facts.User.uid);
    // Read once, because the running checks and every adapter's holders all look in this table.
    const ProcessTable processes = ReadProcesses(roots.Proc);
    facts.ModemManagerRunning = Running(processes, QStringLiteral("ModemManager"));
    facts.BrlttyRunning = Running(processes, QStringLiteral("brltty"));
    facts.RuleInstalled = RuleInstalled(roots.System);
    const QList<QByteArray> brlttyRules = RulesFiles(roots.System, QStringLiteral("*brltty*.rules"));

    QMap<QString, AdapterFacts> devices = KnownUsbDevices(roots.Sysfs);
    const QDir ttys(roots.Sysfs + QStringLiteral("/class/tty"));
    for (const QString& name : ttys.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString resolved = QFileInfo(ttys.filePath(name)).canonicalFilePath();
        for (auto device = devices.begin(); device != devices.end(); ++device) {
            // The trailing slash keeps folder "1-2" from matching a tty under "1-20". Ttys come in
            // name order and a device keeps the first one, so ttyUSB0 wins over ttyUSB1.
            if (device->TtyName.isEmpty() && resolved.startsWith(device.key() + QLatin1Char('/'))) {
                device->TtyName = name;
                const QString number = DeviceNumber(ReadSmall(resolved + QStringLiteral("/dev")));
                // The dev file "188:0" gives run/udev/data/c188:0. No number means no record is
                // looked for.
                const QString record = Under(roots.System, QStringLiteral("run/udev/data/c") + number);
                if (!number.isEmpty() && QFileInfo::exists(record))
                    device->Udev = ParseUdevRecord(ReadSmall(record));
            }
        }
    }
    for (auto device = devices.begin(); device != devices.end(); ++device) {
        AdapterFacts& adapter = *device;
        adapter.Driver = InterfaceDriver(device.key(), adapter.UsbName);
        // Any brltty rules file naming the pair counts as a claim.
        for (const QByteArray& rules : brlttyRules)
            adapter.BrlttyRuleClaims = adapter.BrlttyRuleClaims || RulesClaimDevice(rules, adapter.Vendor, adapter.Product);
        // Without a tty there is no node to inspect, so only the driver and the brltty claim are
        // filled.
        if (adapter.TtyName.isEmpty()) {
            facts.Adapters.push_back(adapter);
            continue;
        }
        adapter.Node = roots.Dev + QLatin1Char('/') + adapter.TtyName;
        adapter.NodeState = ReadNode(adapter.Node, facts.UserName);
        adapter.Holders = HoldersOf(adapter.Node, processes);
        // Only FTDI adapters have a latency timer to read.
        if (adapter.Kind() == AdapterKind::Ftdi) {
            adapter.LatencyTimerFile = LatencyTimerPath(roots.Sysfs, adapter.TtyName);
            adapter.LatencyTimerMs = ReadLatencyTimer(adapter.LatencyTimerFile);
        }
        facts.Adapters.push_back(adapter);
    }
    return facts;
}
