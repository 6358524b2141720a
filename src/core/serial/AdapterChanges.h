#pragma once

#include <QString>

#include <array>

// The kernel's notice that an adapter may have come or gone: an entry created in, removed from or
// moved into or out of the device folder (where the kernel makes and removes an adapter's node)
// or the tty class folder of sysfs (which reports no such changes on a real system, but does in a
// tree made for tests). A watcher waits on Descriptor() instead of looking every 100 ms.
class AdapterChanges {
public:
    AdapterChanges(const QString& sysfsRoot, const QString& devRoot);
    ~AdapterChanges();
    AdapterChanges(const AdapterChanges&) = delete;
    AdapterChanges& operator=(const AdapterChanges&) = delete;

    // True while both folders are watched. A folder that is missing, or that was removed or
    // replaced, is not: its changes are then not reported and the caller has to look itself.
    bool Watching() const;
    // Readable when a change is waiting; -1 when notices cannot be had at all.
    int Descriptor() const { return Fd; }
    // Takes the waiting notices and watches again a folder that went away and is back. True when
    // there were any.
    bool TakeChanges();

private:
    void Watch();

    int Fd = -1;
    std::array<QString, 2> Folders;
    std::array<int, 2> Watches{-1, -1};
};
