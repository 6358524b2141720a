#include "device/VigilnavPelkor.h"

#include "database/DatabaseCatalogue.h"

#include <array>

// Whether the areas on the device are the ones the control file's database for this device and
// this program needs; after a firmware update a mismatch means the database must be reinstalled.
bool TVigilPelkor::VerifyInstalledMemoryAreas(bool Relaxed)
{
    if (!IsConnected)
        return false;
    if (IsVigilnav)
        return true;
    if (!LoadPelkorTxt())
        return false;
    const DatabaseDeviceMatch device{Pelkor_Type.config_hi.Data, Pelkor_Type.config_lo.Data,
                                     Pelkor_Type.software_config.Data, Pelkor_Type.Ver_Hi, Pelkor_Type.Ver_Lo};
    const std::vector<DatabaseListStruct> offered = ListPelkorDatabases(*this, device);
    if (offered.empty())
        return false;
    const std::array<bool, 256>& required = offered.front().RequiredArea;
    if (!LoadPelkorFlashMap(0, nullptr))
        return false;
    std::array<bool, 256> present{};
    for (const FlashMapEntry& entry : PelkorFlashMap)
        if (entry.Data.InUse)
            present[entry.AreaType] = true;
    for (size_t type = 0; type < present.size(); ++type) {
        if (present[type] && !required[type] && !Relaxed)
            return false;
        if (required[type] && !present[type])
            return false;
    }
    return true;
}
