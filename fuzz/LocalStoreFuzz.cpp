// The local store's file as it may be found: damaged, foreign, half written, or another version's.
// Any bytes must be refused with a reason or opened and listed, never crash; a refused file is
// moved aside, never written.
#include "FuzzFile.h"

#include "drivelog/DriveLogArchive.h"
#include "store/LocalStore.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = InputAsFile(QStringLiteral("pelkorloader.sqlite"), data, size);
    if (path.isEmpty())
        return 0;
    QString movedAside;
    {
        LocalStore store(path);
        DriveLogArchive archive(store);
        QString error;
        std::vector<ArchivedTrip> trips;
        if (archive.Ready(error))
            archive.Trips(trips, error);
        else if (error.isEmpty())
            std::abort();
        movedAside = store.MovedAside();
    }
    if (!movedAside.isEmpty()) {
        QFile aside(movedAside);
        if (aside.size() != qint64(size))
            std::abort();
        aside.remove();
    }
    return 0;
}
