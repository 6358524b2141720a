/*
 * Warns when the identified device's firmware is older than the minimum read through GetIniInt, as
 * an OK message per family found too old, and for a Vigilnav then removes a leftover staged-image
 * marker from flash address 0.
 */
#include "flows/FirmwareAgeCheck.h"

#include "device/VigilnavPelkor.h"
#include "firmware/FirmwareAgeRule.h"
#include "seams/Interaction.h"

#include <array>

namespace {

// Reads the two bytes at flash address 0 and writes two zero bytes there only when they form the
// staged-image marker; a failed read leaves the flash untouched.
void ClearStagedImageMarker(TVigilPelkor& ab)
{
    std::array<uint8_t, 2> marker{};
    if (!ab.ReadFlash(0, marker.size(), marker.data()) || !IsStagedImageMarker(marker[0], marker[1]))
        return;
    // The installation is gone for good; the marker must not make the device take the image over.
    const std::array<uint8_t, 2> cleared{};
    ab.ProgramFlash(0, cleared.size(), cleared.data(), false);
}

} // namespace

void CheckFirmwareAgeAtConnection(TVigilPelkor& ab, Interaction& ask)
{
    // One number from VerHi and VerLo serves both families' age rules.
    const int version = FirmwareVersionNumber(ab.VerHi, ab.VerLo);
    if (ab.IsPelkor) {
        const int answer = ab.CheckPelkorFirmwareVersion();
        // A GPRS Pelkor is held to its own minimum, read from a different key.
        const int minimum = ab.GetIniInt(ab.IsGPRS ? QStringLiteral("PELKOR_GPRS_FW") : QStringLiteral("PELKOR_FW"));
        if (PelkorFirmwareTooOld(answer, version, ab.PelkorEE.BV_char, minimum))
            ask.ShowMessage(QStringLiteral("Den inbyggda programvaran (firmware) är för gammal i din Pelkor och behöver uppdateras"),
                            MessageKind::Warning);
    }
    if (ab.IsVigilnav) {
        if (ab.IsFirmwareUpdateable && VigilnavFirmwareTooOld(version, ab.GetIniInt(QStringLiteral("VIGILNAV_FW"))))
            ask.ShowMessage(QStringLiteral("Den inbyggda programvaran (firmware) är för gammal i din Vigilnav och behöver uppdateras"),
                            MessageKind::Warning);
        // Runs on every Vigilnav identification, whether or not it is updateable or was warned
        // about.
        ClearStagedImageMarker(ab);
    }
}
