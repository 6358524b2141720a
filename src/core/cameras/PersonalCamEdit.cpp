/*
 * Converts between a record's bearing bits and the editor's direction list, and stores edited
 * descriptions.
 */
#include "cameras/PersonalCamEdit.h"

#include <cstring>

int DirectionIndexOf(uint8_t bearing)
{
    for (std::size_t i = 0; i < DirectionBearingBits.size(); ++i)
        if (DirectionBearingBits[i] == (bearing & 0x0F))
            return static_cast<int>(i);
    return -1;
}

void StoreDescription(FileRecord& record, const QString& text)
{
    char encoded[sizeof record.Description];
    SetRecordText(encoded, text.trimmed());
    // Capped one below the field size so the terminating zero always fits.
    const std::size_t length = std::min(strnlen(encoded, sizeof encoded), sizeof encoded - 1);
    std::memcpy(record.Description, encoded, length);
    record.Description[length] = '\0';
}
