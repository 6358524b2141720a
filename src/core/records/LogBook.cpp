/*
 * Turns the code bytes of a drive-log record into the texts the records grid shows, mapping each
 * known code to a fixed string and any other code to a fallback.
 */
#include "records/LogBook.h"

#include <array>

QString LogRecText(uint8_t rec)
{
    // Indexed by record type code, Start = 0 through Manual = 3; codes 4 and up give "okänd".
    static const std::array<QString, 4> texts = {QStringLiteral("Startpunkt"), QStringLiteral("Slutpunkt"),
                                                 QStringLiteral("Passagepunkt"), QStringLiteral("Manuellpunkt")};
    return rec < texts.size() ? texts[rec] : QStringLiteral("okänd");
}

QString LogReasonText(uint8_t reason)
{
    // The device's own wording, misspellings included, so the list matches its manual.
    static const std::array<const char*, 13> texts = {
        "Uppstart, position från eeprom",
        "Upstart, position från GPS",
        nullptr,
        "Längre stillastående",
        "Förflyttning efter stillastående",
        "Backup",
        nullptr,
        "Betalstation",
        "Tryckknapp",
        "Uppstart, ny plats",
        "Förlorat satellitkontakt",
        "Satellitkontakt, ny plats (färja?)",
        "Stellitkontakt, samma plats (Garage?)",
    };
    // Slots 2 and 6 are null, so those codes read as "okänd", just like codes 13 and above.
    if (reason < texts.size() && texts[reason] != nullptr)
        return QString::fromUtf8(texts[reason]);
    return QStringLiteral("okänd");
}

QString LogTravelText(uint8_t travel)
{
    switch (travel) {
    case LogTravel::Auto: return QStringLiteral("Auto");
    case LogTravel::Business: return QStringLiteral("Tjänst");
    case LogTravel::Private: return QStringLiteral("Privat");
    // Unlike the other two, an unknown code, FromPassage (255) included, gives an empty string.
    default: return {};
    }
}
