#include "flows/FirmwareUpdateFlow.h"

#include "common/DeviceSerial.h"
#include "device/IdentityLine.h"
#include "device/VigilnavPelkor.h"
#include "flows/DatabaseUpdateFlow.h"
#include "flows/DeviceFrame.h"
#include "firmware/FirmwareAgeRule.h"
#include "firmware/FirmwareIdentity.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"

#include <QCoreApplication>
#include <QStringList>

FirmwareUpdateFlow::FirmwareUpdateFlow(TVigilPelkor& device, ReportSink& log, Interaction& ask, UserSettings& settings)
    : ab(device)
    , Sink(log)
    , Ask(ask)
    , Settings(settings)
{
}

bool FirmwareUpdateFlow::Button_Firmware()
{
    // The restart does not look for the old kind of Vigilnav either: it cannot take new firmware.
    const DeviceFamilies families{true, true, false, true};
    return WithDeviceWritten(ab, Sink, families, [this] { return Update(); });
}

bool FirmwareUpdateFlow::Update()
{
    Sink.Log(QStringLiteral("Söker efter passande firmware..."));
    if (!ab.DownloadFirmwareList()) {
        Sink.Log(QStringLiteral("Fel vid hämtning av firmware uppdateringar."));
        return false;
    }
    if (ab.NumFW == 0) {
        Sink.Log(QStringLiteral("Ingen passande firmware uppdatering funnen."));
        return false;
    }
    Sink.Log(QStringLiteral("Antal passande firmware versioner att välja bland: %1").arg(ab.NumFW));
    QStringList descriptions;
    for (int i = 0; i < ab.NumFW; ++i)
        descriptions << ab.FirmwareList[size_t(i)].Description;
    for (const QString& description : descriptions)
        Sink.Log(description);

    int chosen = 0;
    if (ab.NumFW > 1) {
        const std::optional<int> choice = Ask.ChooseOne(ChoiceKind::Firmware, descriptions);
        if (!choice || *choice < 0 || *choice >= ab.NumFW) {
            Sink.Log(QStringLiteral("Operationen avbruten av användaren."));
            return false;
        }
        chosen = *choice;
    }

    Sink.Log(QStringLiteral("Installerar ny firmware..."));
    const QString versionBefore = ab.IsPelkor ? PelkorFirmwareVersionText(ab) : QString();
    if (!ab.InstallFirmware(chosen)) {
        Sink.Log(QStringLiteral("Firmwareuppdatering misslyckades."));
        return false;
    }
    ShowIdentity();
    // Interrupted once the restart had begun: the installation was carried through, nothing more
    // is started and the device frame ends the run.
    if (!NotInterrupted(ab))
        return false;
    if (!NewFirmwareReported(ab.FirmwareList[size_t(chosen)], versionBefore)) {
        Sink.Log(QStringLiteral("Firmwareuppdatering misslyckades."));
        return false;
    }
    return EnsureDatabase();
}

bool FirmwareUpdateFlow::NewFirmwareReported(const FirmwareListStruct& entry, const QString& versionBefore)
{
    if (entry.Version) {
        const int reported = FirmwareVersionNumber(ab.VerHi, ab.VerLo);
        if (reported == *entry.Version)
            return true;
        Sink.Log(QStringLiteral("Enheten rapporterar firmware %1.%2 efter omstarten, inte %3.%4 som installerades")
                     .arg(ab.VerHi)
                     .arg(ab.VerLo)
                     .arg(*entry.Version / 256)
                     .arg(*entry.Version % 256));
        return false;
    }
    // A Pelkor file does not name its version: only an identity unchanged in every part is told,
    // and it may be the same version installed again.
    if (ab.IsPelkor && PelkorFirmwareVersionText(ab) == versionBefore)
        Sink.Log(QStringLiteral("Enheten rapporterar samma firmwareversion som före installationen (%1). Var det inte samma "
                                "version som installerades har enheten inte tagit emot den nya.")
                     .arg(versionBefore));
    return true;
}

void FirmwareUpdateFlow::ShowIdentity()
{
    const uint64_t serial = ab.GetSerial();
    Sink.SetLabel(IdentityLine(ab.Identity, DeviceSerial(serial).Text(ab.IsVigilnav)));
}

bool FirmwareUpdateFlow::EnsureDatabase()
{
    if (ab.VerifyInstalledMemoryAreas(true) && ab.GoodFlashMap) {
        Sink.Log(QStringLiteral("Uppdatering slutförd"));
        return true;
    }
    // The flash start no longer holds a usable database (a Vigilnav's image area always needs
    // one): it is installed again without the once-a-day question.
    DatabaseUpdateFlow database(ab, Sink, Ask, Settings);
    database.PositionCopy = PositionCopy;
    if (!database.UpdateDatabase(true))
        return false;
    const bool back = ab.RestartUnit();
    if (!NotInterrupted(ab, QStringLiteral("Databasen är installerad igen")))
        return false;
    // Installed, but a device that never came back from its restart has not been seen to run it.
    if (!back) {
        Sink.Log(QCoreApplication::translate("FirmwareUpdateFlow",
                                             "Enheten kom inte tillbaka efter omstarten. Databasen är installerad; koppla in "
                                             "enheten igen och kontrollera den med Visa information."));
        return false;
    }
    Sink.Log(QStringLiteral("Uppdatering slutförd"));
    return true;
}
