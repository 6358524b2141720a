/*
 * Checks an archive held in memory before libzip parses it, and returns a translated reason for
 * refusal or an empty string. It scans backwards over every position an end-of-directory record
 * could start at and counts every signature match, including any inside a comment. It then reads
 * the member count, directory size and directory offset from the single record, or from the Zip64
 * record its locator points to. Finally it checks those values against the bytes that lie before
 * that record.
 */
#include "database/ZipLayout.h"

#include "database/ZipFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>

namespace {

constexpr qsizetype LongestComment = 0xFFFF;
constexpr qsizetype Zip64LocatorBytes = 20;
constexpr qsizetype Zip64EndOfDirectoryBytes = 56;
constexpr uint64_t LocalHeaderSize = 30;
// The scan looks at the cancel flag this often.
constexpr qsizetype CancelCheckBytes = 4096;

// Builds a little-endian value by shifting in the highest byte first; e.g. bytes 01 02 at at, with
// width 2, give 0x0201. Every caller keeps at + width within d.
uint64_t LeAt(const QByteArray& d, qsizetype at, int width)
{
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(d[at + i]);
    return v;
}

QString Refused(const char* text)
{
    return QCoreApplication::translate("ZipLayout", text);
}

} // namespace

QString ZipLayoutRefusal(const QByteArray& d, const std::atomic<bool>* cancel)
{
    const qsizetype size = d.size();
    if (size < EndOfDirectorySize)
        return Refused(QT_TRANSLATE_NOOP("ZipLayout", "Arkivet saknar innehållsförteckning"));
    // Every end record the library could take: any in the comment of the real one counts too.
    qsizetype end = -1;
    int endRecords = 0;
    // A 16-bit comment length bounds how far back the record can start; e.g. a 1 000 000-byte
    // archive is scanned from 999 978 down to 934 443, and a 100-byte one from 78 down to 0.
    const qsizetype lowest = std::max<qsizetype>(0, size - EndOfDirectorySize - LongestComment);
    for (qsizetype p = size - EndOfDirectorySize; p >= lowest; --p) {
        // Only positions that are multiples of 4096 look at the flag, so a cancel takes effect
        // within that many steps.
        if ((p % CancelCheckBytes) == 0 && cancel != nullptr && cancel->load())
            return Refused(QT_TRANSLATE_NOOP("ZipLayout", "Läsningen av arkivet avbröts"));
        if (LeAt(d, p, 4) == EndOfDirectorySig) {
            ++endRecords;
            // Scanning downward leaves end at the lowest match; it is only used when that match is
            // the only one.
            end = p;
        }
    }
    if (endRecords == 0)
        return Refused(QT_TRANSLATE_NOOP("ZipLayout", "Arkivet saknar innehållsförteckning"));
    if (endRecords > 1)
        return Refused(QT_TRANSLATE_NOOP("ZipLayout", "Arkivet har mer än en innehållsförteckning"));
    // The 2-byte comment length at offset 20 must reach exactly to the end of the data; e.g. end
    // 78 in a 100-byte archive needs length 0.
    if (end + EndOfDirectorySize + static_cast<qsizetype>(LeAt(d, end + 20, 2)) != size)
        return Refused(QT_TRANSLATE_NOOP("ZipLayout", "Arkivets kommentar slutar inte där arkivet slutar"));

    uint64_t count = LeAt(d, end + 10, 2);
    uint64_t directorySize = LeAt(d, end + 12, 4);
    uint64_t directoryOffset = LeAt(d, end + 16, 4);
    uint64_t directoryEnd = static_cast<uint64_t>(end);
    // A Zip64 locator sits directly before the end record, and its 8-byte field at +8 holds the
    // offset of the Zip64 record.
    if (end >= Zip64LocatorBytes && LeAt(d, end - Zip64LocatorBytes, 4) == Zip64LocatorSig) {
        const uint64_t record = LeAt(d, end - Zip64LocatorBytes + 8, 8);
        // The 56-byte Zip64 record must fit before the locator, so the reads at record + 48 stay
        // inside the data.
        if (record > static_cast<uint64_t>(end - Zip64LocatorBytes - Zip64EndOfDirectoryBytes)
            || LeAt(d, static_cast<qsizetype>(record), 4) != Zip64EndOfDirectorySig)
            return Refused(QT_TRANSLATE_NOOP("ZipLayout", "Arkivets innehållsförteckning är skadad"));
        count = LeAt(d, static_cast<qsizetype>(record) + 32, 8);
        directorySize = LeAt(d, static_cast<qsizetype>(record) + 40, 8);
        directoryOffset = LeAt(d, static_cast<qsizetype>(record) + 48, 8);
        // With Zip64, the directory must end before the Zip64 record rather than before the end
        // record.
        directoryEnd = record;
    }
    // Capping count at MaxArchiveMembers keeps the products below far from uint64 overflow.
    if (count > static_cast<uint64_t>(MaxArchiveMembers))
        return Refused(QT_TRANSLATE_NOOP("ZipLayout", "Arkivet har fler filer än leverantörens arkiv någonsin har"));
    // Each member takes a local header before the directory and an entry in it.
    if (directoryOffset > directoryEnd || directorySize > directoryEnd - directoryOffset
        || count * DirectoryEntrySize > directorySize || count * LocalHeaderSize > directoryOffset)
        return Refused(QT_TRANSLATE_NOOP("ZipLayout", "Arkivets innehållsförteckning är skadad"));
    // E.g. 3 members need at least 138 directory bytes, and an offset of at least 90 for their
    // local headers.
    return {};
}
