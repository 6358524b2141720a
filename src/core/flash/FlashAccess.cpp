/*
 * Reads and programs the attached device's flash for the two device families, choosing the path by
 * IsPelkor or IsVigilnav and reporting any failure as false with the reason in the device's
 * ErrorString. ReadBlocks and ProgramBlocks cut each request into blocks. A Pelkor block goes out
 * as a command letter with its address and length; when the device has flash checksums, the
 * device's sum is compared with one computed here, and the block is repeated on a mismatch. A
 * Vigilnav read sets the device address once and then pulls fixed-size blocks, while a Vigilnav
 * write sends each block with its address and checks a one-byte status. ProgramFlash can read the
 * whole range back through ReadFlash to verify it.
 */
#include "device/VigilnavPelkor.h"

#include "flash/FlashBlocks.h"
#include "common/FlashText.h"

#include <algorithm>
#include <cstring>
#include <vector>

// ReadFlash and ProgramFlash for both device families. A block that fails its checks is retried
// up to MaxAttempts times; the whole request is never retried here, callers decide.

namespace {

// The attempt counters rise on each failed check, and the transfer ends when a counter reaches
// this value. A Pelkor block is therefore read at most 11 times.
constexpr int MaxAttempts = 11;
// Every read-next-block command is answered with this many bytes plus one more, even when fewer
// are still wanted.
constexpr uint32_t VigilnavReadBlock = 1024;
// These bits of PelkorErrorFlags.flags are the only ones that judgePelkorNak treats as worth
// another attempt.
constexpr uint8_t FlashTimeoutBit = 0x01;
constexpr uint8_t FlashWriteErrorBit = 0x02;
// Framing and overrun errors of the device's serial line to its GNSS receiver: nothing to do with
// the flash, so they never fail a write.
constexpr uint8_t GnssLineBits = 0x0C;

// Returns false so that callers can end with return fault(...).
bool fault(TVigilPelkor& d, const QString& message)
{
    d.ErrorString = message;
    return false;
}

// The address text comes from FlashAddressText and goes between prefix and suffix. The Vigilnav
// messages pass an empty suffix.
bool faultAt(TVigilPelkor& d, const char* prefix, uint32_t address, const char* suffix = "h.")
{
    return fault(d, QString::fromUtf8(prefix) + FlashAddressText(address) + QString::fromUtf8(suffix));
}

// With a pagesize of 0, ReadBlocks would cut zero-length blocks forever, and ProgramBlocks would
// take an address modulo 0. This check must therefore come before any planning.
bool knownGeometry(TVigilPelkor& d)
{
    return d.pagesize != 0 || fault(d, QStringLiteral("Flashminnets sidstorlek är okänd"));
}

bool noDevice(TVigilPelkor& d)
{
    return fault(d, QStringLiteral("Ingen enhet ansluten"));
}

// This is the shared head of the 's' (checksum), 'e' (read) and 'd' (program) commands.
void addPelkorBlockCommand(TVigilPelkor& d, char letter, const FlashBlock& block)
{
    d.AddPelkorCommand(letter);
    d.AddPelkor24int(block.address);
    d.AddPelkor24int(block.length);
}

// Asks the device for the checksum of a flash block and compares it with that of data.
bool pelkorChecksumMatches(TVigilPelkor& d, const FlashBlock& block, const uint8_t* data, bool& matches)
{
    addPelkorBlockCommand(d, 's', block);
    if (!d.SendCommand())
        return false;
    const uint8_t expected = PelkorBlockChecksum(data, block.length);
    // The answer is two bytes: the device's checksum at InBuffer[0], then the acknowledge byte at
    // InBuffer[1].
    if (d.ReceiveData(2) != 2 || !d.GetPelkorAckNack(true, false, false, d.InBuffer[1]))
        return false;
    matches = d.InBuffer[0] == expected;
    return true;
}

bool readPelkorBlock(TVigilPelkor& d, const FlashBlock& block, uint8_t* buffer)
{
    addPelkorBlockCommand(d, 'e', block);
    if (!d.SendCommand())
        return false;
    // The data comes back followed by one acknowledge byte. For example, a 256-byte block gives
    // 257 bytes with the acknowledge at InBuffer[256].
    const uint32_t answer = block.length + 1;
    if (d.ReceiveData(answer) != int32_t(answer) || !d.GetPelkorAckNack(true, false, false, d.InBuffer[block.length]))
        return false;
    // The buffer is the start of the whole request, so each block lands at its own offset.
    std::memcpy(buffer + block.offset, d.InBuffer.data(), block.length);
    return true;
}

bool readPelkor(TVigilPelkor& d, uint32_t Address, uint32_t BytesToRead, uint8_t* buffer)
{
    if (!knownGeometry(d))
        return false;
    d.SetProgress(0, BytesToRead);
    for (const FlashBlock& block : ReadBlocks(Address, BytesToRead, d.pagesize)) {
        // Without flash checksums the first read is accepted. With them, the same block is read
        // again until the sums agree.
        for (int mismatches = 0;;) {
            if (d.StopRequested())
                return false;
            if (!readPelkorBlock(d, block, buffer))
                return false;
            if (!d.IsFlashChecksum)
                break;
            bool matches = false;
            if (!pelkorChecksumMatches(d, block, buffer + block.offset, matches))
                return false;
            if (matches)
                break;
            if (++mismatches == MaxAttempts)
                return fault(d, QStringLiteral("Checksummafel vid läsning"));
        }
        // Progress is reported as the end offset of the block just read.
        d.SetProgress(block.offset + block.length, BytesToRead);
    }
    return true;
}

bool readVigilnav(TVigilPelkor& d, uint32_t Address, uint32_t BytesToRead, uint8_t* buffer)
{
    // The address is set once only, because the device advances it by itself after each block.
    if (!d.SetVigilnavAddress(Address))
        return false;
    // The device moves its own address on by a block after every read-next-block command.
    for (uint32_t offset = 0; offset < BytesToRead;) {
        if (d.StopRequested())
            return false;
        d.AddVigilnavCommand('F');
        if (!d.SendVigilnavCommand() || d.GetVigilnavAnswer(VigilnavReadBlock + 1) != int32_t(VigilnavReadBlock + 1))
            return fault(d, QStringLiteral("Fel vid läsning av Flash"));
        // The last block copies only what is still wanted. For example, 2500 bytes are taken as
        // 1024, 1024 and 452.
        const uint32_t length = std::min(BytesToRead - offset, VigilnavReadBlock);
        std::memcpy(buffer + offset, d.InBuffer.data(), length);
        offset += length;
        d.SetProgress(offset, BytesToRead);
    }
    return true;
}

// CheckBlock lets the checksum decide, SendAgain repeats the program command, and Fail ends the
// write.
enum class NakVerdict { CheckBlock, SendAgain, Fail };

// What a refused program-block command means: the GNSS line bits are dropped, a flash timeout
// sends the block again, a reported write error leaves the decision to the block checksum (or,
// on a device without one, sends the block again), anything else ends the write.
NakVerdict judgePelkorNak(TVigilPelkor& d, int& retries, const FlashBlock& block)
{
    // Only an error the device itself reported carries flags worth judging; any other error ends
    // the write.
    if (d.Error != DeviceError::DeviceReported)
        return NakVerdict::Fail;
    d.PelkorErrorFlags.flags &= uint8_t(~GnssLineBits);
    const uint8_t flags = d.PelkorErrorFlags.flags;
    // When no flags are left after the mask, the refusal came from the GNSS line alone. The block
    // is then checked as if it had been acknowledged.
    if (flags == 0) {
        d.Error = 0;
        return NakVerdict::CheckBlock;
    }
    const bool timeout = flags & FlashTimeoutBit;
    if (!timeout && !(flags & FlashWriteErrorBit))
        return NakVerdict::Fail;
    // This counter is shared with the checksum mismatches in programPelkorBlock.
    if (++retries == MaxAttempts) {
        faultAt(d, timeout ? "Programmeringsfel: Inget svar från flashminnet på adress "
                           : "Programmeringsfel: Verifieringsfel på adress ",
                block.address);
        return NakVerdict::Fail;
    }
    // The flags and Error are cleared so that a stale state does not carry into the next attempt.
    d.PelkorErrorFlags.flags = 0;
    d.Error = 0;
    // After a timeout the block may not have been written, so it is sent again. After a write
    // error on a checksum device, the flash contents decide.
    return timeout || !d.IsFlashChecksum ? NakVerdict::SendAgain : NakVerdict::CheckBlock;
}

bool programPelkorBlock(TVigilPelkor& d, const FlashBlock& block, const uint8_t* buffer, uint32_t done, uint32_t total)
{
    // One retries counter covers both refusals and checksum mismatches. A block therefore gets at
    // most MaxAttempts tries of both kinds combined.
    for (int retries = 0;;) {
        addPelkorBlockCommand(d, 'd', block);
        d.AddPelkorData(buffer + block.offset, uint16_t(block.length));
        if (!d.SendCommand())
            return false;
        d.SetProgress(done, total);
        if (!d.GetPelkorAckNack(true, false, true, 0)) {
            switch (judgePelkorNak(d, retries, block)) {
            case NakVerdict::Fail:
                return false;
            case NakVerdict::SendAgain:
                continue;
            case NakVerdict::CheckBlock:
                // Leaving the switch falls through to the checksum check below.
                break;
            }
        }
        // Without flash checksums, the acknowledge alone is taken as success.
        if (!d.IsFlashChecksum)
            return true;
        bool matches = false;
        if (!pelkorChecksumMatches(d, block, buffer + block.offset, matches))
            return false;
        if (matches)
            return true;
        // On a mismatch the loop sends the same block again.
        if (++retries == MaxAttempts)
            return faultAt(d, "Checksummafel på adress ", block.address);
    }
}

// Progress counts the bytes written so far, whatever the order of the blocks.
bool programPelkor(TVigilPelkor& d, const std::vector<FlashBlock>& blocks, uint32_t count, const uint8_t* buffer)
{
    d.SetProgress(0, count);
    // done adds up block lengths rather than end offsets, so progress keeps rising even with the
    // first block moved to the end.
    uint32_t done = 0;
    for (const FlashBlock& block : blocks) {
        if (d.StopRequested())
            return false;
        if (!programPelkorBlock(d, block, buffer, done, count))
            return false;
        done += block.length;
        d.SetProgress(done, count);
    }
    return true;
}

bool programVigilnav(TVigilPelkor& d, const std::vector<FlashBlock>& blocks, uint32_t count, const uint8_t* buffer)
{
    const bool wholePages = d.WritesWholePages();
    // Starting at -1 makes the first block always set the block size; int64_t holds both -1 and
    // any uint32_t length.
    int64_t lastBlockSize = -1;
    uint32_t done = 0;
    for (const FlashBlock& block : blocks) {
        if (d.StopRequested())
            return false;
        // The block size is sent only when the length changes. For example, lengths 16, 256, 256
        // and 72 send it three times.
        if (block.length != lastBlockSize) {
            if (!wholePages && !d.SetVigilnavBlockSize(uint16_t(block.length)))
                return false;
            lastBlockSize = block.length;
        }
        d.AddVigilnavCommand('G');
        d.AddVigilnav24(block.address);
        d.AddVigilnavData(buffer + block.offset, uint16_t(block.length));
        if (!d.SendVigilnavCommand())
            return false;
        done += block.length;
        // In whole-page mode the last block can run past count, so done can exceed it. For
        // example, with count 300 at address 0 and pagesize 256, done reaches 512 but progress
        // shows 300.
        d.SetProgress(std::min(done, count), count);
        // The single answer byte is 0 for success. Anything else, or no answer at all, ends the
        // write with Error set to match.
        if (d.GetVigilnavAnswer(1) != 1) {
            d.Error = DeviceError::NoAnswer;
            return faultAt(d, "Inget svar vid programmering av adress ", block.address, "");
        }
        if (d.InBuffer[0] != 0) {
            d.Error = DeviceError::DeviceReported;
            return faultAt(d, "Programmeringsfel, adress ", block.address, "");
        }
    }
    return true;
}

bool verifyWritten(TVigilPelkor& d, uint32_t Address, uint32_t count, const uint8_t* buffer)
{
    // Only count bytes are read back, so in whole-page mode the padding past the request is not
    // compared.
    std::vector<uint8_t> readBack(count);
    if (!d.ReadFlash(Address, count, readBack.data()))
        return d.StopRequested() ? false : fault(d, QStringLiteral("Kan inte läsa för verifiering"));
    const auto differs = std::mismatch(readBack.begin(), readBack.end(), buffer);
    if (differs.first == readBack.end())
        return true;
    // The reported address is the first differing byte. For example, Address 0x1000 with a
    // mismatch at index 5 reports 0x1005.
    return faultAt(d, "Verifieringsfel på adress ", Address + uint32_t(differs.first - readBack.begin()));
}

} // namespace

