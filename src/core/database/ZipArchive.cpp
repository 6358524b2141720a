/*
 * Wraps libzip to open an in-memory ZIP archive and extract members into caller buffers. Open runs
 * the layout check, opens a libzip archive over its own copy of the data, then walks the central
 * directory itself for each member's raw DOS stamp, keeping the member list only when that
 * directory matches libzip's. ExtractInto streams a member in pieces with cancel and size checks,
 * and Extract sizes a vector for it. Close, run by the destructor and every failed Open, discards
 * the archive before the data it reads.
 */
#include "database/ZipArchive.h"

#include "database/ZipFormat.h"
#include "database/ZipLayout.h"

#include "records/TimeStamp.h"

#include <QCoreApplication>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// Reads a little-endian number; callers have checked that the bytes lie inside d.
uint32_t Le(const QByteArray& d, uint64_t at, int width)
{
    uint32_t v = 0;
    // Bytes are combined from the highest down: 0x34 0x12 at width 2 read as 0x1234.
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(d[static_cast<qsizetype>(at) + i]);
    return v;
}

uint64_t Le64(const QByteArray& d, uint64_t at)
{
    return (static_cast<uint64_t>(Le(d, at + 4, 4)) << 32) | Le(d, at, 4);
}

// Whether length bytes from at lie inside size bytes, without an overflow for any offset an
// archive may state.
bool Inside(uint64_t at, uint64_t length, uint64_t size)
{
    // Written as length <= size - at rather than at + length <= size, which could wrap for a
    // stated 64-bit offset.
    return at <= size && length <= size - at;
}

constexpr uint32_t DirectoryEntrySig = 0x02014b50;
constexpr uint64_t Zip64LocatorSize = 20;
constexpr uint64_t Zip64EndOfDirectorySize = 56;

struct RawEntry {
    QByteArray Name;
    uint32_t DosDateTime = 0;
};

// The central directory an end record at eocd points to, walked entry by entry.
bool WalkDirectory(const QByteArray& d, uint64_t eocd, std::vector<RawEntry>& entries)
{
    const auto size = static_cast<uint64_t>(d.size());
    // The end record holds the entry count at offset 10 and the directory start at 16; a Zip64
    // locator just before it replaces both with the Zip64 end record's 64-bit values at offsets 32
    // and 48.
    uint64_t count = Le(d, eocd + 10, 2);
    uint64_t offset = Le(d, eocd + 16, 4);
    if (eocd >= Zip64LocatorSize && Le(d, eocd - Zip64LocatorSize, 4) == Zip64LocatorSig) {
        const uint64_t z64 = Le64(d, eocd - Zip64LocatorSize + 8);
        if (!Inside(z64, Zip64EndOfDirectorySize, size) || Le(d, z64, 4) != Zip64EndOfDirectorySig)
            return false;
        count = Le64(d, z64 + 32);
        offset = Le64(d, z64 + 48);
    }
    entries.clear();
    uint64_t p = offset;
    for (uint64_t i = 0; i < count; ++i) {
        if (!Inside(p, DirectoryEntrySize, size) || Le(d, p, 4) != DirectoryEntrySig)
            return false;
        // An entry is its fixed part followed by name, extra field and comment, whose lengths sit
        // at offsets 28, 30 and 32.
        const uint64_t length = DirectoryEntrySize + Le(d, p + 28, 2) + Le(d, p + 30, 2) + Le(d, p + 32, 2);
        if (!Inside(p, length, size))
            return false;
        RawEntry e;
        e.Name = d.mid(static_cast<qsizetype>(p + DirectoryEntrySize), static_cast<qsizetype>(Le(d, p + 28, 2)));
        // Date (offset 14) in the high half, time (offset 12) in the low half, the order
        // ZipFileDateToDateTime expects.
        e.DosDateTime = (Le(d, p + 14, 2) << 16) | Le(d, p + 12, 2);
        entries.push_back(std::move(e));
        p += length;
    }
    return true;
}

