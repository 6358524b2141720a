/*
 * Turns a device readout into a JSON object holding the same facts as the information lines.
 * ReadoutJson picks the Pelkor or Vigilnav builder by the readout's family, then adds the family
 * name. When the readout has personal position facts, it also adds a personalPositions object.
 * Where the lines leave a fact out, such as an unknown speed code or a zero distance, the JSON
 * keeps the key with a null value.
 */
#include "settings/InformationJson.h"

#include "common/JsonValues.h"
#include "database/Bearing.h"
#include "database/Countries.h"

#include <QJsonArray>

namespace {

QJsonObject Position(double lat, double lon)
{
    // Coordinates are rounded to 5 decimals, as the lines show them.
    return {{QStringLiteral("lat"), RoundedJson(lat, 5)}, {QStringLiteral("lon"), RoundedJson(lon, 5)}};
}

QJsonValue PercentOf(double part, double whole)
{
    // A zero whole gives null rather than a division by zero; 25 of 200 gives 12.5.
    return whole != 0 ? RoundedJson(part / whole * 100.0, 2) : QJsonValue();
}

QJsonObject Pelkor(const DeviceReadout& readout)
{
    const EEPROM_data& ee = readout.eeprom;
    const PelkorFacts& facts = readout.pelkor;
    // Flash and free sizes are widened to qint64, a type QJsonValue holds directly. usedPercent is
    // null for a zero flash size, and brakings is null for 0xFFFF, the same cases the lines leave
    // out.
    QJsonObject json{
        {QStringLiteral("serial"), SerialJson(facts.identity.h)},
        {QStringLiteral("manufactured"), WallClockJson(ManufacturedAt(facts.identity, readout.style))},
        {QStringLiteral("flashMegabits"), FlashMegabits(facts.configLo)},
        {QStringLiteral("flashBytes"), qint64(facts.flashsize)},
        {QStringLiteral("freeBytes"), qint64(facts.freeMemory)},
        {QStringLiteral("usedPercent"), PercentOf(double(facts.flashsize) - double(facts.freeMemory), facts.flashsize)},
        {QStringLiteral("lastPosition"), Position(ee.lat, ee.lon)},
        {QStringLiteral("lastPointTime"), MomentJson(LastPointAt(ee, readout.style))},
        {QStringLiteral("tripMetres"), RoundedJson(ee.Trip, 1)},
        {QStringLiteral("brakings"), ee.retardations != 0xFFFF ? QJsonValue(ee.retardations) : QJsonValue()},
    };
    // The logbook object appears only for loggers; for other devices the key is absent, not null.
    if (facts.isLogger)
        json.insert(QStringLiteral("logbook"), QJsonObject{{QStringLiteral("entries"), ee.LoggerCount},
                                                           {QStringLiteral("lastTripMetres"), RoundedJson(ee.LogTrip, 1)}});
    // 0xFFFF gives a null speedLimit. Otherwise kmh is null when there is no lookup function or it
    // finds no limit for the code.
    if (ee.SpeedType == 0xFFFF) {
        json.insert(QStringLiteral("speedLimit"), QJsonValue());
    } else {
        const std::optional<int> kmh = facts.speedLimit ? facts.speedLimit(ee.SpeedType) : std::nullopt;
        json.insert(QStringLiteral("speedLimit"), QJsonObject{{QStringLiteral("speedCode"), ee.SpeedType},
                                                              {QStringLiteral("kmh"), kmh ? QJsonValue(*kmh) : QJsonValue()}});
    }
    const std::optional<DatabaseInstall> database = DatabaseInstalled(ee, facts.unfinishedInstallation);
    json.insert(QStringLiteral("databaseInstalled"),
                database ? QJsonValue(QJsonObject{{QStringLiteral("date"), database->date.toString(Qt::ISODate)},
                                                  {QStringLiteral("program"), database->program},
                                                  {QStringLiteral("version"), database->version},
                                                  {QStringLiteral("finished"), database->finished}})
                         : QJsonValue());
    // Each share is taken over its own distance, so an empty one gives null. "all" needs both
    // distances to be nonzero, as the lines do.
    const double town = double(ee.over_trip_50) + ee.green_trip_50;
    const double open = double(ee.over_trip) + ee.green_trip;
    json.insert(QStringLiteral("overSpeedPercent"),
                QJsonObject{{QStringLiteral("roadsUpTo50"), PercentOf(ee.over_trip_50, town)},
                            {QStringLiteral("roadsAbove50"), PercentOf(ee.over_trip, open)},
                            {QStringLiteral("all"), town != 0 && open != 0
                                                        ? PercentOf(double(ee.over_trip) + ee.over_trip_50, town + open)
                                                        : QJsonValue()}});
    return json;
}

QJsonObject Vigilnav(const DeviceReadout& readout)
{
    const VigilnavFacts& facts = readout.vigilnav;
    const VIGILNAVEE_STRUCT& ee = facts.eeprom;
    QJsonObject json{
        {QStringLiteral("hardwareId"), facts.identity.HardWare},
        {QStringLiteral("checksum"), facts.identity.CheckSum},
        {QStringLiteral("memoryType"), facts.memoryType},
        {QStringLiteral("flashBytes"), qint64(facts.flashsize)},
        {QStringLiteral("manufactured"), WallClockJson(ManufacturedAt(facts.identity, readout.style))},
    };
    // Devices that are not firmware-updateable give only the identity facts, as in the lines.
    if (!facts.isFirmwareUpdateable)
        return json;
    json.insert(QStringLiteral("lastPosition"), Position(ee.LastLat, ee.LastLon));
    json.insert(QStringLiteral("lastPositionTime"), WallClockJson(LastPositionAt(ee, readout.style)));
    json.insert(QStringLiteral("tripMetres"), RoundedJson(ee.TripDisp, 1));
    // free is computed in int, so more entries than MaxLog show as a negative number rather than
    // wrapping.
    if (facts.isLogger)
        json.insert(QStringLiteral("logbook"), QJsonObject{{QStringLiteral("entries"), ee.NumLog},
                                                           {QStringLiteral("free"), int(ee.MaxLog) - int(ee.NumLog)},
                                                           {QStringLiteral("tripMetres"), RoundedJson(ee.TripLog, 1)}});
    return json;
}

QJsonObject PersonalPositions(const DeviceReadout& readout)
{
    // Dereferences readout.personal, so it is called only when that is set, which ReadoutJson
    // checks.
    const PersonalPositionFacts& facts = *readout.personal;
    QJsonArray positions;
    for (const KameraPos& position : readout.personalPositions) {
        QJsonObject entry = Position(position.lat, position.lon);
        entry.insert(QStringLiteral("speedLimit"), position.Speed);
        // Each entry holds the stored speed, the direction named from the flag bits and the
        // country looked up from the coordinate.
        entry.insert(QStringLiteral("direction"), BearingBitsToName(position.flags));
        entry.insert(QStringLiteral("country"), GetCountry(position.lat, position.lon));
        positions.append(entry);
    }
    return {{QStringLiteral("count"), positions.size()},
            {QStringLiteral("positions"), positions},
            {QStringLiteral("roomLeft"), qint64(PersonalRoomLeft(facts))},
            {QStringLiteral("otherPositions"), facts.otherPositions}};
}

} // namespace

QJsonObject ReadoutJson(const DeviceReadout& readout)
{
    // The family key is added here, after either builder, so both families carry it.
    QJsonObject json = readout.isPelkor ? Pelkor(readout) : Vigilnav(readout);
    json.insert(QStringLiteral("family"), readout.isPelkor ? QStringLiteral("Pelkor") : QStringLiteral("Vigilnav"));
    if (readout.personal)
        json.insert(QStringLiteral("personalPositions"), PersonalPositions(readout));
    return json;
}
