// What the program makes of a device's identity and settings bytes, whatever they are: geometry,
// model, name and version texts, the capabilities by version, device dates with the week
// roll-over, and every line of the information readout. The geometry never claims more flash
// than its pages hold, a Vigilnav's position count fits its flash, and a date is either real or
// reported as none.

#include "FuzzBytes.h"

#include "device/IdentityRules.h"
#include "settings/InformationLines.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fields are read front to back in this order; once the input runs out, each later struct or
    // number reads as all zeros, so a short input still gives a complete case.
    FuzzBytes in(data, size);
    const auto type = in.Take<PELKOR_TYPE>();
    const auto identity = in.Take<BL>();
    const auto d18 = in.Take<D18>();
    auto ee = in.Take<EEPROM_data>();
    const auto vigilnavEe = in.Take<VIGILNAVEE_STRUCT>();
    const uint32_t freeMemory = in.Take<uint32_t>();
    const uint16_t speedLimit = in.Take<uint16_t>();

    const PelkorMemory memory = PelkorMemoryFromConfig(type.config_lo.Data);
    const uint64_t pelkorFlash = uint64_t{memory.flash.pagesize} * memory.flash.pages;
    (void)PelkorUnitFromConfig(type.config_hi.Data, type.config_lo.Data);
    (void)PelkorVersionText(type.Ver_Hi, type.Ver_Lo, ee.BV_char, ee.BV_subversion);
    (void)PelkorHasFlashChecksum(type.Ver_Hi, type.Ver_Lo, ee.BV_char, ee.BV_subversion);

    const FlashGeometry ftdi = VigilnavFtdiGeometry(d18.HardWare);
    const uint32_t vigilnavFlash = uint32_t{ftdi.pagesize} * ftdi.pages;
    const int32_t maxCam = VigilnavMaxCam(vigilnavFlash);
    // Each position takes 10 bytes after a 16-byte header: a 65536-byte flash allows at most 6552,
    // since 16 + 6552 * 10 = 65536. Below 16 bytes of flash, 16 bytes of slack let a count of zero
    // pass.
    if (maxCam < 0 || 16 + int64_t{maxCam} * 10 > int64_t{vigilnavFlash} + (vigilnavFlash < 16 ? 16 : 0))
        std::abort();
    (void)VigilnavGpsTalkCapable(d18.VerHi, d18.VerLo);
    (void)VigilnavHasEeprom(d18.VerHi, d18.VerLo);
    (void)VigilnavVersionText(d18.VerHi, d18.VerLo, d18.HardWare & 0x40, d18.VerHi % 4, d18.HardWare);

    // A fixed today keeps dates and roll-over results the same whatever day the fuzzer runs.
    const QDate today(2026, 7, 28);
    const QDateTime made = DeviceDateTime(uint8_t(identity.Year), identity.Month, identity.Day, identity.Hour,
                                          identity.Minute, identity.Second);
    const QDateTime moved = RollOverForward(made, today);
    // Rolling forward must keep a valid date valid, an invalid one invalid, and never move a date
    // earlier.
    if (made.isValid() != moved.isValid() || (made.isValid() && moved < made))
        std::abort();

    ReadoutStyle style;
    style.locale = QLocale(QLocale::Swedish, QLocale::Sweden);
    style.localZone = QTimeZone("Europe/Stockholm");
    style.today = today;
    PelkorFacts pelkor;
    pelkor.identity = identity;
    pelkor.configLo = type.config_lo.Data;
    pelkor.flashsize = uint32_t(pelkorFlash);
    pelkor.freeMemory = freeMemory;
    pelkor.isLogger = type.software_config.Data & 0x04;
    // 0xFFFF gives no limit; any other value is returned as the limit, whatever argument is asked
    // for.
    pelkor.speedLimit = [speedLimit](uint16_t) -> std::optional<int> {
        if (speedLimit == 0xFFFF)
            return std::nullopt;
        return speedLimit;
    };
    (void)PelkorInformationLines(ee, pelkor, style);
    (void)DatabaseInstalledLine(ee, today);

    VigilnavFacts vigilnav;
    vigilnav.identity = d18;
    vigilnav.memoryType = ftdi.MemoryTypeString;
    vigilnav.flashsize = vigilnavFlash;
    vigilnav.isFirmwareUpdateable = VigilnavHasEeprom(d18.VerHi, d18.VerLo);
    vigilnav.isLogger = d18.HardWare & 0x40;
    vigilnav.eeprom = vigilnavEe;
    (void)VigilnavInformationLines(vigilnav, style);

    PersonalPositionFacts positions;
    // The personal-position facts mix unrelated inputs, so start, stop, record counts and
    // capacities come in arbitrary, inconsistent combinations.
    positions.otherPositions = maxCam;
    positions.isPelkor = d18.VerLo & 1;
    positions.camArea.Start = freeMemory;
    // Only the low 24 bits of h are used, so the stop is at most 0xFFFFFF.
    positions.camArea.Stop = identity.h & 0xFFFFFF;
    positions.camArea.Records = speedLimit;
    positions.vigilnavCapacity = vigilnavEe.MaxPos;
    positions.vigilnavUsed = ee.PersonalCamPos;
    (void)PersonalPositionLines(positions);
    return 0;
}
