#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <mutex>

// The wire trace for support: every chunk of bytes sent to or received from the device, one line
// each, with the time since the trace began (monotonic), the direction, the bytes in hex and as
// text. Bytes the device layer marks as secret (the PIN inside a settings image) are written as
// "**" and never reach the file.
class WireTrace {
public:
    // Opens (replaces) path; IsOpen() says whether that worked.
    explicit WireTrace(const QString& path);
    bool IsOpen() const { return File.isOpen(); }

    void Sent(const uint8_t* bytes, size_t count);
    void Received(const uint8_t* bytes, size_t count);

    // Masks bytes of the stream in one direction, counted from now: after `skip` more bytes the
    // next `count` are hidden.
    void MaskSent(size_t skip, size_t count);
    void MaskReceived(size_t skip, size_t count);

    // What is still to be hidden in one direction.
    struct Mask {
        size_t Skip = 0;
        size_t Count = 0;
    };
    // One trace line; the mask is used up as its bytes pass.
    static QString Line(double seconds, bool sent, const uint8_t* bytes, size_t count, Mask& mask);

private:
    void Write(bool sent, const uint8_t* bytes, size_t count, Mask& mask);

    std::mutex Lock;
    QFile File;
    QElapsedTimer Clock;
    Mask SentMask;
    Mask ReceivedMask;
};
