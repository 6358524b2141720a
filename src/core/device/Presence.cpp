#include "device/VigilnavPelkor.h"

bool TVigilPelkor::IsAttached(bool SamePort)
{
    const bool found = Port->FindPortName();
    const QString path = Port->Portname;
    if (SamePort && !LastPortname.isEmpty() && path != LastPortname)
        return false;
    AttachedPort = path;
    if (found)
        return !BannedList.contains(path);
    // The adapter is gone: a banned FTDI adapter gets a fresh chance when it is plugged in again.
    BannedList.clear();
    return false;
}
