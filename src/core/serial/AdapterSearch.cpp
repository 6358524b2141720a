/*
 * Caches the adapter list from ListDeviceAdapters. It walks sysfs again only when the stat of
 * either folder differs from the last walk, or when that walk's stamps were too recent to trust.
 */
#include "serial/AdapterSearch.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace {

// For example, a folder modified at 100 s and read at 101 s gives 100 > 101 − 2, so it is not
// settled and the next call walks again; read at 102 s, it is settled.
constexpr time_t SettleSeconds = 2;

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool AdapterSearch::FolderStamp::operator==(const FolderStamp& other) const
{
    // Device and inode catch a folder replaced by another; Error catches a folder that went
    // missing or came back, whose stamp times are zero.
    return Error == other.Error && Device == other.Device && Inode == other.Inode && SameTime(Modified, other.Modified)
        && SameTime(Changed, other.Changed);
}

AdapterSearch::AdapterSearch(QString sysfsRoot, QString devRoot)
    : SysfsRoot(std::move(sysfsRoot))
    , DevRoot(std::move(devRoot))
{
}

AdapterSearch::FolderStamp AdapterSearch::Stamp(const QString& folder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return {errno, 0, 0, {}, {}};
    return {0, info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
}

bool AdapterSearch::Settled(const Stamps& stamps)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    for (const FolderStamp& stamp : stamps) {
        if (stamp.Error == 0 && stamp.Modified.tv_sec > now.tv_sec - SettleSeconds)
            return false;
    }
    return true;
}

const std::vector<SerialPortEntry>& AdapterSearch::Adapters()
{
    // The folders are looked at before the walk, so a change during it shows next time.
    const Stamps now{Stamp(SysfsRoot + QStringLiteral("/class/tty")), Stamp(DevRoot)};
    // Trusted is false before the first walk, so the first call always walks.
    if (Trusted && now == Walked)
        return Found;
    Found = ListDeviceAdapters(SysfsRoot, DevRoot);
    Walked = now;
    // A stamp that failed to read counts as settled; only a readable folder's recent modification
    // forces another walk.
    Trusted = Settled(now);
    return Found;
}
