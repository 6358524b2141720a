/*
 * Turns raw logger records into trips, and orders records by time. For Pelkor logs,
 * BuildPelkorTrips finds each start record and hands it to PelkorTripWalk: Open checks the start,
 * then Walk feeds every later record up to the next start to Follow. Follow closes the trip, and a
 * passage or manual record at once opens the next trip at the same spot. Each Vigilnav record is
 * checked and converted on its own. In both builders a trip must not start before the previous
 * kept trip ended, and each rejection is reported through the diagnostic callback with the
 * record's index.
 */
#include "drivelog/TripBuilder.h"

#include "common/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// How far the straight line between start and end may exceed the meter distance before the trip is
// rejected; a 4000 m meter reading passes with up to 5000 m between the end points.
constexpr float SlackMetres = 1000.0f;
// A second passage counts as a stored duplicate if either limit holds: under 10 seconds or under
// 50 metres after the first.
constexpr qint64 DuplicatePassageSeconds = 10;
constexpr float DuplicatePassageMetres = 50.0f;
// Vigilnav repair: a meter reading above this share of the straight line is replaced by the
// straight line times VigilnavStretch.
constexpr float VigilnavKeptShare = 0.3f;
constexpr float VigilnavStretch = 1.3f;

// Appends the record index to the message, so "... på post " with index 12 ends in "12".
QString AtRecord(const char* text, size_t index)
{
    return QString::fromUtf8(text) + QString::number(index);
}

// Passes the record's time fields by non-const reference, so GoodDateTime receives the record's
// own fields and not a copy.
bool TimeOf(LogDateCheck& dates, DATETIME& time, QDateTime& out)
{
    return dates.GoodDateTime(time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second, out);
}

// Closed after an accepted end. Otherwise it names the kind of record that opened the current
// trip, and only FromPassage allows the duplicate-passage check.
enum class TripState { Closed, FromStart, FromPassage, FromManual };

// Walks one trip from its start point at `start`; returns the index of the record that ended the
// walk (the next start point, or the number of records).
class PelkorTripWalk {
public:
    // Holds only references. Trips and PreviousEnd belong to the caller and persist across Open
    // calls, so the time-order check spans trips.
    PelkorTripWalk(std::span<LogBook> records, LogDateCheck& dates, std::vector<LoggerDataStruct>& trips,
                   const LogDiagnostic& diagnostic, QDateTime& previousEnd)
        : Records(records)
        , Dates(dates)
        , Trips(trips)
        , Say(diagnostic)
        , PreviousEnd(previousEnd)
    {
    }

    // Checks the start point; false (with its lines) when it cannot open a trip.
    bool Open(size_t i)
    {
        // Every check runs before returning, so a start with several faults gets one line for each
        // fault.
        LogBook& r = Records[i];
        bool good = true;
        if (!GoodLatLon(r.Pos.lat, r.Pos.lon)) {
            Say(AtRecord("Ogiltiga startkoordinater på post ", i));
            good = false;
        }
        if (std::isnan(r.Distance)) {
            Say(AtRecord("NAN (Not a number) upptäckt på trippmätaren på post ", i));
            good = false;
        }
        QDateTime start;
        if (TimeOf(Dates, r.Time, start)) {
            if (PreviousEnd > start) {
                Say(AtRecord("Föregående post har senare tidsstämpel än post ", i));
                good = false;
            }
        } else {
            Say(AtRecord("Ogiltig tidsstämpel upptäckt på post ", i));
            good = false;
        }
        if (!good)
            return false;
        // Trip is reset on each accepted start, which drops any trip still open. Distances are
        // meter differences from Base.
        Trip = LoggerDataStruct{};
        Trip.StartLat = r.Pos.lat;
        Trip.StartLon = r.Pos.lon;
        Trip.StartTid = start;
        Trip.TravelType = r.TravelType;
        Trip.UserID = r.Driver;
        Trip.KnappPunkt = false;
        Base = r.Distance;
        State = TripState::FromStart;
        return true;
    }

