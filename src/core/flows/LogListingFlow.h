#pragma once

#include "drivelog/LogListing.h"

class Interaction;
class ReportSink;
class TVigilPelkor;

// "Lista Körjournal": reads the drive log (after the owner's PIN when the device asks for it),
// groups the trips' ends into places, has the vendor's server name them and shows the log
// window. The device is attached only while the log is read.
class LogListingFlow {
public:
    LogListingFlow(TVigilPelkor& device, ReportSink& log, Interaction& ask);

    // True when it ended with "Operation slutförd".
    bool Run();

    // The last listing, kept until the next run.
    const LogListing& Listing() const { return listing; }

private:
    bool ReadLog(int32_t& result);
    void NamePlaces();

    TVigilPelkor& ab;
    ReportSink& Sink;
    Interaction& Ask;
    LogListing listing;
};

// "Radera Körjournal": after the owner's confirmation (default No) the device's log counters are
// reset. True when it ended with "Operationen slutförd utan fel".
bool DeleteDriveLog(TVigilPelkor& device, ReportSink& log, Interaction& ask);
