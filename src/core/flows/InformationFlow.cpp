/*
 * Reads the attached device and logs what it knows, filling a local DeviceReadout on the way.
 * ShowDeviceInformation clears the log and runs ReadOut inside WithAttachedDevice. ReadOut first
 * gathers the family's facts: a Pelkor needs its program flash, EEPROM and flash map read, in that
 * order, while a Vigilnav's come from what identification already holds. For a device with IsCam
 * it then reads the personal positions. Each section is logged as soon as it is gathered, and any
 * failing step logs its one line and ends the run with false.
 */
#include "flows/InformationFlow.h"

#include "app/UserSettings.h"
#include "cameras/PersonalCams.h"
#include "database/DisplayCam.h"
#include "database/RecordConversions.h"
#include "device/VigilnavPelkor.h"
#include "flows/DeviceFrame.h"
#include "seams/ReportSink.h"
#include "settings/InformationLines.h"
#include "settings/SettingsUnits.h"

namespace {

void LogAll(ReportSink& log, const QStringList& lines)
{
    for (const QString& line : lines)
        log.Log(line);
}

// Lets a failing step log its line and return false in one statement.
bool Fail(ReportSink& log, const QString& line)
{
    log.Log(line);
    return false;
}

bool PelkorFactsLogged(TVigilPelkor& ab, ReportSink& log, const UserSettings* settings, DeviceReadout& readout)
{
    if (!ab.LoadPelkorProgramFlashData())
        return Fail(log, QStringLiteral("Kan inte läsa ut data från processorns flashminne, operationen avbruten"));
    // A read with true that fails while a read with false succeeds is reported as a wrong check
    // digit; both failing are reported as an unreadable EEPROM.
    if (!ab.LoadPelkorEE(true)) {
        if (ab.LoadPelkorEE(false))
            return Fail(log, QStringLiteral("Minst en kontrollsiffra i EEPROM-minnet är felaktigt, prova att ladda om "
                                            "databasen på nytt, eller spara inställningarna på nytt"));
        return Fail(log, QStringLiteral("Kan ej läsa EEPROM-minnet, om felet kvarstår kontakta Solvarp"));
    }
    // Cleared so that the flash-map message carries only this call's error, not one left from an
    // earlier call.
    ab.ErrorString.clear();
    if (!ab.LoadPelkorFlashMap(0, nullptr))
        return Fail(log, QStringLiteral("Kan inte läsa ut flash index, prova att ladda om databasen på nytt, "
                                        "felmeddelande: ") + ab.ErrorString);
    PelkorFacts& facts = readout.pelkor;
    facts.identity = ab.Pelkor300;
    facts.configLo = ab.Pelkor_Type.config_lo.Data;
    facts.flashsize = ab.flashsize;
    facts.freeMemory = ab.PelkorFlashFreeMemory;
    facts.isLogger = ab.IsLogger;
    // Without settings, unfinishedInstallation keeps its default value.
    if (settings != nullptr)
        facts.unfinishedInstallation = settings->UnfinishedInstallation(ab.Pelkor300.h);
    readout.eeprom = ab.PelkorEE;
    // Asked of the device once, here; the facts keep the answer.
    std::optional<int> limit;
    // A SpeedType of 0xFFFF is never asked about; otherwise the limit is Hastighet, read after
    // SpeedTypeToSpeedLimit succeeds.
    if (ab.PelkorEE.SpeedType != 0xFFFF && ab.SpeedTypeToSpeedLimit(ab.PelkorEE.SpeedType))
        limit = ab.PelkorSpeedType.Hastighet;
    // The lambda ignores its argument and returns the one cached answer, so building the lines
    // never goes back to the device.
    facts.speedLimit = [limit](uint16_t) { return limit; };
    LogAll(log, PelkorInformationLines(readout.eeprom, facts, readout.style));
    return true;
}

void VigilnavFactsLogged(TVigilPelkor& ab, ReportSink& log, DeviceReadout& readout)
{
    VigilnavFacts& facts = readout.vigilnav;
    facts.identity = ab.Vigilnav_Type;
    facts.memoryType = ab.MemoryTypeString;
    facts.flashsize = ab.flashsize;
    facts.isFirmwareUpdateable = ab.IsFirmwareUpdateable;
    facts.isLogger = ab.IsLogger;
    facts.eeprom = ab.VigilnavEE;
    LogAll(log, VigilnavInformationLines(facts, readout.style));
}

bool PersonalPositionsLogged(TVigilPelkor& ab, ReportSink& log, DeviceReadout& readout)
{
    // Failure is told in a fixed order: unknown memory type, then a damaged record, then a plain
    // read error. Only the last ends the run.
    if (!ab.GetPersonalCams(0, nullptr, nullptr)) {
        // A header the readout cannot use is reported, never repaired: reading writes nothing.
        if (ab.VigilnavMemoryTypeUnknown) {
            log.Log(UnknownMemoryTypeLine());
            // The readout still ends with "Klart!", with readout.personal left empty.
            return true;
        }
        if (ab.DamagedCamRecord > 0) {
            log.Log(DamagedDatabaseLine(ab));
            return true;
        }
        return Fail(log, QStringLiteral("Fel vid utläsning av egna kamerapositioner"));
    }
    // Each position is kept both as converted record and as display text, built with the readout's
    // locale.
    PersonalPositionFacts& facts = readout.personal.emplace();
    for (int i = 0; i < ab.NumPC; ++i) {
        readout.personalPositions.push_back(FileRecordToKameraPos(ab.PersonalCamList[size_t(i)]));
        facts.positions << DisplayCam(readout.personalPositions.back(), readout.style.locale);
    }
    facts.otherPositions = ab.NumCam;
    facts.isPelkor = ab.IsPelkor;
    facts.camArea = ab.PelkorFlashRecord.Cam;
    facts.vigilnavUsed = ab.Vigilnav_Config.MaxPos;
    // For a device without firmware updates the capacity is computed from the flash size, e.g.
    // 1016 bytes gives (1016 - 16) / 10 = 100.
    facts.vigilnavCapacity = ab.IsFirmwareUpdateable
        ? int64_t(ab.VigilnavEE.MaxPos)
        : int64_t(RoundHalfEven((double(ab.flashsize) - 16.0) / 10.0));
    LogAll(log, PersonalPositionLines(facts));
    return true;
}

bool ReadOut(TVigilPelkor& ab, ReportSink& log, const UserSettings* settings, DeviceReadout& readout)
{
    readout.isPelkor = ab.IsPelkor;
    if (ab.IsPelkor) {
        if (!PelkorFactsLogged(ab, log, settings, readout))
            return false;
    } else {
        VigilnavFactsLogged(ab, log, readout);
    }
    // Positions are read only for IsCam devices. An interrupt seen afterwards ends the run without
    // "Klart!".
    if ((ab.IsCam && !PersonalPositionsLogged(ab, log, readout)) || !NotInterrupted(ab))
        return false;
    log.Log(QStringLiteral("Klart!"));
    return true;
}

} // namespace

bool ShowDeviceInformation(TVigilPelkor& ab, ReportSink& log, const UserSettings* settings, DeviceReadout* found)
{
    log.LogClear();
    DeviceReadout readout;
    const bool done = WithAttachedDevice(ab, log, DeviceFamilies{}, [&] { return ReadOut(ab, log, settings, readout); });
    // A failed run, or a null found, leaves the caller's readout untouched.
    if (done && found)
        *found = std::move(readout);
    return done;
}
