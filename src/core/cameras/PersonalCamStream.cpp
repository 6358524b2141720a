/*
 * Serialises the active personal positions as raw FileRecord bytes for saving or uploading.
 */
#include "cameras/PersonalCams.h"

namespace {
}

QByteArray PersonalCamRecords(const std::vector<FileRecord>& list, bool activeOnly)
{
    QByteArray bytes;
    for (const FileRecord& record : list) {
        if (activeOnly && (record.Flags & FileRecordActive) == 0)
            continue;
        // Each record is appended byte for byte, sizeof(FileRecord) bytes with no separator, so n
        // active records give n times that size.
        bytes.append(reinterpret_cast<const char*>(&record), sizeof(FileRecord));
    }
    return bytes;
}

bool TVigilPelkor::PersonalCamToStream(QByteArray& Stream)
{
    if (PersonalCamList.empty())
        return false;
    Stream = PersonalCamRecords(PersonalCamList, true);
    // False also when every entry is inactive; Stream has then been overwritten with an empty
    // array.
    return !Stream.isEmpty();
}
