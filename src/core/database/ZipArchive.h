#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct zip;

// Largest member the program ever unpacks: a whole flash image.
constexpr uint32_t MaxUnpackedMemberSize = 16u * 1024u * 1024u;

// What the headers say about one member.
struct ZipMemberInfo {
    QString Name;
    uint32_t DosDateTime = 0;      // date in the high 16 bits, time in the low 16, as stored
    uint64_t UncompressedSize = 0; // as the header states it
};

// A zip archive read entirely from memory. Members are unpacked into caller-owned memory with a
// hard ceiling that is enforced while inflating, so an archive whose headers understate its
// contents cannot make us allocate more than the caller allowed.
class ZipArchive {
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the archive held in data (kept referenced until the archive is closed). An archive
    // whose layout ZipLayoutRefusal names a reason for is refused before libzip sees it.
    bool Open(const QByteArray& data);
    int Count() const;
    const ZipMemberInfo& Member(int index) const;
    // Index of the member whose name equals name exactly (case-sensitive), or -1.
    int IndexOf(const QString& name) const;

    // Inflates member index into dest (at most capacity bytes). Fails when the member holds more
    // than capacity bytes, when it is damaged, or when its length or checksum disagree with the
    // headers. length receives the number of bytes written.
    bool ExtractInto(int index, uint8_t* dest, uint32_t capacity, uint32_t& length);
    // The same into a vector sized to the member's length.
    bool Extract(int index, std::vector<uint8_t>& out, uint32_t capacity = MaxUnpackedMemberSize);

    QString ErrorString;
    // Set: opening and unpacking give up once it is set (the operation was cancelled).
    const std::atomic<bool>* CancelFlag = nullptr;

private:
    void Close();

    QByteArray FData;
    zip* FZip = nullptr;
    std::vector<ZipMemberInfo> FMembers;
};

// MS-DOS date and time as stored in zip headers (date in the high half). Throws
// std::invalid_argument for a stamp that names no real date or time.
QDateTime ZipFileDateToDateTime(uint32_t ZipFileDate);
