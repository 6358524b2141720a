#pragma once

#include "serial/SerialAdapters.h"

#include <QString>

#include <array>
#include <ctime>
#include <sys/types.h>
#include <vector>

// The adapters of the two known kinds, as ListDeviceAdapters finds them, walked for again only
// when the answer may have changed. The device watcher asks about every 100 ms for as long as the
// program runs, and a walk of the tty class reads a good many sysfs files.
//
// Plugging an adapter in or out adds or removes its node in the device folder (and its link in
// <sysfs>/class/tty, in a tree made for tests), which moves that folder's modification time.
// While both folders look as they did at the last walk, its answer stands. A modification time
// less than two seconds before the moment it was read is not trusted yet: a second change within
// the same tick of the file system's clock would leave the time as it was. So for a little while
// after any change every search walks the tree; that also covers the kernel removing a node a
// moment before the class link.
class AdapterSearch {
public:
    AdapterSearch(QString sysfsRoot, QString devRoot);

    const std::vector<SerialPortEntry>& Adapters();

private:
    struct FolderStamp {
        int Error = 0; // why the folder could not be read (it is missing, say); 0 when it was
        dev_t Device = 0;
        ino_t Inode = 0;
        timespec Modified{};
        timespec Changed{};

        bool operator==(const FolderStamp& other) const;
    };
    using Stamps = std::array<FolderStamp, 2>;

    static FolderStamp Stamp(const QString& folder);
    // True when no folder was modified within the last two seconds.
    static bool Settled(const Stamps& stamps);

    QString SysfsRoot;
    QString DevRoot;
    std::vector<SerialPortEntry> Found;
    Stamps Walked{};
    bool Trusted = false;
};
