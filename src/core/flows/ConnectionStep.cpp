/*
 * Runs two steps in order on the attached device. First it identifies the device, turning its
 * serial into the shown texts. Then it sends the usage record and stores the serial text as the
 * unit identifier.
 */
#include "flows/ConnectionStep.h"

#include "app/UserSettings.h"
#include "common/DeviceSerial.h"
#include "device/IdentityLine.h"
#include "device/VigilnavPelkor.h"
#include "flows/UsageRecord.h"

IdentifiedDevice IdentifyAttachedDevice(TVigilPelkor& ab)
{
    IdentifiedDevice device;
    device.serial = ab.GetSerial();
    device.SerialStr = DeviceSerial(device.serial).Text(ab.IsVigilnav);
    device.IdentityLine = IdentityLine(ab.Identity, device.SerialStr);
    return device;
}

void RecordIdentifiedDevice(TVigilPelkor& ab, UserSettings& settings, const IdentifiedDevice& device)
{
    SendLog(ab, device.SerialStr);
    settings.SetUnitId(device.SerialStr);
}