// libzip converts the DOS stamp to a time_t through the local time zone, which loses impossible
// dates and shifts times inside a daylight-saving gap, so the raw stamps are read from the central
// directory. The layout check has made sure there is one end record; the walk still takes it only
// when its directory agrees with libzip's entries (same count, same names).
bool ReadCentralDirectory(const QByteArray& d, const std::function<bool(const std::vector<RawEntry>&)>& agrees,
                          std::vector<RawEntry>& entries)
{
    const qsizetype size = d.size();
    if (size < EndOfDirectorySize)
        return false;
    // An end record may be followed by a comment of up to 0xFFFF bytes, so candidates are tried
    // from the end back over that window; a signature that turns up inside data fails the walk or
    // the agreement test and the scan goes on.
    const qsizetype lowest = std::max<qsizetype>(0, size - EndOfDirectorySize - 0xFFFF);
    for (qsizetype p = size - EndOfDirectorySize; p >= lowest; --p) {
        if (Le(d, static_cast<uint64_t>(p), 4) == EndOfDirectorySig && WalkDirectory(d, static_cast<uint64_t>(p), entries)
            && agrees(entries))
            return true;
    }
    return false;
}

QString ZipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive()
{
    Close();
}

void ZipArchive::Close()
{
    if (FZip != nullptr)
        zip_discard(FZip);
    FZip = nullptr;
    FMembers.clear();
    FData.clear();
}

