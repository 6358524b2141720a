// The zip reader on a downloaded archive: open, list, date every member, inflate each into a
// small buffer as the database download does.

#include "database/ZipArchive.h"

#include <cstdint>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ZipArchive zip;
    if (!zip.Open(bytes))
        return 0;
    for (int i = 0; i < zip.Count() && i < 8; ++i) {
        const ZipMemberInfo& member = zip.Member(i);
        try {
            (void)ZipFileDateToDateTime(member.DosDateTime);
        } catch (const std::exception&) {
        }
        (void)zip.IndexOf(member.Name);
        std::vector<uint8_t> out;
        (void)zip.Extract(i, out, 1 << 20);
    }
    return 0;
}