bool TVigilPelkor::ReadFlash(uint32_t Address, uint32_t BytesToRead, uint8_t* buffer)
{
    // A device with both flags set takes the Pelkor path.
    if (IsPelkor)
        return readPelkor(*this, Address, BytesToRead, buffer);
    if (IsVigilnav)
        return readVigilnav(*this, Address, BytesToRead, buffer);
    return noDevice(*this);
}

bool TVigilPelkor::WritesWholePages() const
{
    // An FTDI-type adapter reaches older units that take whole pages only and know no block size.
    return IsVigilnav && Port->ftdi;
}

bool TVigilPelkor::ProgramFlash(int32_t Address, int32_t BytesToProgram, const uint8_t* buffer, bool Verify, BlockOrder Order)
{
    if (!IsPelkor && !IsVigilnav)
        return noDevice(*this);
    if (!knownGeometry(*this))
        return false;
    const auto address = uint32_t(Address);
    // A negative or zero count plans no blocks, so nothing is written and verification compares
    // nothing.
    const uint32_t count = BytesToProgram > 0 ? uint32_t(BytesToProgram) : 0;
    // In whole-page mode the last block reads buffer bytes past count, up to ProgramSpan, so the
    // buffer must be that long.
    std::vector<FlashBlock> blocks = ProgramBlocks(address, count, pagesize, WritesWholePages());
    if (Order == BlockOrder::FirstBlockLast)
        blocks = FirstBlockLast(std::move(blocks));
    const bool written = IsPelkor ? programPelkor(*this, blocks, count, buffer) : programVigilnav(*this, blocks, count, buffer);
    if (!written)
        return false;
    // Verification runs only after every block has been written and acknowledged.
    return !Verify || verifyWritten(*this, address, count, buffer);
}
