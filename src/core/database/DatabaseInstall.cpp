/*
 * Installs a downloaded database image on the device and summarises an image by country.
 * InstallDatabase first validates the kept personal positions. For a Vigilnav it appends them
 * after the image's records and merges the device's own settings into the header. For a Pelkor it
 * reserves camera slots, copies the positions in, stamps the settings memory and checks the image,
 * all before programming flash. CheckFlash and ReservePelkorSpeedcamMemory wrap the image helpers
 * and turn their messages into Error and ErrorString. DatabaseInfo walks an entry's camera records
 * and shows the CountryTally lines.
 */
#include "database/CountryTally.h"
#include "database/Countries.h"
#include "database/FlashImageCheck.h"
#include "common/Geodesy.h"
#include "database/ImageLayout.h"
#include "database/RecordConversions.h"
#include "database/VigilnavImage.h"
#include "device/VigilnavPelkor.h"
#include "database/DatabaseCatalogue.h"
#include "common/LocaleFormat.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

bool Active(const FileRecord& r)
{
    // Bit 0 of Flags marks a kept personal position; records without it are skipped by both
    // callers here.
    return (r.Flags & 0x01) != 0;
}

QString Fixed5(float v)
{
    return FormatFixed(v, 5);
}

// The first kept position the device could not use, as one line naming it by its place in the
// list; empty when all are good. Edited positions are checked here, before the settings memory is
// stamped, so a bad one never gets as far as the image check.
QString BadPersonalCam(const std::vector<FileRecord>& list)
{
    // Positions are numbered from one in the message, so the third record in the list is reported
    // as "nr 3".
    for (size_t i = 0; i < list.size(); ++i) {
        if (!Active(list[i]))
            continue;
        float lat = 0;
        float lon = 0;
        bool readable = true;
        try {
            lat = Pic32ToFloat(list[i].Latitude);
            lon = Pic32ToFloat(list[i].Longitude);
        } catch (const Pic32Error&) {
            // An encoding that cannot be read leaves the coordinates out of the message; a pair
            // that can be read but is out of range shows them.
            readable = false;
        }
        if (readable && GoodLatLon(lat, lon))
            continue;
        const QString where = readable ? QStringLiteral(" (%1, %2)").arg(FormatCoordinate(lat), FormatCoordinate(lon)) : QString();
        return QStringLiteral("Egen position nr %1 har ogiltiga koordinater%2; rätta eller ta bort den och försök igen")
            .arg(i + 1)
            .arg(where);
    }
    return {};
}

} // namespace

bool TVigilPelkor::CheckFlash(const std::vector<uint8_t>& buffer, bool UsePelkorEE, bool Verbose)
{
    // The flash map is read from the image itself, and the area check runs against that map.
    if (!LoadPelkorFlashMap(1, buffer.data(), Verbose))
        return false;
    QString message;
    // Only with UsePelkorEE does the check count the personal positions recorded in the settings
    // memory; otherwise it counts none.
    const uint32_t personal = UsePelkorEE ? PelkorEE.PersonalCamPos : 0;
    if (CheckPelkorImageAreas(buffer.data(), static_cast<uint32_t>(buffer.size()), FlashMapState, personal, message))
        return true;
    Error = DeviceError::DeviceReported;
    ErrorString = message;
    return false;
}

bool TVigilPelkor::ReservePelkorSpeedcamMemory(std::vector<uint8_t>& buffer, int32_t num, uint32_t memsize)
{
    QString message;
    if (ReservePelkorCameraSlots(buffer.data(), static_cast<uint32_t>(buffer.size()), memsize, num, flashsize, FlashMapState, message))
        return true;
    // A helper refusal with no message leaves Error and ErrorString as they were.
    if (!message.isEmpty()) {
        Error = DeviceError::DeviceReported;
        ErrorString = message;
    }
    return false;
}

