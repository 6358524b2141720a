/*
 * Attaches a Vigilnav and fills in its identity and geometry. ProbeVigilnav finds the device in
 * one of two ways: behind an FTDI adapter by repeated "&A" wake attempts for older units,
 * otherwise by a single "&A" on the maker's interface. It then reads the 18-byte "&B" identity. A
 * unit on the maker's interface takes the fixed model-3 geometry. An older unit is switched to
 * 250000 bit/s, checked again, and has its memory type read from the flash header.
 * DescribeVigilnav then sets the capabilities, the EEPROM size and the version text. Failures
 * after the identity read end through FailVigilnavAttach, which detaches.
 */
#include "device/VigilnavPelkor.h"

#include "device/IdentityRules.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr int WakeAttempts = 20;
constexpr int AttemptsAt9600 = 11;
constexpr uint32_t SlowBaud = 4800;
constexpr uint32_t FastBaud = 250000;
constexpr uint8_t FastDivisor = 1;
constexpr uint8_t AttachedStatus = 0;
// 0xFB clears bit 2 only, so a status of 0 and a status of 4 both pass; any other set bit refuses
// the attach.
constexpr uint8_t AttachedStatusMask = 0xFB; // the maker's interface may also answer 4
// A line that never goes quiet must not hold the search forever: once this many 100 ms waits
// for quiet are spent, over all attempts, the remaining attempts are made without waiting.
constexpr int QuietWaitBudget = 30;
constexpr int32_t IdentityBytes = sizeof(D18);
constexpr int32_t FlashBlockBytes = 1024;
// Offset, within the flash header's first block, of the byte that names the memory chip.
constexpr int FlashMemoryTypeByte = 5;
constexpr uint8_t Model3 = 3;
} // namespace

bool TVigilPelkor::FailVigilnavAttach(int32_t attachError)
{
    VigilnavAttachError = attachError;
    Disconnect();
    IsVigilnav = false;
    Error = DeviceError::NoAnswer;
    return false;
}

bool TVigilPelkor::ProbeVigilnav(bool LookForOldVigilnav)
{
    Error = DeviceError::None;
    if (Port->ftdi) {
        // The port is banned when the old-unit search was not asked for, as well as when it found
        // nothing.
        if (!(LookForOldVigilnav && WakeOldVigilnav())) {
            // Remembered so the watcher stops probing this adapter until it is unplugged.
            if (!BannedList.contains(Portname))
                BannedList.append(Portname);
            return FailVigilnavAttach(VigilnavAttachCode::NoAttachAnswer);
        }
    } else if (!FindVigilnavOnMakersInterface()) {
        // FindVigilnavOnMakersInterface has already stored its own attach code, which is passed
        // back in here.
        return FailVigilnavAttach(VigilnavAttachError);
    }

    D18 identity;
    if (!ReadVigilnavIdentity(identity))
        return FailVigilnavAttach(VigilnavAttachCode::IdentityIncomplete);
    Vigilnav_Type = identity;
    IsLogger = GetBit(Vigilnav_Type.HardWare, VigilnavBits::HardWareLogger);
    IsCam = true;
    VerLo = Vigilnav_Type.VerLo;
    VerHi = Vigilnav_Type.VerHi;
    // flashsize and MaxCam start at zero; DescribeVigilnav computes MaxCam only if a geometry made
    // flashsize non-zero.
    flashsize = 0;
    MaxCam = 0;

    if (!Port->ftdi) {
        const FlashGeometry geometry = VigilnavModel3Geometry();
        pagesize = geometry.pagesize;
        pages = geometry.pages;
        MemoryTypeString = geometry.MemoryTypeString;
        // flashsize is the page size times the page count, for example 264 × 2048 = 540,672 bytes.
        flashsize = uint32_t{pagesize} * pages;
        IsModel = Model3;
    } else if (!SpeedUpOldVigilnav()) {
        // SpeedUpOldVigilnav has already detached on each of its failures.
        return false;
    }
    DescribeVigilnav();
    return true;
}

bool TVigilPelkor::FindVigilnavOnMakersInterface()
{
    AddVigilnavCommand('A');
    // One byte is expected; no answer or a short one counts as no attach answer.
    if (!SendVigilnavCommand() || GetVigilnavAnswer(1) != 1) {
        VigilnavAttachError = VigilnavAttachCode::NoAttachAnswer;
        return false;
    }
    if ((InBuffer[0] & AttachedStatusMask) != AttachedStatus) {
        VigilnavAttachError = VigilnavAttachCode::AttachAnswerRefused;
        return false;
    }
    return true;
}

