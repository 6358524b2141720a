#include "app/ButtonRule.h"

#include "device/VigilnavPelkor.h"

MainButtons EnabledButtons(const TVigilPelkor& ab, MainButtons current)
{
    MainButtons next = current;
    next.UpdateDatabase = true;
    next.UpdateFirmware = ab.IsFirmwareUpdateable;
    if (ab.IsLogger) {
        next.DeleteLogg = true;
        next.ListLogg = true;
    }
    next.ResetInformation = ab.IsPelkor;
    next.Settings = true;
    next.Extra_SpeedCams = ab.IsCam;
    next.Information = true;
    return next;
}
