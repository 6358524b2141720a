/*
 * Validates a Pelkor flash image area by area against the map already parsed into state. Each
 * check passes when its area is not in use, first makes sure the area's records lie inside
 * imageSize, then reads the records with memcpy so no alignment is assumed. The ISA point walk
 * fills an IsaTable that the ISA index check then reads, so the two must run in that order.
 */
#include "database/FlashImageCheck.h"

#include "common/Geodesy.h"
#include "records/SpeedCodes.h"
#include "common/FlashText.h"
#include "common/LocaleFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t SpeedRecordSize = 8;
constexpr uint32_t TollRecordSize = 16;
constexpr uint32_t ZoneRecordSize = 8;
constexpr uint32_t IsaHeaderSize = 10;
constexpr uint32_t IsaIndexRecordSize = 6;
constexpr uint32_t IsaIndexRecords = 1800;
constexpr uint8_t NoCode = 255;
constexpr uint16_t NoSpeed = 255;
constexpr uint32_t MaxIsaPairs = 25;
constexpr uint8_t IsaKinds = 5;
constexpr float MinTollDistance = 25.0f;
constexpr float MaxTollDistance = 2500.0f;
constexpr double IsaIndexTolerance = 0.001;

float FloatAt(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t Le24(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

bool Fail(QString& error, const char* message)
{
    error = QString::fromUtf8(message);
    return false;
}

// The records of an area lie in the readable image.
bool Fits(const MapDataStruct& area, uint64_t bytes, uint32_t imageSize)
{
    // Computed in 64 bits so that a Start near the top of the 32-bit range plus a large record
    // span cannot wrap round and pass.
    return uint64_t{area.Start} + bytes <= imageSize;
}

bool FailOutside(QString& error)
{
    return Fail(error, "Datan ligger utanför flashminnets storlek");
}

QString Lat5(double v)
{
    return FormatFixed(v, 5);
}

bool CodeOk(uint8_t code, uint32_t records)
{
    return code == NoCode || code <= records;
}

bool CheckSpeedData(const uint8_t* image, uint32_t imageSize, const PelkorFlashRecordStruct& r, QString& error)
{
    if (!r.Speed.InUse)
        return true;
    if (!Fits(r.Speed, uint64_t{r.Speed.Records} * SpeedRecordSize, imageSize))
        return FailOutside(error);
    for (uint32_t i = 0; i < r.Speed.Records; ++i) {
        SpeedEntry e;
        std::memcpy(&e, image + r.Speed.Start + i * SpeedRecordSize, sizeof e);
        // Code 1: a main speed equal to its alternative is a fault unless both are NoSpeed.
        if (e.MainSpeed() == e.AlternativeSpeed() && e.MainSpeed() != NoSpeed)
            return Fail(error, "Fel på hastighetsdatan, kod 1");
        // Code 2: date codes are checked against the DC area's record count, time codes against
        // TC's; NoCode always passes.
        if (!CodeOk(e.Datumkod1, r.DC.Records) || !CodeOk(e.Datumkod2, r.DC.Records) || !CodeOk(e.Tidkod1, r.TC.Records)
            || !CodeOk(e.Tidkod2, r.TC.Records) || !CodeOk(e.Tidkod21, r.TC.Records))
            return Fail(error, "Fel på hastighetsdatan, kod 2");
    }
    return true;
}

bool CheckCameras(const uint8_t* image, uint32_t imageSize, const MapDataStruct& cam, uint32_t personalCams, QString& error)
{
    if (!cam.InUse)
        return true;
    // Stop is inclusive, hence the +1; the area must hold the database's own records and the
    // personal slots together.
    const uint64_t capacity = (uint64_t{cam.Stop} - cam.Start + 1) / CameraRecordSize;
    const uint64_t required = uint64_t{cam.Records} + personalCams;
    if (capacity < required)
        return Fail(error, "Felaktig minnesallokering för fartkameror");
    if (!Fits(cam, required * CameraRecordSize, imageSize))
        return FailOutside(error);
    // Every slot up to required is read, personal ones included, so reserved slots must hold a
    // valid position too.
    for (uint64_t i = 0; i < required; ++i) {
        const uint8_t* p = image + cam.Start + i * CameraRecordSize;
        if (!GoodLatLon(FloatAt(p), FloatAt(p + 4)))
            return Fail(error, "Ogiltiga fartkamera koordinater funna");
    }
    return true;
}

bool CheckTollStations(const uint8_t* image, uint32_t imageSize, const MapDataStruct& toll, QString& error)
{
    if (!toll.InUse)
        return true;
    if (!Fits(toll, uint64_t{toll.Records} * TollRecordSize, imageSize))
        return FailOutside(error);
    for (uint32_t i = 0; i < toll.Records; ++i) {
        const uint8_t* p = image + toll.Start + i * TollRecordSize;
        const float lat1 = FloatAt(p), lon1 = FloatAt(p + 4), lat2 = FloatAt(p + 8), lon2 = FloatAt(p + 12);
        if (!GoodLatLon(lat1, lon1) || !GoodLatLon(lat2, lon2))
            return Fail(error, "Ogiltiga betalstationskoordinater funna");
        const float distance = CalcDistance(lat1, lon1, lat2, lon2);
        // Written as a negated range so that a NaN distance, which fails both comparisons, is
        // refused as well.
        if (!(distance >= MinTollDistance && distance <= MaxTollDistance))
            return Fail(error, "Ogiltigt avstånd mellan avkänningspunkterna på en betalstation funnet");
    }
    return true;
}

bool CheckZones(const uint8_t* image, uint32_t imageSize, const MapDataStruct& zones, const char* message, QString& error)
{
    if (!zones.InUse)
        return true;
    if (!Fits(zones, uint64_t{zones.Records} * ZoneRecordSize, imageSize))
        return FailOutside(error);
    for (uint32_t i = 0; i < zones.Records; ++i) {
        const uint8_t* p = image + zones.Start + i * ZoneRecordSize;
        if (!GoodLatLon(FloatAt(p), FloatAt(p + 4)))
            return Fail(error, message);
    }
    return true;
}

// Where each ISA point starts (from the area's start) and its latitude, gathered during the walk
// so the index can be checked in one pass.
struct IsaTable {
    // Indexed by point number; an index record must name a point number together with exactly this
    // offset.
    std::vector<uint32_t> Offset;
    std::vector<float> Lat;
    // Starts inverted so that with no points Lowest stays above Highest and no index band lies
    // between them.
    float Lowest = 90.0f;
    float Highest = -90.0f;
};

bool IsaFault(QString& error, int code, uint32_t record, uint32_t address)
{
    error = QStringLiteral("Skadad ISA-data, kod %1. Index: %2 adress: 0x%3").arg(code).arg(record).arg(FlashAddressText(address));
    return false;
}

bool CheckIsaPoints(const uint8_t* image, uint32_t imageSize, const PelkorFlashRecordStruct& r, IsaTable& table, QString& error)
{
    const MapDataStruct& isa = r.ISA;
    if (!isa.InUse)
        return true;
    table.Offset.reserve(isa.Records);
    table.Lat.reserve(isa.Records);
    float previousLat = -90.0f;
    uint64_t address = isa.Start;
    // ISA points vary in length (a 10-byte header, then n two-byte key/speed pairs), so each
    // address follows from the previous point and the header is bounds-checked before its pairs
    // are.
    for (uint32_t i = 0; i < isa.Records; ++i) {
        if (address + IsaHeaderSize > imageSize)
            return FailOutside(error);
        const uint8_t* p = image + address;
        const auto at = static_cast<uint32_t>(address);
        const float lat = FloatAt(p), lon = FloatAt(p + 4);
        if (!GoodLatLon(lat, lon))
            return IsaFault(error, 1, i, at);
        // Code 2: points must be sorted by latitude, ties allowed; the first point is compared
        // with -90.
        if (lat < previousLat)
            return IsaFault(error, 2, i, at);
        // Byte 8 packs the pair count in its low five bits and the kind in its top three: 0x63
        // gives n = 3 and kind 3, making a 16-byte point.
        const uint32_t n = p[8] & 0x1F;
        const uint32_t kind = p[8] >> 5;
        if (n == 0 || n > MaxIsaPairs || kind >= IsaKinds)
            return IsaFault(error, 3, i, at);
        if (address + IsaHeaderSize + 2 * n > imageSize)
            return FailOutside(error);
        // Keys (low seven bits of a pair's first byte) must strictly increase: code 5 for a drop,
        // code 6 for a repeat; starting at 0 lets a first key of 0 through.
        uint8_t previousKey = 0;
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t key = p[IsaHeaderSize + 2 * k] & 0x7F;
            const uint8_t speed = p[IsaHeaderSize + 2 * k + 1];
            if ((r.Speed.InUse && speed > r.Speed.Records) || (r.OldSpeed.InUse && speed > r.OldSpeed.Records))
                return IsaFault(error, 4, i, at);
            if (key < previousKey)
                return IsaFault(error, 5, i, at);
            if (k > 0 && key == previousKey)
                return IsaFault(error, 6, i, at);
            previousKey = key;
        }
        table.Offset.push_back(static_cast<uint32_t>(address - isa.Start));
        table.Lat.push_back(lat);
        table.Lowest = std::min(table.Lowest, lat);
        table.Highest = std::max(table.Highest, lat);
        previousLat = lat;
        address += IsaHeaderSize + 2 * n;
    }
    return true;
}

bool CheckIsaIndex(const uint8_t* image, uint32_t imageSize, const MapDataStruct& index, const IsaTable& table, QString& error)
{
    if (!index.InUse)
        return true;
    // Record p stands for latitude L = (p - 900) / 10, so p = 0 is -90.0 and p = 1555 is 65.5.
    if (index.Records != IsaIndexRecords)
        return Fail(error, "Ogiltig storlek på ISA index");
    if (!Fits(index, uint64_t{IsaIndexRecords} * IsaIndexRecordSize, imageSize))
        return FailOutside(error);
    for (uint32_t p = 0; p < IsaIndexRecords; ++p) {
        const int band = static_cast<int>(p) - 900;
        const double L = band / 10.0;
        // Bands outside the latitudes the points cover are not checked; with no ISA points every
        // band is skipped.
        if (L < table.Lowest || L > table.Highest)
            continue;
        const uint8_t* rec = image + index.Start + p * IsaIndexRecordSize;
        // Each record is two little-endian 24-bit numbers, a point number and its offset; both
        // zero is taken as an empty entry, which is also how point 0 at offset 0 reads.
        const uint32_t r = Le24(rec);
        const uint32_t o = Le24(rec + 3);
        if (r == 0 && o == 0)
            continue;
        if (r >= table.Offset.size() || table.Offset[r] != o)
            return Fail(error, "Offsetfel i ISA index");
        // The named point must be the first at or above the band, within IsaIndexTolerance: for L
        // = 55.3 with points at 55.28 and 55.31, naming the 55.31 point passes both tests, while
        // naming 55.28 fails here since 55.3 > 55.281.
        if (L > table.Lat[r] + IsaIndexTolerance) {
            error = QStringLiteral("Felsorterat ISA index, lat för stor %1 %2 %3").arg(band).arg(Lat5(L), Lat5(table.Lat[r]));
            return false;
        }
        if (r > 0 && table.Lat[r - 1] - IsaIndexTolerance > L) {
            error = QStringLiteral("Felsorterat ISA index, lat för liten %1 %2 %3").arg(band).arg(Lat5(L), Lat5(table.Lat[r - 1]));
            return false;
        }
    }
    return true;
}

} // namespace

bool CheckPelkorImageAreas(const uint8_t* image, uint32_t imageSize, const PelkorFlashMapState& state,
                           uint32_t personalCams, QString& error)
{
    const PelkorFlashRecordStruct& r = state.PelkorFlashRecord;
    IsaTable isa;
    // The && chain stops at the first failure, leaving that check's message in error.
    return CheckSpeedData(image, imageSize, r, error) && CheckCameras(image, imageSize, r.Cam, personalCams, error)
           && CheckTollStations(image, imageSize, r.BilTull, error)
           && CheckZones(image, imageSize, r.Inhibit, "Ogiltiga inhibitkoordinater funna", error)
           && CheckZones(image, imageSize, r.Allow, "Ogiltiga allowkoordinater funna", error)
           && CheckIsaPoints(image, imageSize, r, isa, error) && CheckIsaIndex(image, imageSize, r.ISA_Index, isa, error);
}