bool TVigilPelkor::InstallDatabase(int32_t StringIndex, bool IncludePersonalCams, uint16_t PersonalCams)
{
    if (NumDB <= 0 || StringIndex < 0 || StringIndex >= NumDB || StringIndex >= static_cast<int32_t>(DatabaseList.size()))
        return false;
    ErrorString.clear();
    DatabaseListStruct& entry = DatabaseList[static_cast<size_t>(StringIndex)];
    if (!entry.Downloaded)
        return false;
    // image refers to the entry's own buffer, so the changes below are made in it.
    std::vector<uint8_t>& image = entry.buffer;
    uint32_t t = entry.TopAddress;
    // The requested reserve is capped at MaxReservedPersonalCams.
    PersonalCams = static_cast<uint16_t>(std::min<int>(PersonalCams, MaxReservedPersonalCams));
    // The caller writes ErrorString as the refusal's one line.
    auto refuse = [this](const QString& message) {
        ErrorString = message;
        return false;
    };
    auto tooBig = [&](uint32_t size) {
        return refuse(QStringLiteral("Databasen ryms inte i minnet, databasens storlek: %1 tillgängligt: %2").arg(size).arg(flashsize));
    };

    // Only a Vigilnav, or a Pelkor with IsCam set, stores personal positions, so only those check
    // them.
    if (IncludePersonalCams && (IsVigilnav || (IsPelkor && IsCam))) {
        const QString bad = BadPersonalCam(PersonalCamList);
        if (!bad.isEmpty())
            return refuse(bad);
    }

    if (IsVigilnav) {
        CFG header;
        std::memcpy(&header, image.data(), sizeof header);
        if (IncludePersonalCams) {
            for (const FileRecord& pc : PersonalCamList) {
                if (!Active(pc))
                    continue;
                // The next record goes right after the last one: with MaxPos 100, it starts at
                // VigilnavHeaderSize plus 100 records.
                const uint32_t at = VigilnavHeaderSize + VigilnavRecordSize * header.MaxPos;
                // Refused when the record would pass the end of the buffer or when the 16-bit
                // count would wrap.
                if (at + VigilnavRecordSize > image.size() || header.MaxPos == UINT16_MAX)
                    return tooBig(at + VigilnavRecordSize);
                const MemPos m = FileRecordToMemPos(pc);
                std::memcpy(image.data() + at, &m, sizeof m);
                ++header.MaxPos;
                // t, the number of bytes to program, grows by one record for each position added.
                t += VigilnavRecordSize;
            }
        }
        // The device keeps its own settings (bytes 2 to 14); the position count and the last byte
        // come from the image.
        uint8_t device[sizeof(CFG)];
        if (!ReadFlash(0, sizeof device, device))
            return false;
        // The two-byte position count goes first in the header.
        std::memcpy(image.data(), &header.MaxPos, sizeof header.MaxPos);
        std::memcpy(image.data() + 2, device + 2, 13);
        // Checked after the merge, against both the flash size and MaxCam.
        if (flashsize < t || MaxCam < header.MaxPos)
            return tooBig(t);
        ShowMemo(QStringLiteral("Programmerar..."));
        // The header, with the new position count, goes out last: an installation cut short
        // leaves the old one, which claims no record the flash does not hold.
        return ProgramFlash(0, static_cast<int32_t>(t), image.data(), true, BlockOrder::FirstBlockLast);
    }

    if (!IsPelkor)
        return false;
    uint16_t personalCamPos = 0;
    if (IsCam) {
        std::vector<KameraPos> personal;
        if (IncludePersonalCams) {
            try {
                for (const FileRecord& pc : PersonalCamList)
                    if (Active(pc))
                        personal.push_back(FileRecordToKameraPos(pc));
            } catch (const std::exception& e) {
                return refuse(QString::fromStdString(e.what()));
            }
        }
        // The flash map is loaded from the image, so that PelkorFlashRecord describes its camera
        // area.
        if (!LoadPelkorFlashMap(1, image.data()))
            return false;
        // This is a copy of the camera area taken before slots are reserved; its record count
        // marks where the personal positions go.
        const MapDataStruct cameras = PelkorFlashRecord.Cam;
        // Slots are reserved for both the extra reserve and the kept positions. For example, 20
        // reserved plus 3 kept makes 23, and t grows by 23 camera records.
        const int32_t reserve = PersonalCams + static_cast<int32_t>(personal.size());
        if (!ReservePelkorSpeedcamMemory(image, reserve, entry.memsize)) {
            return refuse(IncludePersonalCams
                              ? QStringLiteral("Ingen plats för befintliga egna positioner och extra reserverat utrymme för egna positioner (%1)").arg(reserve)
                              : QStringLiteral("Ingen plats för extra reserverat utrymme för egna positioner (%1)").arg(reserve));
        }
        // Straight after the database's own cameras, inside the room just made.
        if (!personal.empty())
            std::memcpy(image.data() + cameras.Start + CameraRecordSize * cameras.Records, personal.data(),
                        personal.size() * sizeof(KameraPos));
        // The settings memory records only the kept positions, not the empty reserve.
        personalCamPos = static_cast<uint16_t>(personal.size());
        t += CameraRecordSize * static_cast<uint32_t>(reserve);
    }
    if (flashsize < t)
        return tooBig(t);

    if (!LoadPelkorEE(true))
        return false;
    const QDate today = Today();
    // PersonalCamPos is set before CheckFlash below, because that check counts it.
    PelkorEE.PersonalCamPos = personalCamPos;
    // The year is stored as two digits: 2025 becomes 25.
    PelkorEE.DB_Year = static_cast<uint8_t>(today.year() - 2000);
    PelkorEE.DB_Month = static_cast<uint8_t>(today.month());
    PelkorEE.DB_Day = static_cast<uint8_t>(today.day());
    PelkorEE.BL_VerLo = LoaderVersionMinor;
    // The major version takes the low bits, with MainProgram times 64 above it; with MainProgram
    // 1, the byte is 70.
    PelkorEE.BL_VerHi = static_cast<uint8_t>(LoaderVersionMajor + 64 * MainProgram);
    // Every check that can refuse comes before the first write to the device, and so does the
    // last safe point to stop at.
    if (!CheckFlash(image, true))
        return refuse(QStringLiteral("Databasen är skadad, internt fel, fel: ") + ErrorString);
    // A stop request is honoured here, after every check and before the settings memory is
    // written.
    if (StopRequested() || !SavePelkorEE())
        return false;
    ShowMemo(QStringLiteral("Databasen är daterad: ") + QLocale().toString(entry.FileDate, QLocale::ShortFormat));
    ShowMemo(QStringLiteral("Programmerar..."));
    return ProgramFlash(0, static_cast<int32_t>(t), image.data(), false);
}

