/*
 * Builds the memories an emulated device answers identification and EEPROM commands from: a
 * Pelkor's EEPROM image and boot-loader record, or a Vigilnav's EEPROM image and 18-byte identity
 * record. build fills the device's IdentityMemory from a DeviceProfile and marks it built.
 * Identity builds it lazily from a default profile when none was applied. ApplyProfile changes a
 * running emulator's state under its lock, then rebuilds the memory from the profile.
 */
#include "DeviceProfile.h"

#include "DeviceEmulator.h"
#include "FlashMemory.h"
#include "device/EepromRules.h"
#include "device/Pelkor.Structs.h"
#include "device/Vigilnav.Structs.h"
#include "records/EepromData.h"
#include "records/VigilnavRecords.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace devicesim {

namespace {

constexpr size_t PelkorSmallEeprom = 128;
constexpr size_t PelkorLargeEeprom = 512;
constexpr size_t VigilnavEepromSize = 128;
constexpr uint8_t DisplaySpeed = 1;
constexpr uint32_t FtdiFlashPageSize = 32;

template <class Record, size_t N>
std::array<uint8_t, N> bytesOf(const Record& record)
{
    // The record must fill the array exactly; memcpy copies it in the host's own layout.
    static_assert(sizeof(Record) == N);
    std::array<uint8_t, N> bytes{};
    std::memcpy(bytes.data(), &record, N);
    return bytes;
}

uint16_t swapped(uint16_t value)
{
    // Example: 2019 is 0x07E3 and becomes 0xE307, which memcpy on a little-endian host stores as
    // 07 E3, most significant byte first.
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

FirmwareVersion versionOf(const DeviceProfile& profile, Family family, AdapterKind adapter)
{
    const FirmwareVersion standard = DefaultVersion(family, adapter);
    // Each unset half of the version falls back separately to the family's and adapter's default.
    return {profile.verHi.value_or(standard.hi), profile.verLo.value_or(standard.lo)};
}

size_t pelkorEepromSize(uint8_t configLo)
{
    // Only bit 0x02 (ConfigLo128Mbit) selects the 512-byte EEPROM; configLo 0x01 or 0x00 gives 128
    // bytes.
    return (configLo & 0x02) != 0 ? PelkorLargeEeprom : PelkorSmallEeprom;
}

void build(DeviceState& state, const DeviceProfile& profile)
{
    IdentityMemory& memory = state.Ext<IdentityMemory>();
    const FirmwareVersion version = versionOf(profile, state.family, state.adapter);
    if (state.family == Family::Pelkor) {
        memory.eeprom = PelkorEepromImage(profile, version, pelkorEepromSize(profile.configLo));
        memory.bootLoader = BootLoaderRecord(profile);
    } else {
        // A Vigilnav below firmware 2.5 gets an empty EEPROM, which IdentityMemory treats as none.
        memory.eeprom = VigilnavHasEepromImage(version) ? VigilnavEepromImage(profile) : std::vector<uint8_t>{};
        memory.vigilnavIdentity = VigilnavIdentityRecord(profile, version);
    }
    memory.built = true;
}

} // namespace

FirmwareVersion DefaultVersion(Family family, AdapterKind adapter)
{
    if (family == Family::Pelkor)
        return {2, 1};
    return adapter == AdapterKind::Ftdi ? FirmwareVersion{2, 5} : FirmwareVersion{3, 1};
}

bool VigilnavHasEepromImage(FirmwareVersion version)
{
    // Example: 2.4 gives false, while 2.5 and 3.0 give true.
    return version.hi > 2 || (version.hi == 2 && version.lo >= 5);
}

std::vector<uint8_t> PelkorEepromImage(const DeviceProfile& profile, FirmwareVersion version, size_t size)
{
    EEPROM_data ee{};
    ee.SpeedType = 4;
    ee.Year = profile.lastPosition.year;
    ee.Month = profile.lastPosition.month;
    ee.Day = profile.lastPosition.day;
    ee.Hour = profile.lastPosition.hour;
    ee.Minute = profile.lastPosition.minute;
    ee.Second = profile.lastPosition.second;
    ee.LoggerCount = profile.logCount;
    ee.pin = FactoryPin;
    // Firmware 0.6 and older keep nothing after byte 62 of the settings area.
    if (version.hi != 0 || version.lo > 6) {
        ee.DisplayMode = DisplaySpeed;
        ee.BV_char = profile.buildKind;
        ee.BV_subversion = profile.build;
    }
    StampPelkorChecksums(ee._byte(), version.hi, version.lo, static_cast<uint16_t>(size));
    // Flipped after stamping, so the stored checksum is guaranteed wrong.
    if (profile.corruptEeprom)
        ee.checksum ^= 0xFF;
    std::vector<uint8_t> image(size, 0);
    // The image is zero-filled to size first; copying min(size, sizeof ee) truncates a larger
    // record and leaves zeros after a smaller one.
    std::copy_n(ee._byte().begin(), std::min<size_t>(size, sizeof ee), image.begin());
    return image;
}

std::vector<uint8_t> VigilnavEepromImage(const DeviceProfile& profile)
{
    VIGILNAVEE_STRUCT record{};
    record.ID_Num = profile.checkNum;
    record.Year = swapped(2019);
    record.Month = 3;
    record.Day = 14;
    record.MaxPos = 20000;
    record.NumLog = profile.logCount;
    record.MaxLog = 2000;
    record.LastYear = profile.lastPosition.year;
    record.LastMonth = profile.lastPosition.month;
    record.LastDay = profile.lastPosition.day;
    record.LastHour = profile.lastPosition.hour;
    record.LastMinute = profile.lastPosition.minute;
    // The image is always 128 bytes; whatever the record leaves free stays zero.
    std::vector<uint8_t> image(VigilnavEepromSize, 0);
    std::memcpy(image.data(), &record, sizeof record);
    return image;
}

std::array<uint8_t, 256> BootLoaderRecord(const DeviceProfile& profile)
{
    BL record{};
    record.h = profile.serial;
    record.Year = 2019;
    record.Month = 3;
    record.Day = 14;
    record.Hour = 10;
    record.VerHi = 1;
    record.VerLo = 2;
    record.VerHW = profile.hwVer;
    record.HW0 = profile.configHi;
    record.HW1 = profile.configLo;
    record.Software = profile.softwareConfig;
    return bytesOf<BL, 256>(record);
}

std::array<uint8_t, 18> VigilnavIdentityRecord(const DeviceProfile& profile, FirmwareVersion version)
{
    D18 record{};
    record.VerLo = version.lo;
    record.VerHi = version.hi;
    record.HardWare = profile.hardware;
    record.CheckSum = 0x5A17;
    record.CheckNum = profile.checkNum;
    record.Year = swapped(2018); // sent most significant byte first
    record.Month = 11;
    record.Day = 2;
    record.Hour = 9;
    return bytesOf<D18, 18>(record);
}

IdentityMemory& Identity(DeviceState& state)
{
    IdentityMemory& memory = state.Ext<IdentityMemory>();
    if (!memory.built) {
        // Copies the Pelkor's six identity bytes into the default profile, so the built memory
        // agrees with what the device already reports; a Vigilnav takes the profile defaults
        // unchanged.
        DeviceProfile standard;
        if (state.family == Family::Pelkor) {
            const auto& id = state.pelkorIdentity;
            standard.verHi = id[0];
            standard.verLo = id[1];
            standard.hwVer = id[2];
            standard.configHi = id[3];
            standard.configLo = id[4];
            standard.softwareConfig = id[5];
        }
        build(state, standard);
    }
    return memory;
}

void ApplyProfile(DeviceEmulator& emulator, const DeviceProfile& profile)
{
    // Every state change below happens in one locked call, so the emulator's thread never sees a
    // half-applied profile.
    emulator.WithState([&profile](DeviceState& state) {
        const FirmwareVersion version = versionOf(profile, state.family, state.adapter);
        // Same order Identity reads back: version hi, version lo, hwVer, configHi, configLo,
        // softwareConfig.
        if (state.family == Family::Pelkor)
            state.pelkorIdentity = {version.hi, version.lo, profile.hwVer, profile.configHi, profile.configLo,
                                    profile.softwareConfig};
        // Only a Vigilnav behind an FTDI adapter uses ftdiBaud, for both its power-on and its
        // listening speed.
        if (state.family == Family::Vigilnav && state.adapter == AdapterKind::Ftdi) {
            state.powerOnSpeed = state.listenSpeed = profile.ftdiBaud;
            if (profile.ftdiFlashPages)
                SetFlashGeometry(state, FtdiFlashPageSize, *profile.ftdiFlashPages);
        }
        state.answerDelay = profile.answerDelay;
        // Runs after the identity bytes and flash geometry are set, and replaces any memory built
        // earlier.
        build(state, profile);
        if (profile.driveLog)
            InstallDriveLog(state, GenerateLogbook(*profile.driveLog, QDateTime::currentDateTimeUtc()));
        if (profile.logPin && state.family == Family::Pelkor)
            ProtectDriveLog(state, *profile.logPin);
    });
    // The attach command ('a' on a Pelkor, 'A' on a Vigilnav) is replaced by one that gives no
    // answer; the family is read in a separate WithState call so SetCommand runs outside any
    // WithState callback.
    if (profile.refuseAttach) {
        const bool pelkor = emulator.WithState([](DeviceState& state) { return state.family == Family::Pelkor; });
        emulator.SetCommand(pelkor ? 'a' : 'A', ArgLayout::None(),
                            [](DeviceState&, const CommandArgs&) { return Answer::None(); });
    }
}

} // namespace devicesim
