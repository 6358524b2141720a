// Lines of the Vigilnav firmware list as the vendor's server sends them: whatever the bytes, the
// decoder must not crash, and a line it accepts must hold a file name that is the rest after the
// fourth comma.
#include "device/VigilnavPelkor.h"
#include "common/Windows1252.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = FromWindows1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        uint8_t verHi = 0;
        uint8_t verLo = 0;
        uint8_t hwid = 0;
        uint64_t serial = 0;
        QString filename;
        if (!TVigilPelkor::DecodeLine(line, verHi, verLo, hwid, serial, filename))
            continue;
        if (line.trimmed().section(QLatin1Char(','), 4) != filename)
            std::abort();
    }
    return 0;
}