bool TVigilPelkor::DatabaseInfo(int32_t StringIndex)
{
    // The message is set first, so every early refusal below leaves it; it is cleared once the
    // index passes.
    ErrorString = QStringLiteral("Bad StringIndex");
    if (NumDB <= 0 || StringIndex < 0 || StringIndex >= NumDB || StringIndex >= static_cast<int32_t>(DatabaseList.size())
        || !DatabaseList[static_cast<size_t>(StringIndex)].Downloaded)
        return false;
    ErrorString.clear();
    const std::vector<uint8_t>& image = DatabaseList[static_cast<size_t>(StringIndex)].buffer;
    CountryTally tally;

    if (IsPelkor) {
        if (!LoadPelkorFlashMap(1, image.data()))
            return false;
        const MapDataStruct& cam = PelkorFlashRecord.Cam;
        // The bound is summed in 64 bits, so a large record count cannot wrap below the image
        // size.
        if (uint64_t{cam.Start} + uint64_t{cam.Records} * CameraRecordSize > image.size())
            return false;
        for (uint32_t i = 0; i < cam.Records; ++i) {
            KameraPos k;
            std::memcpy(&k, image.data() + cam.Start + i * CameraRecordSize, sizeof k);
            // On a Pelkor, a bad coordinate refuses without a message.
            if (!GoodLatLon(k.lat, k.lon))
                return false;
            tally.Add(GetCountry(k.lat, k.lon));
        }
    } else if (IsVigilnav) {
        CFG header;
        std::memcpy(&header, image.data(), sizeof header);
        for (uint32_t i = 0; i < header.MaxPos; ++i) {
            MemPos m;
            std::memcpy(&m, image.data() + VigilnavHeaderSize + i * VigilnavRecordSize, sizeof m);
            float lat = 0, lon = 0;
            try {
                lat = Pic32ToFloat(m.lat);
                lon = Pic32ToFloat(m.lon);
            } catch (const Pic32Error& e) {
                ErrorString = QString::fromStdString(e.what());
                ShowMemo(ErrorString);
                return false;
            }
            if (!GoodLatLon(lat, lon)) {
                // The index in the message counts from zero, out of MaxPos.
                ErrorString = QStringLiteral("Bad coorinate on index %1/%2 lat: %3 lon: %4").arg(i).arg(header.MaxPos).arg(Fixed5(lat), Fixed5(lon));
                ShowMemo(ErrorString);
                return false;
            }
            tally.Add(GetCountry(lat, lon));
        }
    } else {
        return false;
    }
    // The lines are shown only after every record has passed.
    for (const QString& line : tally.Lines())
        ShowMemo(line);
    return true;
}