bool TVigilPelkor::WakeOldVigilnav()
{
    WaitMs(100);
    Port->SetTimeouts(0, 1, 100, 2, 1000);
    WaitMs(100);
    bool found = false;
    int quietWaitsLeft = QuietWaitBudget;
    for (int attempt = 1; attempt <= WakeAttempts && !found && !StopRequested(); ++attempt) {
        // Leftover output is cleared before each attempt, so that the single byte read next is the
        // answer to this "&A".
        for (; quietWaitsLeft > 0 && Port->RxQue() > 0 && !StopRequested(); --quietWaitsLeft) {
            Port->ClearBuffers();
            WaitMs(100);
        }
        AddVigilnavCommand('A');
        // Only an exact 0 counts here, unlike the masked test on the maker's interface.
        found = SendVigilnavCommand() && GetVigilnavAnswer(1) == 1 && InBuffer[0] == AttachedStatus;
        if (found) {
            // A garbled answer to an earlier attempt must not outlive the search.
            Error = DeviceError::None;
            WaitMs(100);
        } else if (attempt == AttemptsAt9600) {
            // Some older units listen only at 4800.
            init_bps = SlowBaud;
            Port->Baudrate(SlowBaud);
            WaitMs(100);
        }
        // A port that closed during the search ends it at once instead of spending the remaining
        // attempts.
        if (!Port->PortOpen)
            break;
    }
    // The buffers are emptied and the time-outs restored whether or not the device was found.
    Port->ClearBuffers();
    Port->SetTimeouts(0, 2, 1000, 2, 1000);
    WaitMs(100);
    return found;
}

bool TVigilPelkor::ReadVigilnavIdentity(D18& identity)
{
    AddVigilnavCommand('B');
    if (!SendVigilnavCommand() || GetVigilnavAnswer(IdentityBytes) != IdentityBytes)
        return false;
    // The decoded bytes are copied in place over the packed 18-byte record.
    std::memcpy(&identity, &InBuffer[0], sizeof identity);
    // The year comes most significant byte first.
    identity.Year = static_cast<uint16_t>((identity.Year >> 8) | (identity.Year << 8));
    return true;
}

void TVigilPelkor::SendVigilnavDivisor(uint8_t divisor)
{
    AddVigilnavCommand('C');
    AddVigilnavByte(divisor);
    SendVigilnavCommand();
}

bool TVigilPelkor::SpeedUpOldVigilnav()
{
    // The command's own result is not checked; the identity read at the fast speed decides whether
    // the switch worked.
    SendVigilnavDivisor(FastDivisor);
    // From here on the device may listen at the fast speed: every failure path goes through the
    // detach, which sets it back to its own speed and ends command mode.
    IsVigilnav = true;
    WaitMs(100);
    if (!Port->Baudrate(FastBaud))
        return FailVigilnavAttach(VigilnavAttachCode::SpeedChangeRefused);
    // Anything received while the two speeds disagreed is discarded before the identity is read
    // again.
    ClearReceiveBuffer();
    D18 again;
    if (!ReadVigilnavIdentity(again))
        return FailVigilnavAttach(VigilnavAttachCode::IdentityIncompleteAtSpeed);
    // Version and hardware must match the first read at the slow speed, otherwise the attach fails
    // and detaches.
    if (again.VerLo != Vigilnav_Type.VerLo || again.VerHi != Vigilnav_Type.VerHi
        || again.HardWare != Vigilnav_Type.HardWare)
        return FailVigilnavAttach(VigilnavAttachCode::IdentityChangedAtSpeed);

    // The flash header names the memory chip. A failed read leaves zeros: unknown memory.
    std::array<uint8_t, FlashBlockBytes> firstBlock{};
    SetVigilnavAddress(0);
    AddVigilnavCommand('F');
    // The answer is 1024 data bytes followed by one status byte; only the data are kept.
    if (SendVigilnavCommand() && GetVigilnavAnswer(FlashBlockBytes + 1) == FlashBlockBytes + 1)
        std::copy_n(&InBuffer[0], FlashBlockBytes, firstBlock.begin());
    const FlashGeometry geometry = VigilnavFtdiGeometry(firstBlock[FlashMemoryTypeByte]);
    pagesize = geometry.pagesize;
    pages = geometry.pages;
    MemoryTypeString = geometry.MemoryTypeString;
    flashsize = uint32_t{pagesize} * pages;
    // Only firmware major versions 0 and 1 set a model (1 and 2); any other keeps the value
    // IsModel already held.
    if (VerHi == 0)
        IsModel = 1;
    else if (VerHi == 1)
        IsModel = 2;
    return true;
}

void TVigilPelkor::DescribeVigilnav()
{
    if (flashsize != 0)
        MaxCam = VigilnavMaxCam(flashsize);
    IsGPSTalkCapable = VigilnavGpsTalkCapable(VerHi, VerLo);
    eepromsize = 0;
    if (VigilnavHasEeprom(VerHi, VerLo)) {
        IsFirmwareUpdateable = true;
        eepromsize = 128;
        // The latest log time is taken only when the EEPROM was read, the unit is a logger and
        // NumLog is non-zero; an invalid date leaves LatestLogg as it was.
        if (LoadVigilnavEE() && IsLogger && VigilnavEE.NumLog != 0) {
            const QDateTime last = DeviceDateTime(VigilnavEE.LastYear, VigilnavEE.LastMonth, VigilnavEE.LastDay,
                                                  VigilnavEE.LastHour, VigilnavEE.LastMinute, 0);
            if (last.isValid())
                LatestLogg = RollOverForward(last, Today());
        }
    }
    UnitNameString = QStringLiteral("Vigilnav");
    UnitVersionString = VigilnavVersionText(VerHi, VerLo, IsLogger, IsModel, Vigilnav_Type.HardWare);
    // On the maker's interface this is the first place the flag is set; an older unit already had
    // it set during the speed change.
    IsVigilnav = true;
}
