/*
 * Attaches to the device. Connect opens the port at 300 baud and switches it to 9600. It then
 * tries the Pelkor probe and falls back to the Vigilnav probe. ProbePelkor sends 'a' and reads the
 * identity record and its status byte. It then derives the capabilities and memory geometry, reads
 * the EEPROM and the last log date, and DescribePelkor fills in the names and the version text.
 * The attach-error fields record where a probe stopped.
 */
#include "device/VigilnavPelkor.h"

#include "device/IdentityRules.h"

#include <cstring>

namespace {
constexpr uint32_t OpeningBaud = 300;
constexpr uint32_t CommandBaud = 9600;
// The identity is read and copied as exactly one PELKOR_TYPE, so this size and the copy below
// agree.
constexpr int32_t PelkorIdentityBytes = sizeof(PELKOR_TYPE);
} // namespace

void TVigilPelkor::ResetIdentity()
{
    for (bool* flag : {&IsConnected, &IsPelkor, &IsVigilnav, &IsLogger, &IsGPSTalkCapable, &IsPayStation, &IsCam,
                       &IsGPRS, &IsWIFI, &IsPic32, &IsBLE, &IsFirmwareUpdateable, &IsFlashChecksum})
        *flag = false;
    IsModel = 0;
    Error = DeviceError::None;
    LatestLogg = DeviceIdentity::NoLogDate();
    Date7168Bug = false;
    EepromAsRead.clear();
    // Until an attach gets as far as the speed change, the detach speed stays at the opening
    // speed.
    init_bps = OpeningBaud;
}

bool TVigilPelkor::Connect(bool LookForPelkor, bool LookForVigilnav, bool LookForOldVigilnav, bool IgnoreOldErrors)
{
    PelkorAttachError = PelkorAttachCode::None;
    VigilnavAttachError = VigilnavAttachCode::None;
    GeneralAttachError = PortOpenError::None;
    // An attach that is already present is kept without probing, but only after the attach-error
    // fields were cleared.
    if (IsConnected)
        return true;
    ResetIdentity();

    if (!Port->OpenPort(OpeningBaud)) {
        Error = DeviceError::PortNotOpened;
        GeneralAttachError = Port->AttachError;
        return false;
    }
    Portname = Port->Portname;
    AdviseOnLatency();
    // Set before the speed change so that Disconnect, which returns at once when not connected,
    // really closes the port on failure.
    IsConnected = true;
    init_bps = CommandBaud;
    if (!Port->Baudrate(CommandBaud)) {
        Error = DeviceError::NoAnswer;
        Disconnect();
        GeneralAttachError = GeneralAttachCode::CommandSpeedRefused;
        return false;
    }

    // Ports flagged ftdi skip the Pelkor probe. A failed Pelkor probe falls through to Vigilnav
    // when that is allowed.
    if (LookForPelkor && !Port->ftdi && ProbePelkor(IgnoreOldErrors))
        return true;
    if (!LookForVigilnav) {
        Disconnect();
        Error = DeviceError::NoAnswer;
        return false;
    }
    return ProbeVigilnav(LookForOldVigilnav);
}

bool TVigilPelkor::ProbePelkor(bool IgnoreOldErrors)
{
    AddPelkorCommand('a');
    if (!SendCommand()) {
        PelkorAttachError = PelkorAttachCode::SendFailed;
        return false;
    }
    // The device may still be sending its normal output; its answer is the last seven bytes.
    if (!ClearRxBuffer(PelkorIdentityBytes + 1)) {
        PelkorAttachError = PelkorAttachCode::NoStableAnswer;
        return false;
    }
    if (ReceiveData(PelkorIdentityBytes) != PelkorIdentityBytes) {
        PelkorAttachError = PelkorAttachCode::IdentityIncomplete;
        return false;
    }
    PELKOR_TYPE identity;
    std::memcpy(&identity, &InBuffer[0], sizeof identity);
    // Reads the status byte after the identity. With IgnoreOldErrors set, a NAK whose
    // device-reported flags were read still passes.
    if (!GetPelkorAckNack(true, IgnoreOldErrors, true, 0)) {
        PelkorAttachError = PelkorAttachCode::StatusNotAck;
        return false;
    }

    // The identity is stored only after its status byte has been accepted.
    Pelkor_Type = identity;
    const uint8_t software = Pelkor_Type.software_config.Data;
    IsCam = GetBit(software, PelkorBits::SoftwareCam);
    IsLogger = GetBit(software, PelkorBits::SoftwareLogger);
    IsPayStation = GetBit(software, PelkorBits::SoftwarePayStation);

    const PelkorMemory memory = PelkorMemoryFromConfig(Pelkor_Type.config_lo.Data);
    pagesize = memory.flash.pagesize;
    pages = memory.flash.pages;
    MemoryTypeString = memory.flash.MemoryTypeString;
    eepromsize = memory.eepromsize;
    IsPic32 = memory.IsPic32;
    // Widened before multiplying; e.g. pagesize 256 and 4096 pages give 1 048 576.
    flashsize = uint32_t{pagesize} * pages;

    VerLo = Pelkor_Type.Ver_Lo;
    VerHi = Pelkor_Type.Ver_Hi;
    // E.g. version 0.7 is not capable, while 0.8 and 1.0 are.
    IsGPSTalkCapable = VerHi != 0 || VerLo > 7;

    if (!LoadPelkorEE(true)) {
        PelkorAttachError = PelkorAttachCode::EepromUnreadable;
        return false;
    }
    // The date is read only for loggers that hold entries. An invalid date leaves LatestLogg at
    // NoLogDate, as ResetIdentity set it.
    if (IsLogger && PelkorEE.LoggerCount != 0) {
        const QDateTime last = DeviceDateTime(PelkorEE.Year, PelkorEE.Month, PelkorEE.Day, PelkorEE.Hour,
                                              PelkorEE.Minute, PelkorEE.Second);
        if (last.isValid())
            LatestLogg = RollOverForward(last, Today());
    }
    DescribePelkor();
    return true;
}

// Depends on Pelkor_Type, VerHi/VerLo and PelkorEE, so it must run after the identity and the
// EEPROM have been loaded. The suffixes are added in the order Logger, Betalstation, Cam.
void TVigilPelkor::DescribePelkor()
{
    IsPelkor = true;
    IsFirmwareUpdateable = true;
    const PelkorUnit unit = PelkorUnitFromConfig(Pelkor_Type.config_hi.Data, Pelkor_Type.config_lo.Data);
    UnitNameString = unit.UnitNameString;
    IsModel = unit.IsModel;
    IsGPRS = unit.IsGPRS;
    IsWIFI = unit.IsWIFI;
    IsBLE = unit.IsBLE;

    const auto bvChar = static_cast<uint8_t>(PelkorEE.BV_char);
    const PelkorVersion version = PelkorVersionText(VerHi, VerLo, bvChar, PelkorEE.BV_subversion);
    UnitVersionString = version.UnitVersionString;
    VersionType = version.VersionType;
    IsFlashChecksum = PelkorHasFlashChecksum(VerHi, VerLo, bvChar, PelkorEE.BV_subversion);
    if (IsLogger)
        UnitVersionString += QStringLiteral(" Logger");
    if (IsPayStation)
        UnitVersionString += QStringLiteral(" Betalstation");
    if (IsCam)
        UnitVersionString += QStringLiteral(" Cam");
}
