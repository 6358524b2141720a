/*
 * Formats a fixed-position NMEA GPRMC sentence whose time of day comes from the line number,
 * closed with the NMEA XOR checksum.
 */
#include "NormalOutput.h"

#include <cstdio>

namespace devicesim {

std::string NormalOutputLine(uint64_t number)
{
    // Number 3725 gives 010205; numbers wrap every 86400.
    const unsigned seconds = static_cast<unsigned>(number % 86400);
    char body[96];
    std::snprintf(body, sizeof body, "GPRMC,%02u%02u%02u.00,A,5742.5322,N,01158.4736,E,0.0,0.0,010125,,,A",
                  seconds / 3600, seconds / 60 % 60, seconds % 60);
    unsigned checksum = 0;
    for (const char* c = body; *c != '\0'; ++c)
        checksum ^= static_cast<unsigned char>(*c);
    char line[112];
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, checksum);
    return line;
}

} // namespace devicesim
