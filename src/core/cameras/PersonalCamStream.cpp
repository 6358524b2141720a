#include "cameras/PersonalCams.h"

namespace {
constexpr uint8_t ActiveFlag = 0x01;
}

QByteArray PersonalCamRecords(const std::vector<FileRecord>& list, bool activeOnly)
{
    QByteArray bytes;
    for (const FileRecord& record : list) {
        if (activeOnly && (record.Flags & ActiveFlag) == 0)
            continue;
        bytes.append(reinterpret_cast<const char*>(&record), sizeof(FileRecord));
    }
    return bytes;
}

bool TVigilPelkor::PersonalCamToStream(QByteArray& Stream)
{
    if (PersonalCamList.empty())
        return false;
    Stream = PersonalCamRecords(PersonalCamList, true);
    return !Stream.isEmpty();
}
