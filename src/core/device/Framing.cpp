/*
 * Builds outgoing command frames in UtBuffer, sends them, and reads and decodes the device's
 * answers. Pelkor commands start with '*' and carry raw integers, low byte first. Vigilnav
 * commands start with '&', carry each byte as two upper-case hex digits, most significant first,
 * and end in CR LF. Each Add...Command call resets the buffer and the overflow flag, so it must
 * come before the field appends. SendCommand then copies the frame into the port's TX buffer and
 * refuses an overflowed frame. Answers land in InBuffer; Vigilnav answers are decoded from hex
 * pairs first.
 */
#include "device/FramingText.h"
#include "device/VigilnavPelkor.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char HexDigits[] = "0123456789ABCDEF";
}

void TVigilPelkor::AddPelkorCommand(char ch)
{
    // Resetting the pointer and the flag starts a new frame, so anything appended earlier is
    // dropped.
    UtBufferPtr = 0;
    UtBufferOverflow = false;
    AddPelkorChar('*');
    AddPelkorChar(static_cast<uint8_t>(ch));
}

void TVigilPelkor::AddPelkorChar(uint8_t ch)
{
    // Bytes past FrameBufferSize are dropped, not wrapped; the flag makes SendCommand refuse the
    // whole frame.
    if (UtBufferPtr >= FrameBufferSize) {
        UtBufferOverflow = true;
        return;
    }
    UtBuffer[UtBufferPtr++] = ch;
}

void TVigilPelkor::AddPelkor16int(uint16_t s)
{
    // Low byte first: 0x1234 goes out as 0x34, then 0x12.
    AddPelkorChar(static_cast<uint8_t>(s));
    AddPelkorChar(static_cast<uint8_t>(s >> 8));
}

void TVigilPelkor::AddPelkor24int(uint32_t n)
{
    // Three bytes, low first; any bits above bit 23 of n are dropped.
    AddPelkorChar(static_cast<uint8_t>(n));
    AddPelkorChar(static_cast<uint8_t>(n >> 8));
    AddPelkorChar(static_cast<uint8_t>(n >> 16));
}

void TVigilPelkor::AddPelkorData(const uint8_t* buffer, uint16_t size)
{
    // A block of data goes in with one copy; what does not fit marks the frame as overflowed, as
    // byte by byte would.
    const uint16_t fits = static_cast<uint16_t>(std::min<uint32_t>(size, FrameBufferSize - UtBufferPtr));
    std::memcpy(UtBuffer.data() + UtBufferPtr, buffer, fits);
    UtBufferPtr = static_cast<uint16_t>(UtBufferPtr + fits);
    if (fits < size)
        UtBufferOverflow = true;
}

void TVigilPelkor::AddVigilnavCommand(char ch)
{
    UtBufferPtr = 0;
    UtBufferOverflow = false;
    AddPelkorChar('&');
    AddPelkorChar(static_cast<uint8_t>(ch));
}

void TVigilPelkor::AddVigilnavByte(uint8_t ch)
{
    // The high nibble comes first, so 0x3F becomes the characters '3' and 'F'.
    AddPelkorChar(static_cast<uint8_t>(HexDigits[ch >> 4]));
    AddPelkorChar(static_cast<uint8_t>(HexDigits[ch & 0x0F]));
}

void TVigilPelkor::AddVigilnav16(uint16_t n)
{
    // High byte first, unlike the Pelkor integers: 0x1234 becomes the text "1234".
    AddVigilnavByte(static_cast<uint8_t>(n >> 8));
    AddVigilnavByte(static_cast<uint8_t>(n));
}

void TVigilPelkor::AddVigilnav24(uint32_t n)
{
    AddVigilnavByte(static_cast<uint8_t>(n >> 16));
    AddVigilnavByte(static_cast<uint8_t>(n >> 8));
    AddVigilnavByte(static_cast<uint8_t>(n));
}

void TVigilPelkor::AddVigilnavData(const uint8_t* buffer, uint16_t size)
{
    // Each byte needs two places, so only half the free space, in whole bytes, is copied in bulk;
    // with 5 places free, 2 bytes fit.
    const uint32_t fits = std::min<uint32_t>(size, (FrameBufferSize - UtBufferPtr) / 2);
    uint8_t* out = UtBuffer.data() + UtBufferPtr;
    for (uint32_t i = 0; i < fits; ++i) {
        *out++ = static_cast<uint8_t>(HexDigits[buffer[i] >> 4]);
        *out++ = static_cast<uint8_t>(HexDigits[buffer[i] & 0x0F]);
    }
    UtBufferPtr = static_cast<uint16_t>(UtBufferPtr + 2 * fits);
    // What does not fit goes on byte by byte, which fills a last odd place and marks the overflow.
    for (uint32_t i = fits; i < size; ++i)
        AddVigilnavByte(buffer[i]);
}

