/*
 * SetBaud passes a speed to the port and ignores its result. GoodBaud snaps a measured speed to
 * the first standard speed within ±5%, or returns 0 when none is near.
 */
#include "device/VigilnavPelkor.h"

void TVigilPelkor::SetBaud(int32_t Baud)
{
    Port->Baudrate(static_cast<uint32_t>(Baud));
}

bool TVigilPelkor::NearBaud(uint32_t Test, uint32_t Baud)
{
    const float test = static_cast<float>(Test);
    const float baud = static_cast<float>(Baud);
    // E.g. 9 400 lies within 9 120–10 080 and maps to 9 600.
    return baud * 0.95f <= test && test <= baud * 1.05f;
}

uint32_t TVigilPelkor::GoodBaud(uint32_t baud)
{
    static constexpr uint32_t StandardSpeeds[] = {300, 1200, 2400, 4800, 9600, 14400, 19200,
                                                  28800, 38400, 57600, 74880, 115200, 230400};
    for (const uint32_t speed : StandardSpeeds) {
        if (NearBaud(baud, speed))
            return speed;
    }
    return 0;
}
