/*
 * Reads and writes a Vigilnav's settings memory. Loading takes up to 128 bytes from the device
 * ("&J") or from a buffer, swaps the year's two bytes into place and copies the start into
 * VigilnavEE. Saving sends back only the part from byte 16 on, so the device number and production
 * time are never written.
 */
#include "device/VigilnavPelkor.h"

#include "device/EepromRules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {
constexpr size_t ImageArea = 128;
constexpr size_t YearHigh = 4;
constexpr size_t YearLow = 5;
// The program writes the settings part only; the device number and production time stay.
constexpr uint8_t WritableStart = 16;
constexpr uint16_t WritableBytes = sizeof(VIGILNAVEE_STRUCT) - WritableStart;
} // namespace

bool TVigilPelkor::LoadVigilnavEE()
{
    return LoadVigilnavEE(FromDevice, nullptr);
}

bool TVigilPelkor::LoadVigilnavEE(uint8_t source, const uint8_t* buffer)
{
    if (eepromsize == 0)
        return false;
    // At most 128 bytes are used; a smaller eepromsize leaves the rest of the zeroed area at zero.
    const size_t size = std::min<size_t>(eepromsize, ImageArea);
    const uint8_t* data = buffer;
    if (source == FromDevice) {
        AddVigilnavCommand('J');
        const int32_t wanted = static_cast<int32_t>(size) + 1; // the image, then the device's status
        // A non-zero Error after the answer also fails the read, and every failure is reported as
        // NoAnswer.
        if (!SendVigilnavCommand() || GetVigilnavAnswer(wanted) != wanted || Error != 0) {
            Error = DeviceError::NoAnswer;
            ErrorString = QStringLiteral("Kan ej läsa eeprom");
            return false;
        }
        data = &InBuffer[0];
        EepromAsRead = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    } else if (data == nullptr) {
        return false;
    }

    std::array<uint8_t, ImageArea> area{};
    std::copy_n(data, size, area.begin());
    // Bytes 4 and 5 hold the year most significant first; swapping them lets the little-endian
    // field read as a number.
    std::swap(area[YearHigh], area[YearLow]);
    std::memcpy(&VigilnavEE, area.data(), sizeof VigilnavEE);
    CorrectDeviceDate(VigilnavEE.LastYear, VigilnavEE.LastMonth, VigilnavEE.LastDay, Today());
    return true;
}

bool TVigilPelkor::SaveVigilnavEE()
{
    // The block size is set to the writable length first, so that the "&I" which follows carries
    // exactly that many data bytes after its start offset.
    if (!SetVigilnavBlockSize(WritableBytes))
        return false;
    AddVigilnavCommand('I');
    AddVigilnavByte(WritableStart);
    AddVigilnavData(reinterpret_cast<const uint8_t*>(&VigilnavEE) + WritableStart, WritableBytes);
    if (!SendVigilnavCommand() || GetVigilnavAnswer(1) != 1 || Error != 0) {
        Error = DeviceError::SendFailed;
        ErrorString = QStringLiteral("Kan ej skriva data till eeprom");
        return false;
    }
    return true;
}
