/*
 * Produces the Swedish information lines for Pelkor and Vigilnav devices and for personal camera
 * positions, along with helpers that InformationJson also uses. Stored dates pass through
 * StoredMoment, which gives an invalid QDateTime for a date or time that does not exist;
 * DateTimeText shows that as "ogiltigt datum". EEPROM dates store years from 2000. The Pelkor last
 * point is kept in UTC and converted to the style's local zone, while the other dates are read as
 * local. Lines are left out where a value is unknown or a share would divide by zero.
 */
#include "settings/InformationLines.h"

#include "records/EepromTables.h"
#include "common/DeviceSerial.h"
#include "common/LocaleFormat.h"
#include "settings/SettingsUnits.h"

#include <QCoreApplication>

namespace {

const QString InvalidDate = QStringLiteral("ogiltigt datum");

// A stored date and time as the user reads it; a stored value that is no date says so.
QString DateTimeText(const QDateTime& moment, const ReadoutStyle& style)
{
    return moment.isValid() ? FormatShortDateTime(moment, style.locale) : InvalidDate;
}

QString Percent(double part, double whole, const QLocale& locale)
{
    // Callers check that whole is nonzero first; 25 of 200 gives 12.5, shown with two decimals and
    // a percent sign.
    return FormatFixed(part / whole * 100.0, 2, locale) + QStringLiteral("%");
}

QString Kilometres(double metres, int decimals, const QLocale& locale)
{
    // Metres become kilometres: 12345 with 2 decimals formats 12.345 to two places before "km".
    return FormatFixed(metres / 1000.0, decimals, locale) + QStringLiteral("km");
}


QString SpeedLimitText(uint16_t speedType, const PelkorFacts& facts)
{
    if (speedType == 0xFFFF)
        return QStringLiteral("okänd");
    const std::optional<int> limit = facts.speedLimit ? facts.speedLimit(speedType) : std::nullopt;
    // With a limit of 70 and code 0x1a this gives "70km/t, Hastighetskod 0x001A"; the code is
    // padded to four hex digits and upper-cased.
    const QString value = limit ? QString::number(*limit) + QStringLiteral("km/t") : QStringLiteral("Fel vid läsning");
    return value + QStringLiteral(", Hastighetskod 0x") + QStringLiteral("%1").arg(speedType, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QDateTime ManufacturedAt(const BL& id, const ReadoutStyle& style)
{
    return StoredMoment(id.Year, id.Month, id.Day, id.Hour, id.Minute, id.Second, style);
}

QDateTime ManufacturedAt(const D18& id, const ReadoutStyle& style)
{
    return StoredMoment(id.Year, id.Month, id.Day, id.Hour, id.Min, id.Sec, style);
}

QDateTime LastPointAt(const EEPROM_data& ee, const ReadoutStyle& style)
{
    // The last point is stored in UTC with a year from 2000, so it is read in UTC and converted to
    // the local zone.
    return StoredMoment(ee.Year + 2000, ee.Month, ee.Day, ee.Hour, ee.Minute, ee.Second, style, QTimeZone::utc());
}

QDateTime LastPositionAt(const VIGILNAVEE_STRUCT& ee, const ReadoutStyle& style)
{
    // No seconds are read, so this moment always falls on a whole minute.
    return StoredMoment(ee.LastYear + 2000, ee.LastMonth, ee.LastDay, ee.LastHour, ee.LastMinute, 0, style);
}

int FlashMegabits(uint8_t configLo)
{
    // The 128 Mbit bit is tested first, so it wins when both bits are set; with neither bit set
    // the size is 32.
    if (configLo & (1u << PelkorBits::ConfigLo128Mbit))
        return 128;
    if (configLo & (1u << PelkorBits::ConfigLo64Mbit))
        return 64;
    return 32;
}

int64_t PersonalRoomLeft(const PersonalPositionFacts& facts)
{
    if (!facts.isPelkor)
        return facts.vigilnavCapacity - facts.vigilnavUsed;
    const MapDataStruct& cam = facts.camArea;
    // This is the inclusive Start..Stop span divided by 10, less the records already there. Start
    // 0, Stop 999 and 30 records give 100 - 30 = 70. Signed 64-bit arithmetic lets an overfull
    // area come out negative rather than wrap.
    return (int64_t(cam.Stop) - int64_t(cam.Start) + 1) / 10 - int64_t(cam.Records);
}

QDateTime StoredMoment(int year, int month, int day, int hour, int minute, int second, const ReadoutStyle& style,
                       const std::optional<QTimeZone>& storedIn)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // A date or time that does not exist, such as month 13, gives an invalid QDateTime instead of
    // a guess.
    if (!date.isValid() || !time.isValid())
        return {};
    // Without storedIn the fields are taken as local time; with it they are read in that zone and
    // then converted.
    if (!storedIn)
        return QDateTime(date, time, style.localZone);
    return QDateTime(date, time, *storedIn).toTimeZone(style.localZone);
}

std::optional<DatabaseInstall> DatabaseInstalled(const EEPROM_data& ee, const std::optional<QDate>& unfinished)
{
    const QDate installed(ee.DB_Year + 2000, ee.DB_Month, ee.DB_Day);
    if (!installed.isValid())
        return std::nullopt;
    FlagByte verHi{ee.BL_VerHi};
    // The loader program comes from the kind bits of BL_VerHi indexing LoaderProgramNames. The
    // version is the major bits, a dot and BL_VerLo. An installation counts as unfinished only
    // when the unfinished date equals the installed date; with no unfinished date it is always
    // finished.
    return DatabaseInstall{installed, QString::fromLatin1(LoaderProgramNames[verHi.Get(LoaderProgramKind)]),
                           QString::number(verHi.Get(LoaderMajorVersion)) + QLatin1Char('.') + QString::number(ee.BL_VerLo),
                           unfinished != installed};
}

std::optional<QString> DatabaseInstalledLine(const EEPROM_data& ee, const QDate& today,
                                             const std::optional<QDate>& unfinished)
{
    const std::optional<DatabaseInstall> install = DatabaseInstalled(ee, unfinished);
    if (!install)
        return std::nullopt;
    if (!install->finished)
        return QCoreApplication::translate("InformationLines", "Databasinstallationen %1 avbröts innan den blev klar, "
                                                               "uppdatera databasen på nytt")
            .arg(install->date.toString(Qt::ISODate));
    const QString with = install->program + QLatin1Char(' ') + install->version;
    // Days from the install to today: 0 reads "idag", 1 reads "igår" and 5 gives "för 5 dagar
    // sedan".
    const qint64 days = install->date.daysTo(today);
    if (days == 0)
        return QStringLiteral("Databasen uppdaterades idag med ") + with;
    if (days == 1)
        return QStringLiteral("Databasen uppdaterades igår med ") + with;
    return QStringLiteral("Databasen uppdaterades för %1 dagar sedan med ").arg(days) + with;
}

QStringList PelkorInformationLines(const EEPROM_data& ee, const PelkorFacts& facts, const ReadoutStyle& style)
{
    const QLocale& loc = style.locale;
    const BL& id = facts.identity;
    QStringList lines;
    lines << QStringLiteral("ID nummer: ") + DeviceSerial(id.h).Hex();
    lines << QStringLiteral("Tillverkningsdatum: ") + DateTimeText(ManufacturedAt(id, style), style);
    lines << QStringLiteral("Typ av Flashminne: ") + QString::number(FlashMegabits(facts.configLo)) + QStringLiteral("Mbit");
    // An unknown flash size would divide by zero; such a device shows no percentage.
    if (facts.flashsize != 0)
        lines << QStringLiteral("Använt minne i procent: ") +
                Percent(double(facts.flashsize) - double(facts.freeMemory), facts.flashsize, loc);
    lines << QStringLiteral("Ledigt minne (bytes): ") + QString::number(facts.freeMemory);
    lines << QStringLiteral("Senast kända koordinat (lat/lon): ") + FormatFixed(ee.lat, 5, loc) + QLatin1Char(' ') +
            FormatFixed(ee.lon, 5, loc);
    lines << QStringLiteral("Trippmätare: ") + Kilometres(ee.Trip, 2, loc);
    lines << QStringLiteral("Datum/Tid sista punkt: ") + DateTimeText(LastPointAt(ee, style), style);
    if (facts.isLogger) {
        lines << QStringLiteral("Trippmätare för senaste resan i körjournalen: ") + Kilometres(ee.LogTrip, 2, loc);
        // The entry count line is shown only when there are entries.
        if (ee.LoggerCount != 0)
            lines << QStringLiteral("Antal poster i körjournal: ") + QString::number(ee.LoggerCount);
    }
    lines << QStringLiteral("Aktuell hastighetsgräns: ") + SpeedLimitText(ee.SpeedType, facts);
    if (ee.retardations != 0xFFFF)
        lines << QStringLiteral("Antal inbromsningar över 0.3g: ") + QString::number(ee.retardations);
    if (const std::optional<QString> database = DatabaseInstalledLine(ee, style.today, facts.unfinishedInstallation))
        lines << *database;
    // town and open each require a nonzero distance, so Percent below never divides by zero. The
    // total share is shown only when both exist.
    const bool town = ee.over_trip_50 != 0 || ee.green_trip_50 != 0;
    const bool open = ee.over_trip != 0 || ee.green_trip != 0;
    if (town)
        lines << QStringLiteral("Procentandel av körsträcka på 50-väg eller lägre som är över tillåten hastighet: ") +
                Percent(ee.over_trip_50, double(ee.over_trip_50) + ee.green_trip_50, loc);
    if (open)
        lines << QStringLiteral("Procentandel av körsträcka på vägar med högre hastighet än 50 som är över tillåten "
                                "hastighet: ") +
                Percent(ee.over_trip, double(ee.over_trip) + ee.green_trip, loc);
    if (town && open)
        lines << QStringLiteral("Procentandel av körsträcka som är över tillåten hastighet: ") +
                Percent(double(ee.over_trip) + ee.over_trip_50,
                        double(ee.green_trip) + ee.green_trip_50 + ee.over_trip + ee.over_trip_50, loc);
    return lines;
}

QStringList VigilnavInformationLines(const VigilnavFacts& facts, const ReadoutStyle& style)
{
    const QLocale& loc = style.locale;
    const D18& id = facts.identity;
    const VIGILNAVEE_STRUCT& ee = facts.eeprom;
    QStringList lines;
    lines << QStringLiteral("Hårdvaru ID: 0x") + QStringLiteral("%1").arg(id.HardWare, 2, 16, QLatin1Char('0')).toUpper();
    lines << QStringLiteral("Checksumma: 0x") + QStringLiteral("%1").arg(id.CheckSum, 4, 16, QLatin1Char('0')).toUpper();
    lines << QStringLiteral("Typ av minne: ") + facts.memoryType;
    // Bytes become kilobits: 65536 bytes gives 65536 × 8 / 1024 = 512kbit, rounded half to even.
    lines << QStringLiteral("Storlek på flashminne: ") +
            QString::number(qint64(RoundHalfEven(facts.flashsize * 8.0 / 1024.0))) + QStringLiteral("kbit");
    lines << QStringLiteral("Tillverkningsdatum: ") + DateTimeText(ManufacturedAt(id, style), style);
    // A Vigilnav that is not firmware-updateable shows only its identity lines.
    if (!facts.isFirmwareUpdateable)
        return lines;
    lines << QStringLiteral("Senast kända koordinat, Latitude: ") + FormatFixed(ee.LastLat, 5, loc) +
            QStringLiteral(" Longitude: ") + FormatFixed(ee.LastLon, 5, loc);
    lines << QStringLiteral("Tidpunkt: ") + DateTimeText(LastPositionAt(ee, style), style);
    if (facts.isLogger) {
        lines << QStringLiteral("Antal körjournal poster: ") + QString::number(ee.NumLog);
        // Free entries are MaxLog less NumLog in int, so more entries than the maximum give a
        // negative count.
        lines << QStringLiteral("Antal lediga körjournal poster: ") + QString::number(int(ee.MaxLog) - int(ee.NumLog));
        lines << QStringLiteral("Trippmätare, körjournal: ") + Kilometres(ee.TripLog, 3, loc);
    }
    lines << QStringLiteral("Trippmätare: ") + Kilometres(ee.TripDisp, 3, loc);
    return lines;
}

QStringList PersonalPositionLines(const PersonalPositionFacts& facts)
{
    QStringList lines;
    lines << QStringLiteral("Antal egna kamerapositioner: ") + QString::number(facts.positions.size());
    // The positions are already texts and follow the count line, one per line.
    lines << facts.positions;
    // The room line is labelled as reserved for Pelkor and as free for Vigilnav, matching how
    // PersonalRoomLeft counts each.
    lines << (facts.isPelkor ? QStringLiteral("Reserverat för egna positioner, antal: ")
                             : QStringLiteral("Ledigt minne för egna positioner, antal: ")) +
            QString::number(PersonalRoomLeft(facts));
    lines << QStringLiteral("Övriga kamerapositioner, antal: ") + QString::number(facts.otherPositions);
    return lines;
}
