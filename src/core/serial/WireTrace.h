#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The wire trace for support: every chunk of bytes sent to or received from the device, one line
// each, with the time since the trace began (monotonic), the direction, the bytes in hex and as
// text. Bytes the device layer marks as secret (the PIN inside a settings image, and what is
// computed from it) are written as "**" and never reach the file.
class WireTrace {
public:
    // Opens (replaces) path; IsOpen() says whether that worked.
    explicit WireTrace(const QString& path);
    bool IsOpen() const { return File.isOpen(); }

    void Sent(const uint8_t* bytes, size_t count);
    void Received(const uint8_t* bytes, size_t count);

    // A run of bytes to hide in one direction, counted from when the mask is set.
    struct Hidden {
        size_t Start = 0;
        size_t Count = 0;
    };
    // Masks runs of the stream in one direction, counted from now; replaces what was still masked.
    void MaskSent(std::vector<Hidden> runs);
    void MaskReceived(std::vector<Hidden> runs);

    // What is still to be hidden in one direction.
    struct Mask {
        std::vector<Hidden> Runs;
        size_t Passed = 0; // bytes gone by since the mask was set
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