    size_t Walk(size_t i)
    {
        // Starts after the start record and stops at the next Start record, or at the end of the
        // records. The index returned is where the caller continues.
        for (++i; i < Records.size() && Records[i].Rec != LogRec::Start; ++i)
            Follow(i);
        return i;
    }

private:
    void Follow(size_t i)
    {
        LogBook& r = Records[i];
        bool good = true;
        if (!GoodLatLon(r.Pos.lat, r.Pos.lon)) {
            Say(AtRecord("ogiltiga slutkoordinater på post ", i));
            good = false;
        }
        if (std::isnan(r.Distance)) {
            Say(AtRecord("NAN (Not a number) upptäckt på trippmätaren på post ", i));
            good = false;
        }
        QDateTime end;
        if (!TimeOf(Dates, r.Time, end)) {
            Say(AtRecord("Ogiltig tidsstämpel på post ", i));
            good = false;
        }
        // After an ordinary end the walk is Closed, so every further non-start record up to the
        // next start is rejected with its own line.
        if (State == TripState::Closed) {
            Say(AtRecord("Oväntad ytterligare slutpunkt efter tidigare slutpunkt på post ", i));
            good = false;
        }
        if (!good)
            return;

        // The end fields are written before the plausibility checks. A rejected end leaves the
        // trip open, and a later end overwrites them.
        Trip.SlutLat = r.Pos.lat;
        Trip.SlutLon = r.Pos.lon;
        Trip.SlutTid = end;
        // Meter readings 12000 at the start and 15500 here give a trip of 3500 m.
        Trip.Distance = r.Distance - Base;
        const float straight = CalcDistance(Trip.StartLat, Trip.StartLon, Trip.SlutLat, Trip.SlutLon);
        if (Trip.StartTid > Trip.SlutTid) {
            Say(AtRecord("tidsstämpel på startpunkt ligger senare i tid än slutpunkt på post ", i));
            good = false;
        }
        // With Distance 3500, a straight line of 4600 m passes, but 4600 m with Distance 3000
        // fails because 4600 > 4000.
        if (straight > Trip.Distance + SlackMetres) {
            Say(AtRecord("körsträckan är kortare än fågelvägen mellan start poch slutpunkt på post ", i));
            good = false;
        }
        // The negated test also rejects NaN, which neither > nor <= would catch.
        if (!(Trip.Distance > 0.0f)) {
            Say(AtRecord("Körsträckan är noll eller negativ på post ", i));
            good = false;
        }
        // A passage at meter 12030 after one at 12000 is under 50 m. The trip stays open from the
        // first passage, keeping its start time and place, and Base moves to 12030.
        if (good && State == TripState::FromPassage && r.Rec == LogRec::Passage
            && (Trip.StartTid.secsTo(Trip.SlutTid) < DuplicatePassageSeconds || Trip.Distance < DuplicatePassageMetres)) {
            // The device stored the same passage twice: the trip stays open from the first one and
            // is measured from the second one's meter.
            Say(AtRecord("Dubbellagrad passagepunkt på post ", i));
            Base = r.Distance;
            return;
        }
        if (!good)
            return;

        // Accepted trips are pushed in walk order, and PreviousEnd moves to this trip's end for
        // the next start check.
        Trips.push_back(Trip);
        PreviousEnd = Trip.SlutTid;
        State = TripState::Closed;
        // A backup end is still kept; the line only flags it.
        if (r.Reason == LogReason::Backup)
            Say(AtRecord("Backup-slutpunkt, kontrollera körjournal på post ", i));
        if (r.Rec == LogRec::Manual || r.Rec == LogRec::Passage)
            OpenAtWaypoint(r);
    }

    // A passage or manual point ends one trip and starts the next at the same place and moment.
    void OpenAtWaypoint(const LogBook& r)
    {
        // The closed trip is copied first because Trip is reset before its end time and driver are
        // read.
        const LoggerDataStruct closed = Trip;
        Trip = LoggerDataStruct{};
        Trip.StartLat = r.Pos.lat;
        Trip.StartLon = r.Pos.lon;
        // The next trip starts at the exact moment the previous one ended, so consecutive legs
        // leave no gap.
        Trip.StartTid = closed.SlutTid;
        Trip.UserID = closed.UserID;
        Base = r.Distance;
        if (r.Rec == LogRec::Manual) {
            Trip.TravelType = r.TravelType;
            Trip.KnappPunkt = true;
            State = TripState::FromManual;
        } else {
            // The passage leg keeps no travel type of its own. TravelTypeOf in the exports takes
            // it from the nearest earlier trip that has one.
            Trip.TravelType = LogTravel::FromPassage;
            Trip.KnappPunkt = false;
            State = TripState::FromPassage;
        }
    }

    std::span<LogBook> Records;
    LogDateCheck& Dates;
    std::vector<LoggerDataStruct>& Trips;
    const LogDiagnostic& Say;
    QDateTime& PreviousEnd;
    LoggerDataStruct Trip;
    float Base = 0;
    TripState State = TripState::Closed;
};

} // namespace

