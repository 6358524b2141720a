#pragma once

#include <QString>
#include <QStringList>

class TVigilPelkor;

// What an operation has carried out or put back on the device and which files hold the owner's
// data, kept for the lines that end a run that was interrupted: the owner must learn what state
// the device was left in and where to find what it may have lost.
struct RecoveryNotes {
    // One line each, for example "Flashminnets början är återställd".
    QStringList Done;
    // One line each, naming a file: a copy of the positions, of the memory, of the flash start.
    QStringList OwnerFiles;

    void Clear()
    {
        Done.clear();
        OwnerFiles.clear();
    }
};

// Work that brings the device back to a consistent state (a backup written back, the line speed
// restored, the detach, a restart that has already begun) runs inside a recovery scope. While one
// lives, the device object's block loops and waits carry on whatever Cancelled says, so a
// cancellation stops new work at its next safe point but never the work that repairs what was cut
// short. Waits stay bounded by their time-outs; a device that has gone still ends the work. Scopes
// nest; they belong to the thread that holds the device object.
class RecoveryScope {
public:
    explicit RecoveryScope(TVigilPelkor& device);
    ~RecoveryScope();
    RecoveryScope(const RecoveryScope&) = delete;
    RecoveryScope& operator=(const RecoveryScope&) = delete;

private:
    TVigilPelkor& Device;
};
