/*
 * Reads the personal camera positions of an attached Pelkor or Vigilnav, or of a flash and EEPROM
 * image passed in, into the object's PersonalCamList with counts of good and implausible entries.
 * It can also rewrite a Vigilnav's flash header to factory values after probing which memory part
 * the device has. GetPersonalCams resets every count and list flag before it reads, so a failed
 * read never leaves the previous device's positions behind. The two message functions phrase the
 * failures the reader records in VigilnavMemoryTypeUnknown and DamagedCamRecord.
 */
#include "cameras/PersonalCams.h"

#include "common/Geodesy.h"
#include "database/RecordConversions.h"

#include <QCoreApplication>

#include <array>
#include <optional>
#include <vector>

namespace {

// Bytes per position record, in both the Pelkor and the Vigilnav layout; every offset and length
// below is a multiple of it.
constexpr uint32_t RecordSize = 10;
// Byte offset of the first Vigilnav position record, just after the header that starts the flash.
constexpr uint32_t VigilnavFirstRecord = 16;
// Bit in a Vigilnav record's memflags that marks a position as personal; records without it are
// skipped.
constexpr uint8_t PersonalMemFlag = 0x20;

// The memory-type probe: a 32 KiB part wraps, so what is written at the top of the second 32 KiB
// shows up at the top of the first.
constexpr uint32_t ProbeLow = 0x7FE0;
constexpr uint32_t ProbeHigh = 0xFFE0;
constexpr uint32_t ProbeSize = 32;

// A header reset to the factory values of its model, keeping nothing of the old positions.
void ResetVigilnavConfig(CFG& config, int32_t model)
{
    // MaxPos 0 leaves the header describing no positions, so a later GetPersonalCams reports
    // NumCam 0. MemoryType is not touched here, so a type set just before this call survives it.
    config.MaxPos = 0;
    config.ConfigBits.Data = 0;
    config.DisplayMode = 1;
    // Only models 1 to 3 get their own trigger and brightness values; any other model keeps
    // whatever these two fields held.
    switch (model) {
    case 1:
        config.Hi_Trigger = 53;
        config.Brightness = 255;
        break;
    case 2:
        config.Hi_Trigger = 0;
        config.Brightness = 255;
        break;
    case 3:
        config.Hi_Trigger = 0;
        config.Brightness = 0;
        break;
    default:
        break;
    }
    config.Lo_Trigger = 0;
    config.FlashLayoutVersion = 0;
    config.TimeBeforeWarning = 17;
    config.AllowedOverspeed = 0;
    config.LoadedWithVer = 22;
}

// Models 0 and 1 have one of two parts (types 1 and 2), model 3 always type 5; model 2's header
// is taken as it stands.
bool MemoryTypeFitsModel(uint8_t type, int32_t model)
{
    if (model == 0 || model == 1)
        return type == 1 || type == 2;
    if (model == 3)
        return type == 5;
    // Model 2, and any other model number, passes here; GetPersonalCams still refuses a type other
    // than 1, 2 or 5.
    return true;
}

} // namespace

QString UnknownMemoryTypeLine()
{
    return QStringLiteral("Egna kamerapositioner kan inte läsas: enhetens minnestyp är okänd");
}

QString DamagedDatabaseLine(const TVigilPelkor& ab)
{
    return QCoreApplication::translate("PersonalCams",
                                       "Databasen i enheten är skadad: position %1 av %2 har inga läsbara koordinater "
                                       "(en installation som avbröts). Uppdatera databasen för att ersätta den.")
        .arg(ab.DamagedCamRecord)
        .arg(ab.Catalogues.NumCam);
}

