/*
 * Asks the vendor's server whether this Pelkor's firmware is acceptable: 1 yes, 0 no, -1 not a
 * Pelkor, -2 without a Rest client, -3 when the call throws.
 */
#include "device/VigilnavPelkor.h"

#include "firmware/FirmwareIdentity.h"
#include "server/ClientClassesUnit1.h"

#include <exception>

int32_t TVigilPelkor::CheckPelkorFirmwareVersion()
{
    if (!IsPelkor)
        return -1;
    if (Rest == nullptr)
        return -2;
    try {
        TServerMethods1Client client(Rest);
        return client.OkPelkorFirmware(PelkorHardwareCode(Identity), PelkorFirmwareVersionText(*this)) ? 1 : 0;
    } catch (const std::exception&) {
        return -3;
    }
}
