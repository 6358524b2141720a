#include "flows/ConnectionStep.h"

#include "app/UserSettings.h"
#include "device/IdentityLine.h"
#include "device/VigilnavPelkor.h"
#include "flows/UsageRecord.h"

IdentifiedDevice IdentifyAttachedDevice(TVigilPelkor& ab)
{
    IdentifiedDevice device;
    device.serial = ab.GetSerial();
    device.SerialStr = SerialText(device.serial, ab.IsVigilnav);
    device.IdentityLine = IdentityLine(ab, device.SerialStr);
    return device;
}

void RecordIdentifiedDevice(TVigilPelkor& ab, UserSettings& settings, const IdentifiedDevice& device)
{
    SendLog(ab, device.SerialStr);
    settings.SetUnitId(device.SerialStr);
}
