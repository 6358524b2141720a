#pragma once

#include "drivelog/LogListing.h"

class DriveLogArchive;
class Interaction;
class ReportSink;
class TVigilPelkor;

// "Lista Körjournal": reads the drive log (after the owner's PIN when the device asks for it),
// merges it into the archive on this computer and lists every trip the archive keeps of the
// device, groups the trips' ends into places, has the vendor's server name the places the
// archive does not know yet and shows the log window. The device is attached only while the log
// is read. Without the archive the trips on the device are listed, as they always were.
class LogListingFlow {
public:
    LogListingFlow(TVigilPelkor& device, ReportSink& log, Interaction& ask);

    // True when it ended with "Operation slutförd".
    bool Run();

    // The last listing, kept until the next run.
    const LogListing& Listing() const { return listing; }

private:
    bool ReadLog(int32_t& result);
    void KeepInArchive(DriveLogArchive& archive);
    void NamePlaces(DriveLogArchive* archive);

    TVigilPelkor& ab;
    ReportSink& Sink;
    Interaction& Ask;
    LogListing listing;
};

// "Radera Körjournal": after the owner's confirmation (default No) the device's log counters are
// reset. The archive on this computer keeps its trips, and the question says so. True when it
// ended with "Operationen slutförd utan fel".
bool DeleteDriveLog(TVigilPelkor& device, ReportSink& log, Interaction& ask);
