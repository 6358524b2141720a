/*
 * Maps the low four bearing bits of a position to a Swedish name, degrees or an export index
 * through one eight-row table. Each function has a fixed fallback for when no row matches.
 */
#include "database/Bearing.h"

#include <array>

namespace {
struct Direction {
    uint8_t Bits;
    const char* Name;
    float Degrees;
    int Index;
};

constexpr std::array<Direction, 8> Directions{{
    {1, "nord", 0, 0},
    {3, "nordöst", 45, 1},
    {2, "öst", 90, 2},
    {6, "sydöst", 135, 3},
    {4, "syd", 180, 4},
    {12, "sydväst", 225, 5},
    {8, "väst", 270, 6},
    {9, "nordväst", 315, 7},
}};

const Direction* Find(uint8_t bits)
{
    // The high four bits are masked off before comparing, so 0x13 finds the same row as 3. A
    // combination absent from the table, such as 0 or 5, gives null.
    for (const Direction& d : Directions)
        if (d.Bits == (bits & 0x0F))
            return &d;
    return nullptr;
}
} // namespace

QString BearingBitsToName(uint8_t Bearing)
{
    const Direction* d = Find(Bearing);
    return QString::fromUtf8(d ? d->Name : "ogiltig");
}

float BearingToDegrees(uint8_t charbear)
{
    const Direction* d = Find(charbear);
    return d ? d->Degrees : -1.0f;
}

int GetXmlBearing(uint8_t b)
{
    const Direction* d = Find(b);
    return d ? d->Index : 0;
}