bool TVigilPelkor::SendCommand()
{
    // A frame that did not fit, or a port without buffers, must not reach the device half-sent.
    if (UtBufferOverflow || Port->TX_Buffer.size() < UtBufferPtr) {
        ErrorString = QStringLiteral("Kunde ej skriva data till enhet");
        Error = DeviceError::SendFailed;
        return false;
    }
    // Write is given only a count and sends from TX_Buffer, so the frame is copied there first.
    std::copy_n(UtBuffer.begin(), UtBufferPtr, Port->TX_Buffer.begin());
    Port->ClearBuffers();
    if (!Port->Write(UtBufferPtr)) {
        ErrorString = QStringLiteral("Kunde ej skriva data till enhet");
        Error = DeviceError::SendFailed;
        return false;
    }
    if (!Port->FlushWriteBuffer()) {
        ErrorString = QStringLiteral("Kunde ej göra en flush på skrivbuffern");
        Error = DeviceError::SendFailed;
        return false;
    }
    return true;
}

bool TVigilPelkor::SendVigilnavCommand()
{
    // CR LF closes every Vigilnav command; appended last, it can overflow a full frame, which
    // SendCommand then refuses.
    AddPelkorChar(0x0D);
    AddPelkorChar(0x0A);
    return SendCommand();
}

int32_t TVigilPelkor::ReceiveData(uint32_t Bytes)
{
    // A read of 0 means no answer and a read short of Bytes means a short answer; both return 0
    // and leave InBuffer untouched.
    const int32_t n = Port->Read(Bytes);
    if (n == 0) {
        Error = DeviceError::NoAnswer;
        ErrorString = QStringLiteral("Timeout, ingen inkommande data");
        return 0;
    }
    if (static_cast<uint32_t>(n) < Bytes) {
        ErrorString = QStringLiteral("Timeout, för få tecken i inkommande buffer, %1 av önskade %2").arg(n).arg(Bytes);
        Error = DeviceError::ShortAnswer;
        return 0;
    }
    std::memcpy(InBuffer.data(), Port->RX_Buffer.data(), static_cast<size_t>(n));
    return n;
}

int32_t TVigilPelkor::GetVigilnavAnswer(int32_t Bytes)
{
    if (Bytes <= 0)
        return 0;
    // Each answer byte arrives as two hex characters, so a 1-byte answer reads 2 characters.
    const int32_t characters = Port->Read(2 * static_cast<uint32_t>(Bytes));
    // A short read returns the number of whole bytes received, without setting Error; callers
    // compare the result with Bytes.
    if (characters < 2 * Bytes)
        return characters / 2;
    const uint8_t* text = Port->RX_Buffer.data();
    for (int32_t i = 0; i < Bytes; ++i) {
        const int high = HexDigitValue(static_cast<char>(text[2 * i]));
        const int low = HexDigitValue(static_cast<char>(text[2 * i + 1]));
        // Any non-hex character fails the whole answer with -1 and BadHex; bytes decoded before it
        // stay in InBuffer.
        if (high < 0 || low < 0) {
            Error = DeviceError::BadHex;
            return -1;
        }
        InBuffer[static_cast<size_t>(i)] = static_cast<uint8_t>(high << 4 | low);
    }
    return Bytes;
}

bool TVigilPelkor::SendBuffer(const uint8_t* buffer, uint32_t numtosend)
{
    bool sent = false;
    uint32_t done = 0;
    while (done < numtosend) {
        // Sends in pieces no larger than the TX buffer: 9 bytes through a 4-byte buffer go as 4, 4
        // and 1. An empty TX buffer gives a zero piece, which fails rather than looping.
        const uint32_t piece = std::min(numtosend - done, static_cast<uint32_t>(Port->TX_Buffer.size()));
        if (piece == 0)
            return false;
        std::memcpy(Port->TX_Buffer.data(), buffer + done, piece);
        sent = Port->Write(piece);
        if (!sent)
            return false;
        done += piece;
    }
    // With numtosend 0 the loop never runs, and sent stays false.
    return sent;
}

bool TVigilPelkor::SetVigilnavAddress(uint32_t Address)
{
    AddVigilnavCommand('E');
    AddVigilnav24(Address);
    // The one reply byte must decode and Error must still be 0. Any failure is reported as
    // NoAnswer, replacing a more specific code.
    if (SendVigilnavCommand() && GetVigilnavAnswer(1) == 1 && Error == 0)
        return true;
    Error = DeviceError::NoAnswer;
    ErrorString = QStringLiteral("Kan ej sätta adressen");
    return false;
}

bool TVigilPelkor::SetVigilnavBlockSize(uint16_t BlockSize)
{
    AddVigilnavCommand('H');
    AddVigilnav16(BlockSize);
    if (SendVigilnavCommand() && GetVigilnavAnswer(1) == 1 && Error == 0)
        return true;
    Error = DeviceError::NoAnswer;
    ErrorString = QStringLiteral("Kan ej sätta flashminnets blockstorlek");
    return false;
}

bool TVigilPelkor::IsHex(char ch)
{
    return HexDigitValue(ch) >= 0;
}