bool ZipArchive::Open(const QByteArray& data)
{
    Close();
    ErrorString.clear();
    if (const QString refusal = ZipLayoutRefusal(data, CancelFlag); !refusal.isEmpty()) {
        ErrorString = refusal;
        return false;
    }
    // The buffer source reads FData without a copy, so FData must stay unchanged while FZip is
    // open; on success the archive owns the source, which is why it is freed only when opening
    // fails.
    FData = data;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(FData.constData(), static_cast<zip_uint64_t>(FData.size()), 0, &error);
    if (source != nullptr) {
        // No ZIP_CHECKCONS: it refuses members whose sizes and checksum follow the data (as
        // streaming writers make them). Damage is still caught: every member is read to its end
        // with its length and checksum checked against the central directory.
        FZip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (FZip == nullptr)
            zip_source_free(source);
    }
    if (FZip == nullptr) {
        ErrorString = QStringLiteral("Arkivet kan inte öppnas: %1").arg(ZipErrorText(&error));
        zip_error_fini(&error);
        Close();
        return false;
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    // Names are compared byte for byte in raw encoding and by position, so the directory found
    // must list libzip's entries in the same order.
    const auto sameAsLibzip = [this, count](const std::vector<RawEntry>& entries) {
        if (static_cast<zip_int64_t>(entries.size()) != count)
            return false;
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* rawName = zip_get_name(FZip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            if (rawName == nullptr || entries[static_cast<size_t>(i)].Name != QByteArray(rawName))
                return false;
        }
        return true;
    };
    std::vector<RawEntry> raw;
    if (!ReadCentralDirectory(FData, sameAsLibzip, raw)) {
        ErrorString = QStringLiteral("Arkivets innehållsförteckning är skadad");
        Close();
        return false;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // A member with no known size could not be checked when extracted, so it fails the open.
        if (zip_stat_index(FZip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            ErrorString = QStringLiteral("Arkivets innehållsförteckning är skadad");
            Close();
            return false;
        }
        ZipMemberInfo m;
        m.Name = QString::fromUtf8(zip_get_name(FZip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS));
        m.DosDateTime = raw[static_cast<size_t>(i)].DosDateTime;
        m.UncompressedSize = st.size;
        FMembers.push_back(std::move(m));
    }
    return true;
}

int ZipArchive::Count() const
{
    return static_cast<int>(FMembers.size());
}

const ZipMemberInfo& ZipArchive::Member(int index) const
{
    // at() throws std::out_of_range for an index outside the members.
    return FMembers.at(static_cast<size_t>(index));
}

int ZipArchive::IndexOf(const QString& name) const
{
    // The first member with exactly this name, or -1 when none has it.
    for (size_t i = 0; i < FMembers.size(); ++i)
        if (FMembers[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

bool ZipArchive::ExtractInto(int index, uint8_t* dest, uint32_t capacity, uint32_t& length)
{
    length = 0;
    ErrorString.clear();
    if (FZip == nullptr || index < 0 || index >= Count()) {
        ErrorString = QStringLiteral("Filen saknas i arkivet");
        return false;
    }
    zip_file_t* file = zip_fopen_index(FZip, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        ErrorString = QStringLiteral("Filen i arkivet kan inte läsas: %1").arg(ZipErrorText(zip_get_error(FZip)));
        return false;
    }
    // Read in pieces straight into the destination; one probe byte past the capacity tells an
    // oversized member from one that fills it exactly, without ever holding more.
    constexpr uint32_t Piece = 256 * 1024;
    bool ok = true;
    for (;;) {
        if (CancelFlag != nullptr && CancelFlag->load()) {
            ErrorString = QCoreApplication::translate("ZipArchive", "Uppackningen avbröts");
            ok = false;
            break;
        }
        uint8_t probe = 0;
        const uint32_t room = capacity - length;
        // Each read asks for at most room bytes, so length never passes capacity and room cannot
        // wrap.
        uint8_t* target = room > 0 ? dest + length : &probe;
        const zip_int64_t n = zip_fread(file, target, room > 0 ? std::min(room, Piece) : 1);
        if (n < 0) {
            ErrorString = QStringLiteral("Filen i arkivet är skadad: %1").arg(ZipErrorText(zip_file_get_error(file)));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (room == 0) {
            // With the buffer full any further byte is an error: if the directory said the member
            // fits, the data is longer than stated, otherwise the member is simply too big.
            const uint64_t stated = FMembers[static_cast<size_t>(index)].UncompressedSize;
            ErrorString = stated <= capacity ? QStringLiteral("Filen i arkivet har fel storlek")
                                            : QStringLiteral("Filen i arkivet är större än %1 byte").arg(capacity);
            ok = false;
            break;
        }
        length += static_cast<uint32_t>(n);
    }
    zip_fclose(file);
    // A member that ends short of its stated size fails as well.
    if (ok && length != FMembers[static_cast<size_t>(index)].UncompressedSize) {
        ErrorString = QStringLiteral("Filen i arkivet har fel storlek");
        ok = false;
    }
    return ok;
}

bool ZipArchive::Extract(int index, std::vector<uint8_t>& out, uint32_t capacity)
{
    out.clear();
    if (index < 0 || index >= Count()) {
        ErrorString = QStringLiteral("Filen saknas i arkivet");
        return false;
    }
    // A member stated larger than capacity gets a capacity-sized buffer, and ExtractInto reports
    // it as too large when the probe byte arrives.
    out.resize(std::min<uint64_t>(FMembers[static_cast<size_t>(index)].UncompressedSize, capacity));
    uint32_t length = 0;
    if (!ExtractInto(index, out.data(), static_cast<uint32_t>(out.size()), length)) {
        out.clear();
        return false;
    }
    return true;
}

QDateTime ZipFileDateToDateTime(uint32_t ZipFileDate)
{
    // The stamp packs years since 1980 in 7 bits, then month, day, hour, minute and halved
    // seconds; a seconds field of 29 gives 58.
    const int year = static_cast<int>(ZipFileDate >> 25) + 1980;
    const int month = static_cast<int>((ZipFileDate >> 21) & 0x0F);
    const int day = static_cast<int>((ZipFileDate >> 16) & 0x1F);
    const int hour = static_cast<int>((ZipFileDate >> 11) & 0x1F);
    const int minute = static_cast<int>((ZipFileDate >> 5) & 0x3F);
    const int second = 2 * static_cast<int>(ZipFileDate & 0x1F);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // An impossible date or time, such as month 0, throws rather than giving an invalid QDateTime.
    if (!date.isValid() || !time.isValid())
        throw std::invalid_argument(QStringLiteral("Ogiltigt datum i zip-arkivet: %1")
                                        .arg(ZipFileDate, 8, 16, QLatin1Char('0'))
                                        .toStdString());
    return LocalDateTime(date, time);
}
