#pragma once

#include "records/DatabaseList.h"
#include "records/FirmwareList.h"
#include "records/PositionRecords.h"

#include <cstdint>
#include <vector>

// What the device object listed for the attached device: the databases and firmware files that
// suit it, and the personal positions read from it. Each list is rebuilt by its listing.
struct DeviceCatalogues {
    // The databases that suit the attached device. An entry's image buffer is allocated when the
    // entry is downloaded.
    std::vector<DatabaseListStruct> DatabaseList;
    int32_t NumDB = 0;
    bool DatabaseListUsed = false;

    // The firmware files that suit the attached device, in the order they are offered.
    std::vector<FirmwareListStruct> FirmwareList;
    int32_t NumFW = 0;
    bool FirmwareListUsed = false;

    // The valid personal positions read last, in device order, as the user may have edited them.
    std::vector<FileRecord> PersonalCamList;
    bool PersonalCamListUsed = false;
    int32_t NumPC = 0;
    // Positions skipped because their coordinates failed the position test.
    int32_t NumBadPC = 0;
    // Pelkor: database cameras in the camera area; Vigilnav: every position record in the device.
    int32_t NumCam = 0;
};
