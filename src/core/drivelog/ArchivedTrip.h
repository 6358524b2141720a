#pragma once

#include "records/LogBook.h"

#include <QString>

#include <cstdint>
#include <optional>

// What the owner adds to a trip for a driving log the tax agency accepts. Nothing here comes from
// the device, and rebuilding the trips from the device's records never changes it.
struct TripNotes {
    // Business or private where the owner corrected the device's choice; empty keeps the device's.
    std::optional<uint8_t> TravelType;
    QString Errand;  // the trip's errand ("ärende")
    QString Visited; // the person or company visited
    QString Note;
    // Odometer readings in kilometres as the owner entered them. A start entered once carries
    // forward: each following trip starts where the one before ended. The end follows from the
    // start and the distance unless entered.
    std::optional<double> OdometerStartKm;
    std::optional<double> OdometerEndKm;

    bool IsEmpty() const
    {
        return !TravelType && Errand.isEmpty() && Visited.isEmpty() && Note.isEmpty() && !OdometerStartKm
               && !OdometerEndKm;
    }
};

// One trip kept in the archive: the device's facts, the owner's notes and what follows from both.
struct ArchivedTrip {
    qint64 Id = 0;  // stable number of the trip in the archive ("log edit TRIP")
    QString Serial; // the device's serial, 16 hexadecimal digits
    LoggerDataStruct Trip;
    TripNotes Notes;

    // Filled by CompleteTrips.
    uint8_t TravelType = LogTravel::Auto; // the owner's choice, else the device's; after a toll station the trip before's
    uint8_t DeviceTravelType = LogTravel::Auto; // the device's, with the toll-station rule applied
    std::optional<double> OdometerStartKm;
    std::optional<double> OdometerEndKm;
};
