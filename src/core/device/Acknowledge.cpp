/*
 * Reads the device's one-byte status answer. ACK means success, and any byte other than ACK or NAK
 * is recorded as unexpected. A NAK can lead to a "*c" query through queryErrorFlags, which clears
 * the port and leaves the flags byte and a second status byte in RX_Buffer.
 */
#include "device/FramingText.h"
#include "device/VigilnavPelkor.h"

namespace {

enum class FlagsQuery { Sent, WriteFailed, NoAnswer };

// After a NAK: empty the receive side and ask the device for its error flags with "*c", written
// straight through the port. On Sent the flags byte and the status byte are the first two bytes
// of the port's receive buffer.
FlagsQuery queryErrorFlags(TSolcom& port)
{
    // Clears the buffers first so that stale bytes cannot be taken as the two answer bytes.
    port.ClearBuffers();
    if (!port.PortOpen || port.TX_Buffer.size() < 2)
        return FlagsQuery::WriteFailed;
    port.TX_Buffer[0] = '*';
    port.TX_Buffer[1] = 'c';
    if (!port.Write(2))
        return FlagsQuery::WriteFailed;
    // A short read counts as no answer, even when one byte arrived.
    return port.Read(2) < 2 ? FlagsQuery::NoAnswer : FlagsQuery::Sent;
}

} // namespace

// With GetFromPort false, ch is a byte the caller already read. With GetErrorStatus false, a NAK
// returns false without touching Error or ErrorString. ClearErrors turns a NAK into success only
// when the flags were read and their status byte was ACK.
bool TVigilPelkor::GetPelkorAckNack(bool GetErrorStatus, bool ClearErrors, bool GetFromPort, uint8_t ch)
{
    if (GetFromPort) {
        if (Port->Read(1) < 1) {
            ErrorString = QStringLiteral("Inget svar från enhet");
            Error = DeviceError::NoAnswer;
            return false;
        }
        ch = Port->RX_Buffer[0];
    }
    if (ch == ACK)
        return true;
    if (ch != NAK) {
        Error = DeviceError::UnexpectedByte;
        ErrorChar = ch;
        ErrorString = UnexpectedByteText(ch);
        return false;
    }
    if (GetErrorStatus) {
        switch (queryErrorFlags(*Port)) {
        case FlagsQuery::WriteFailed:
            ErrorString = QStringLiteral("Kunde ej sända till enhet");
            Error = DeviceError::SendFailed;
            break;
        case FlagsQuery::NoAnswer:
            ErrorString = QStringLiteral("Inget svar från enhet");
            Error = DeviceError::NoAnswer;
            break;
        case FlagsQuery::Sent: {
            PelkorErrorFlags.flags = Port->RX_Buffer[0];
            ErrorString = PelkorErrorFlagsText(PelkorErrorFlags.flags);
            Error = DeviceError::DeviceReported;
            const uint8_t status = Port->RX_Buffer[1];
            // A status byte other than ACK replaces the flags text and code, so ClearErrors no
            // longer applies.
            if (status != ACK) {
                ErrorChar = status;
                ErrorString = UnexpectedByteText(status);
                Error = DeviceError::UnexpectedByte;
            }
            break;
        }
        }
    }
    if (ClearErrors && Error == DeviceError::DeviceReported) {
        Error = DeviceError::None;
        ErrorString.clear();
        return true;
    }
    return false;
}

// Follows the same steps as the method above but sets no ErrorString and keeps no flags. A NAK
// followed by an ACK status counts as cleared.
bool TVigilPelkor::ClearPelkorNack()
{
    if (Port->Read(1) < 1) {
        Error = DeviceError::NoAnswer;
        return false;
    }
    const uint8_t status = Port->RX_Buffer[0];
    if (status == ACK)
        return true;
    if (status != NAK) {
        Error = DeviceError::UnexpectedByte;
        ErrorChar = status;
        return false;
    }
    switch (queryErrorFlags(*Port)) {
    case FlagsQuery::WriteFailed:
        Error = DeviceError::SendFailed;
        return false;
    case FlagsQuery::NoAnswer:
        Error = DeviceError::NoAnswer;
        return false;
    case FlagsQuery::Sent:
        break;
    }
    if (Port->RX_Buffer[1] == ACK)
        return true;
    ErrorChar = Port->RX_Buffer[1];
    Error = DeviceError::UnexpectedByte;
    return false;
}
