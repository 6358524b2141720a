/*
 * Checks and reads firmware files: Pelkor lengths by board revision, a Pelkor file's trailing
 * description, its XOR check byte and serial field, a Vigilnav file's 16-bit sum, hardware byte
 * and serial, and the page-rounded size of the flash copy taken before installing.
 */
#include "records/FirmwareList.h"

#include "common/Windows1252.h"

#include <QByteArray>

#include <algorithm>

namespace {
constexpr uint8_t PelkorLargeRevision = 3;
} // namespace

uint32_t PelkorImageLength(uint8_t hwVer)
{
    return hwVer == 0 ? PelkorSmallImage : PelkorLargeImage;
}

bool PelkorFileLengthAcceptable(uint8_t hwVer, qsizetype length)
{
    // Anything larger than the entry buffer is refused, whatever the revision.
    if (length > qsizetype(FirmwareBufferSize))
        return false;
    if (hwVer == 0)
        return length == qsizetype(PelkorSmallImage + PelkorFirmwareDescriptionLength);
    if (hwVer == PelkorLargeRevision)
        return length == qsizetype(PelkorLargeImage + PelkorFirmwareDescriptionLength);
    // A file shorter than the board's image is not an image: its zeros would pass the check byte.
    return length >= qsizetype(PelkorImageLength(hwVer));
}

QString PelkorFirmwareDescription(const uint8_t* file, qsizetype length)
{
    // Clamped at 0 for a file shorter than the description. The text ends at the first zero byte,
    // or at the file's end if there is none.
    const qsizetype start = std::max<qsizetype>(0, length - qsizetype(PelkorFirmwareDescriptionLength));
    const uint8_t* begin = file + start;
    const uint8_t* end = std::find(begin, file + length, uint8_t(0));
    return FromWindows1252(QByteArray(reinterpret_cast<const char*>(begin), qsizetype(end - begin)));
}

bool PelkorImageMatches(const uint8_t* image, uint32_t length, uint64_t serial, bool personal)
{
    uint8_t check = 0;
    // The last byte must equal the XOR of all bytes before it. Example: 0x12, 0x34, 0x26 passes,
    // since 0x12 ^ 0x34 = 0x26.
    for (uint32_t i = 0; i + 1 < length; ++i)
        check ^= image[i];
    if (check != image[length - 1])
        return false;
    uint64_t field = 0;
    // Eight bytes, least significant first, starting PelkorSerialFromEnd bytes before the end. A
    // general image must carry 0 there.
    for (int i = 7; i >= 0; --i)
        field = field << 8 | image[length - PelkorSerialFromEnd + uint32_t(i)];
    return field == (personal ? serial : 0);
}

uint16_t VigilnavImageSum(const uint8_t* file)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < VigilnavFirmwareImage; ++i)
        sum += file[i];
    // The sum is kept modulo 65536. The file stores it low byte first, just after the image.
    return uint16_t(sum);
}

bool VigilnavFirmwareGood(const uint8_t* file, uint8_t hardware, uint64_t serial, bool personal)
{
    const uint16_t sum = VigilnavImageSum(file);
    if (file[VigilnavFirmwareImage] != uint8_t(sum) || file[VigilnavFirmwareImage + 1] != uint8_t(sum >> 8))
        return false;
    if (file[VigilnavHardwareOffset] != hardware)
        return false;
    if (!personal)
        return true;
    // Four bytes, least significant first.
    const uint32_t field = uint32_t(file[VigilnavSerialOffset]) | uint32_t(file[VigilnavSerialOffset + 1]) << 8
        | uint32_t(file[VigilnavSerialOffset + 2]) << 16 | uint32_t(file[VigilnavSerialOffset + 3]) << 24;
    return field == serial;
}

uint32_t FirmwareBackupLength(uint32_t imageLength, uint16_t pagesize)
{
    // Always at least one page beyond the whole pages. With 256-byte pages, 1000 bytes give
    // (3+1)*256 = 1024, and exactly 1024 gives 1280.
    return (imageLength / pagesize + 1) * pagesize;
}