int32_t BuildPelkorTrips(std::span<LogBook> records, LogDateCheck& dates, std::vector<LoggerDataStruct>& trips,
                         const LogDiagnostic& diagnostic)
{
    trips.clear();
    trips.reserve(records.size());
    // Floor for the first start: a Pelkor start earlier than this moment is rejected as out of
    // order.
    QDateTime previousEnd = QDateTime(QDate(2007, 1, 1), QTime(0, 0)).toUTC();
    PelkorTripWalk walk(records, dates, trips, diagnostic, previousEnd);
    size_t i = 0;
    while (i < records.size()) {
        // Every record before the next start is reported and skipped, including those after a
        // start that failed Open.
        for (; i < records.size() && records[i].Rec != LogRec::Start; ++i)
            diagnostic(QStringLiteral("Förväntad startpunkt på post %1 ej funnen.").arg(i));
        if (i >= records.size())
            break;
        // After a failed Open only the start is passed over. Its following records are then
        // reported one by one by the loop above.
        if (walk.Open(i))
            i = walk.Walk(i);
        else
            ++i;
    }
    return static_cast<int32_t>(trips.size());
}

int32_t BuildVigilnavTrips(std::span<VigilnavLogBook> records, LogDateCheck& dates,
                           std::vector<LoggerDataStruct>& trips, const LogDiagnostic& diagnostic)
{
    trips.clear();
    trips.reserve(records.size());
    // The Vigilnav floor lies a year earlier than the Pelkor one.
    QDateTime previousEnd = QDateTime(QDate(2006, 1, 1), QTime(0, 0)).toUTC();
    for (size_t i = 0; i < records.size(); ++i) {
        VigilnavLogBook& r = records[i];
        bool good = true;
        // Reports the message with the current index and marks the record rejected, while letting
        // later checks still add their own lines.
        const auto fail = [&](const char* text) {
            diagnostic(AtRecord(text, i));
            good = false;
        };
        if (!GoodLatLon(r.Start.lat, r.Start.lon))
            fail("ogiltiga startkoordinater på post ");
        if (!GoodLatLon(r.End.lat, r.End.lon))
            fail("ogiltiga slutkoordinater på post ");
        // The record passes no seconds, so both times are built at second 0.
        uint8_t startSecond = 0;
        uint8_t endSecond = 0;
        QDateTime start;
        QDateTime end;
        if (!dates.GoodDateTime(r.StartYear, r.StartMonth, r.StartDay, r.StartHour, r.StartMinute, startSecond, start))
            fail("ogiltig start tidsstämpel på post ");
        if (!dates.GoodDateTime(r.EndYear, r.EndMonth, r.EndDay, r.EndHour, r.EndMinute, endSecond, end))
            fail("ogiltig slut tidsstämpel på post ");
        if (std::isnan(r.Distance))
            fail("NAN (not a number) upptäckt på trippmätaren på post ");
        // The later checks need valid coordinates and times, so a record failing here stops before
        // them.
        if (!good)
            continue;

        if (start > end)
            fail("Tidstämpeln för starttid är senare är sluttid på post ");
        if (previousEnd > start) {
            diagnostic(QStringLiteral("Tidstämpeln för startpunkt på post %1 ligger före föregående tidsstämpel").arg(i));
            good = false;
        }
        const float straight = CalcDistance(r.Start.lat, r.Start.lon, r.End.lat, r.End.lon);
        // A straight line of 10000 m with meter 5000 gives a share of 0.5, so the distance becomes
        // 13000 m and is written back into the record. With meter 2000 the share is 0.2 and the
        // record fails.
        if (straight > r.Distance + SlackMetres) {
            if (r.Distance / straight > VigilnavKeptShare)
                r.Distance = straight * VigilnavStretch;
            else
                fail("Avståndet fågelvägen mellan start och slutpunkt är längre än trippmätaren på post ");
        }
        if (!(r.Distance > 0.0f))
            fail("Trippmätaren är noll eller negativ på post ");
        if (!good)
            continue;

        LoggerDataStruct trip;
        trip.StartLat = r.Start.lat;
        trip.StartLon = r.Start.lon;
        trip.StartTid = start;
        trip.SlutLat = r.End.lat;
        trip.SlutLon = r.End.lon;
        trip.SlutTid = end;
        trip.Distance = r.Distance;
        trips.push_back(trip);
        // Only kept trips advance previousEnd; a rejected record does not affect the next one's
        // order check.
        previousEnd = end;
    }
    return static_cast<int32_t>(trips.size());
}

void SortLogBookByTime(std::vector<LogBook>& records, const std::vector<qint64>& times)
{
    // Sorts the index list rather than the records, so each record is copied only once. times must
    // have an entry for every record index.
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
    std::vector<LogBook> sorted;
    sorted.reserve(order.size());
    for (size_t i : order)
        sorted.push_back(records[i]);
    // The swap replaces the records with the sorted copy in one step.
    records.swap(sorted);
}
