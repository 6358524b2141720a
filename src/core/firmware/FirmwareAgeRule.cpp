/*
 * Decides whether firmware counts as too old, letting the server's answer win when there is one,
 * and recognises the marker of an unfinished staged image.
 */
#include "firmware/FirmwareAgeRule.h"

bool PelkorFirmwareTooOld(int serverAnswer, int versionNumber, char buildKind, int minimum)
{
    if (serverAnswer >= 0)
        return serverAnswer == 0;
    // Example: version 2.5 is 517; an "a" build counts as 516, so a minimum of 517 warns.
    if (buildKind == 'a' || buildKind == 'b')
        --versionNumber;
    return minimum > versionNumber;
}

bool VigilnavFirmwareTooOld(int versionNumber, int minimum)
{
    return minimum > versionNumber;
}

bool IsStagedImageMarker(uint8_t first, uint8_t second)
{
    return (first == 0xAA || first == 0x55) && second == 0xFF;
}