bool TVigilPelkor::GetPersonalCams(uint8_t source, const uint8_t* flash, const uint8_t* eeprom)
{
    // Every result is cleared first, so each early return leaves an empty, unused list rather than
    // the previous device's positions.
    NumCam = 0;
    PersonalCamList.clear();
    PersonalCamListUsed = false;
    NumPC = 0;
    NumBadPC = 0;
    VigilnavMemoryTypeUnknown = false;
    DamagedCamRecord = 0;
    // Source 0 reads the attached device over ReadFlash; any other source copies from the flash
    // and eeprom buffers passed in.
    const bool fromDevice = source == 0;

    if (IsPelkor) {
        if (!LoadPelkorEE(true, source, eeprom) || !LoadPelkorFlashMap(source, flash))
            return false;
        const MapDataStruct cam = PelkorFlashRecord.Cam;
        NumCam = static_cast<int32_t>(cam.Records);
        const uint32_t count = PelkorEE.PersonalCamPos;
        if (count == 0)
            return true;
        // The personal positions follow the camera database directly. For example, Start 0x1000
        // with 100 records gives 0x1000 + 1000 = 0x13E8. The sum is taken in 64 bits so that it
        // cannot wrap before it is compared with flashsize.
        const uint64_t address = uint64_t(cam.Start) + uint64_t(cam.Records) * RecordSize;
        // A count that reaches past the flash cannot be this device's: nothing to read there.
        if (address + uint64_t(count) * RecordSize > flashsize)
            return false;
        std::vector<KameraPos> records(count);
        auto* bytes = reinterpret_cast<uint8_t*>(records.data());
        if (fromDevice) {
            if (!ReadFlash(uint32_t(address), count * RecordSize, bytes))
                return false;
        } else {
            std::copy_n(flash + address, count * RecordSize, bytes);
        }
        // Implausible positions are counted but not listed; PersonalCamListUsed is set only when
        // at least one good position was found.
        for (const KameraPos& kp : records) {
            if (GoodLatLon(kp.lat, kp.lon)) {
                PersonalCamList.push_back(KameraPosToFileRecord(kp));
                ++NumPC;
            } else {
                ++NumBadPC;
            }
        }
        PersonalCamListUsed = NumPC > 0;
        return true;
    }

    if (IsVigilnav) {
        if (fromDevice) {
            // The header is the first sizeof(CFG) bytes of flash. Its memory type is checked
            // against the model only when it is read from a device; an image is taken as it
            // stands.
            if (!ReadFlash(0, sizeof(CFG), reinterpret_cast<uint8_t*>(&Vigilnav_Config)))
                return false;
            if (!MemoryTypeFitsModel(Vigilnav_Config.MemoryType, IsModel)) {
                VigilnavMemoryTypeUnknown = true;
                return false;
            }
        } else {
            std::copy_n(flash, sizeof(CFG), reinterpret_cast<uint8_t*>(&Vigilnav_Config));
        }
        const uint8_t type = Vigilnav_Config.MemoryType;
        // MaxPos above MaxCam is refused before anything is allocated or read with it.
        if ((type != 5 && type != 1 && type != 2) || MaxCam < Vigilnav_Config.MaxPos)
            return false;
        NumCam = Vigilnav_Config.MaxPos;
        if (NumCam == 0)
            return true;
        std::vector<MemPos> records(static_cast<size_t>(NumCam));
        auto* bytes = reinterpret_cast<uint8_t*>(records.data());
        // For example, MaxPos 3 reads 30 bytes from offset 16, up to offset 45.
        const uint32_t length = static_cast<uint32_t>(NumCam) * RecordSize;
        if (fromDevice) {
            if (!ReadFlash(VigilnavFirstRecord, length, bytes))
                return false;
        } else {
            std::copy_n(flash + VigilnavFirstRecord, length, bytes);
        }
        for (size_t i = 0; i < records.size(); ++i) {
            const MemPos& mp = records[i];
            if ((mp.memflags & PersonalMemFlag) == 0)
                continue;
            const std::optional<float> lat = ReadPic32(mp.lat);
            const std::optional<float> lon = ReadPic32(mp.lon);
            if (!lat || !lon) {
                // Unreadable, not merely implausible: the positions cannot be told apart from what
                // surrounds them, so none of them is taken.
                DamagedCamRecord = static_cast<int32_t>(i + 1);
                Catalogues.PersonalCamList.clear();
                Catalogues.NumPC = 0;
                Catalogues.NumBadPC = 0;
                return false;
            }
            if (GoodLatLon(*lat, *lon)) {
                PersonalCamList.push_back(MemPosToFileRecord(mp));
                ++NumPC;
            } else {
                ++NumBadPC;
            }
        }
        PersonalCamListUsed = NumPC > 0;
        return true;
    }
    return false;
}

bool TVigilPelkor::ResetVigilnavHeader()
{
    CFG& config = Vigilnav_Config;
    bool written = true;
    if (IsModel == 0 || IsModel == 1) {
        // The probe writes 0x55 at the top of the first 32 KiB and then 0xAA at the top of the
        // second, and reads the first back. The high pattern there means the part wrapped (type
        // 1); the low pattern means it did not (type 2). Any other result leaves MemoryType as it
        // was read.
        pagesize = ProbeSize;
        HideVisual();
        std::array<uint8_t, ProbeSize> low{};
        std::array<uint8_t, ProbeSize> high{};
        std::array<uint8_t, ProbeSize> back{};
        low.fill(0x55);
        high.fill(0xAA);
        written = ProgramFlash(ProbeLow, ProbeSize, low.data(), false)
            && ProgramFlash(ProbeHigh, ProbeSize, high.data(), false) && ReadFlash(ProbeLow, ProbeSize, back.data());
        // RestoreVisual runs before the early return, so the display is restored even when the
        // probe fails.
        RestoreVisual();
        if (!written)
            return false;
        if (back == low)
            config.MemoryType = 2;
        else if (back == high)
            config.MemoryType = 1;
    } else if (IsModel == 3) {
        config.MemoryType = 5;
    }
    // Whatever positions the flash held are no longer described by the new header.
    ResetVigilnavConfig(config, IsModel);
    HideVisual();
    written = ProgramFlash(0, sizeof(CFG), reinterpret_cast<const uint8_t*>(&config), false);
    RestoreVisual();
    return written;
}
