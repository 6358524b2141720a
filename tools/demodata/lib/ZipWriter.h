#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// One member of an archive to build.
struct ZipMemberSpec {
    QString Name;
    QByteArray Data;
    uint32_t DosDateTime = 0x5A8F6C35; // date in the high half, time in the low half
    bool Deflate = true;
};

// Builds a zip archive in memory with libzip, members in the given order. Throws
// std::runtime_error when libzip refuses.
QByteArray BuildZip(const std::vector<ZipMemberSpec>& members);

// Rewrites the uncompressed size that the local and central headers of member index state, so an
// archive can claim a size other than the real one (for testing readers against lying headers).
void PatchZipStatedSize(QByteArray& archive, int index, uint32_t statedSize);

// Rewrites the DOS time stamp of member index in both headers, as stored (date in the high half).
void PatchZipDosDateTime(QByteArray& archive, int index, uint32_t dosDateTime);
