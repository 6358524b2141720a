// Whatever a device (or a garbled line) sends, taken through the port's receive cache by the
// framing layer's readers: acknowledgements, raw answers, hex-coded answers, and the settings
// images built from them.

#include "device/VigilnavPelkor.h"
#include "serial/Solcom.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t ProgramLength = 8;

// A port whose line has nothing more to say: everything comes from the cache, and an empty
// cache answers at once instead of waiting on a descriptor.
void Prime(TSolcom& port, const uint8_t* line, size_t size)
{
    port.RX_Buffer.assign(TSolcom::BufferSize, 0);
    port.TX_Buffer.assign(TSolcom::BufferSize, 0);
    port.RX_Buffer_size = TSolcom::BufferSize;
    port.TX_Buffer_size = TSolcom::BufferSize;
    port.RxCache.assign(TSolcom::BufferSize, 0);
    const size_t cached = std::min<size_t>(size, port.RxCache.size());
    std::memcpy(port.RxCache.data(), line, cached);
    port.RxCacheLen = static_cast<int32_t>(cached);
    port.RxCachePos = 0;
    port.handle = -1;
    port.PortOpen = true;
    port.timeouts = {0, 1, 1000, 0, 0};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < ProgramLength)
        return 0;
    static TVigilPelkor device;
    Prime(*device.Port, data + ProgramLength, size - ProgramLength);
    device.Error = 0;
    device.IsPelkor = (data[0] & 1) != 0;
    device.IsVigilnav = !device.IsPelkor;
    device.eepromsize = (data[0] & 2) != 0 ? 256 : 128;

    for (size_t step = 1; step < ProgramLength; ++step) {
        const uint8_t op = data[step];
        const uint32_t count = 1u + (op >> 2) * 37u;
        switch (op & 3) {
        case 0:
            (void)device.GetPelkorAckNack((op & 4) != 0, (op & 8) != 0, true, 0);
            break;
        case 1:
            (void)device.ReceiveData(count);
            break;
        case 2:
            (void)device.GetVigilnavAnswer(static_cast<int32_t>(count));
            break;
        default:
            // The answer just read taken as a settings image, as the loaders do after a read.
            if (device.IsPelkor)
                (void)device.LoadPelkorEE(true, 1, device.InBuffer.data());
            else
                (void)device.LoadVigilnavEE(1, device.InBuffer.data());
            break;
        }
    }
    device.Port->PortOpen = false;
    return 0;
}
