#include "device/VigilnavPelkor.h"

#include "device/EepromRules.h"
#include "serial/WireTrace.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace {
// Images of 256 bytes or more travel with 16-bit start and count ("*u", "*t").
constexpr uint16_t WideTransfer = 256;
} // namespace

void TVigilPelkor::MaskPinInTrace(bool sent, size_t imageStart)
{
    if (!Trace)
        return;
    // The PIN, and the checksum over its area: with the area's other bytes in plain sight that
    // checksum gives away the exclusive-or of the PIN's two bytes.
    std::vector<WireTrace::Hidden> secret{{imageStart + offsetof(EEPROM_data, pin), sizeof(EEPROM_data::pin)},
                                          {imageStart + offsetof(EEPROM_data, checksum3), sizeof(EEPROM_data::checksum3)}};
    if (sent)
        Trace->MaskSent(std::move(secret));
    else
        Trace->MaskReceived(std::move(secret));
}

bool TVigilPelkor::LoadPelkorEE(bool Checksum)
{
    return LoadPelkorEE(Checksum, FromDevice, nullptr);
}

bool TVigilPelkor::LoadPelkorEE(bool Checksum, uint8_t source, const uint8_t* buffer)
{
    const uint8_t* data = buffer;
    if (source == FromDevice) {
        if (eepromsize < WideTransfer) {
            AddPelkorCommand('g');
            AddPelkorChar(0);
            AddPelkorChar(static_cast<uint8_t>(eepromsize));
        } else {
            AddPelkorCommand('u');
            AddPelkor16int(0);
            AddPelkor16int(eepromsize);
        }
        if (!SendCommand())
            return false;
        // The image comes first in the answer.
        MaskPinInTrace(false, 0);
        if (ReceiveData(eepromsize + 1u) == 0)
            return false;
        if (!GetPelkorAckNack(true, false, false, InBuffer[eepromsize]))
            return false;
        data = &InBuffer[0];
        EepromAsRead = QByteArray(reinterpret_cast<const char*>(data), eepromsize);
    } else if (data == nullptr) {
        return false;
    }

    // A 128-byte device has no upper half: it reads as zeros in memory.
    std::array<uint8_t, PelkorImageSize> image{};
    std::copy_n(data, eepromsize == 128 ? 128 : PelkorImageSize, image.begin());
    if (Checksum && !PelkorChecksumsValid(image, VerHi, VerLo))
        return false;
    std::copy(image.begin(), image.end(), PelkorEE._byte().begin());

    if (IsDate7168Bug(PelkorEE.Year, PelkorEE.Month))
        Date7168Bug = true;
    CorrectDeviceDate(PelkorEE.Year, PelkorEE.Month, PelkorEE.Day, Today());
    return true;
}

bool TVigilPelkor::SavePelkorEE()
{
    StampPelkorChecksums(PelkorEE._byte(), VerHi, VerLo, eepromsize);
    if (eepromsize < WideTransfer) {
        AddPelkorCommand('f');
        AddPelkorChar(0);
        AddPelkorChar(static_cast<uint8_t>(eepromsize));
        MaskPinInTrace(true, UtBufferPtr);
        AddPelkorData(PelkorEE._byte().data(), eepromsize);
    } else {
        AddPelkorCommand('t');
        AddPelkor16int(0);
        AddPelkor16int(PelkorImageSize);
        MaskPinInTrace(true, UtBufferPtr);
        AddPelkorData(PelkorEE._byte().data(), PelkorImageSize);
    }
    if (!SendCommand())
        return false;
    return GetPelkorAckNack(true, false, true, 0);
}
