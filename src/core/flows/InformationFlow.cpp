#include "flows/InformationFlow.h"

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

bool Fail(ReportSink& log, const QString& line)
{
    log.Log(line);
    return false;
}

bool PelkorFactsLogged(TVigilPelkor& ab, ReportSink& log, const ReadoutStyle& style)
{
    if (!ab.LoadPelkorProgramFlashData())
        return Fail(log, QStringLiteral("Kan inte läsa ut data från processorns flashminne, operationen avbruten"));
    if (!ab.LoadPelkorEE(true)) {
        if (ab.LoadPelkorEE(false))
            return Fail(log, QStringLiteral("Minst en kontrollsiffra i EEPROM-minnet är felaktigt, prova att ladda om "
                                            "databasen på nytt, eller spara inställningarna på nytt"));
        return Fail(log, QStringLiteral("Kan ej läsa EEPROM-minnet, om felet kvarstår kontakta Solvarp"));
    }
    ab.ErrorString.clear();
    if (!ab.LoadPelkorFlashMap(0, nullptr))
        return Fail(log, QStringLiteral("Kan inte läsa ut flash index, prova att ladda om databasen på nytt, "
                                        "felmeddelande: ") + ab.ErrorString);
    PelkorFacts facts;
    facts.identity = ab.Pelkor300;
    facts.configLo = ab.Pelkor_Type.config_lo.Data;
    facts.flashsize = ab.flashsize;
    facts.freeMemory = ab.PelkorFlashFreeMemory;
    facts.isLogger = ab.IsLogger;
    facts.speedLimit = [&ab](uint16_t speedType) -> std::optional<int> {
        if (!ab.SpeedTypeToSpeedLimit(speedType))
            return std::nullopt;
        return ab.PelkorSpeedType.Hastighet;
    };
    LogAll(log, PelkorInformationLines(ab.PelkorEE, facts, style));
    return true;
}

void VigilnavFactsLogged(TVigilPelkor& ab, ReportSink& log, const ReadoutStyle& style)
{
    VigilnavFacts facts;
    facts.identity = ab.Vigilnav_Type;
    facts.memoryType = ab.MemoryTypeString;
    facts.flashsize = ab.flashsize;
    facts.isFirmwareUpdateable = ab.IsFirmwareUpdateable;
    facts.isLogger = ab.IsLogger;
    facts.eeprom = ab.VigilnavEE;
    LogAll(log, VigilnavInformationLines(facts, style));
}

bool PersonalPositionsLogged(TVigilPelkor& ab, ReportSink& log, const ReadoutStyle& style)
{
    if (!ab.GetPersonalCams(0, nullptr, nullptr))
        return Fail(log, QStringLiteral("Fel vid utläsning av egna kamerapositioner"));
    PersonalPositionFacts facts;
    for (int i = 0; i < ab.NumPC; ++i)
        facts.positions << DisplayCam(FileRecordToKameraPos(ab.PersonalCamList[size_t(i)]), style.locale);
    facts.otherPositions = ab.NumCam;
    facts.isPelkor = ab.IsPelkor;
    facts.camArea = ab.PelkorFlashRecord.Cam;
    facts.vigilnavUsed = ab.Vigilnav_Config.MaxPos;
    facts.vigilnavCapacity = ab.IsFirmwareUpdateable
        ? int64_t(ab.VigilnavEE.MaxPos)
        : int64_t(RoundHalfEven((double(ab.flashsize) - 16.0) / 10.0));
    LogAll(log, PersonalPositionLines(facts));
    return true;
}

bool ReadOut(TVigilPelkor& ab, ReportSink& log)
{
    const ReadoutStyle style;
    if (ab.IsPelkor) {
        if (!PelkorFactsLogged(ab, log, style))
            return false;
    } else {
        VigilnavFactsLogged(ab, log, style);
    }
    if ((ab.IsCam && !PersonalPositionsLogged(ab, log, style)) || !NotInterrupted(ab))
        return false;
    log.Log(QStringLiteral("Klart!"));
    return true;
}

} // namespace

bool ShowDeviceInformation(TVigilPelkor& ab, ReportSink& log)
{
    log.LogClear();
    return WithAttachedDevice(ab, log, DeviceFamilies{}, [&] { return ReadOut(ab, log); });
}
