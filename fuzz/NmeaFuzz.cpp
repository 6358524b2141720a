// Feeds arbitrary bytes from a receiver to the sentence matcher and the field reader.
#include "device/Nmea.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NmeaMatcher matcher("$GPGGA", true);
    for (size_t i = 0; i < size; ++i) {
        if (matcher.Feed(data[i])) {
            const QByteArray& sentence = matcher.Response();
            for (int field = 0; field < 20; ++field)
                NmeaField(sentence, field);
            NmeaChecksumValid(sentence);
            matcher = NmeaMatcher("$GPGGA", true);
        }
    }
    NmeaField(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), int(size % 32));
    return 0;
}
