#pragma once

#include "drivelog/ArchivedTrip.h"

#include <QString>

#include <optional>

// The owner's notes as typed (on the command line or in the log window's fields): a field that is
// not given stays as it is, an empty one is cleared.
struct TripNoteChanges {
    std::optional<QString> TravelType; // "tjänst", "privat", or "enheten" for the device's own
    std::optional<QString> Errand;
    std::optional<QString> Visited;
    std::optional<QString> Note;
    std::optional<QString> OdometerStart; // kilometres, a full stop or a comma before decimals
    std::optional<QString> OdometerEnd;
};

// Applies the changes to notes. False, with the Swedish reason and notes unchanged, when a value
// is not understood (a kind of trip, a reading that is no number, negative or beyond 9 999 999
// km, an end before the start).
bool ApplyNoteChanges(const TripNoteChanges& changes, TripNotes& notes, QString& why);

// An odometer reading as typed; nothing for an empty text, and ok false for one that is no reading.
std::optional<double> OdometerFromText(const QString& text, bool& ok);
