/*
 * Holds a fixed table of named demo places with coordinates and postal addresses. It finds a place
 * by key and formats it as a semicolon-separated reverse-geocoding answer.
 */
#include "DemoDrivePlaces.h"

#include <cstring>
#include <stdexcept>
#include <string>

const std::vector<DemoDrivePlace>& DemoDrivePlaces()
{
    // Built once on first call and kept for the program's life, so returned references stay valid.
    static const std::vector<DemoDrivePlace> places{
        {"hem", 57.70160f, 11.96980f, "Vasagatan 12", "Göteborg", "Västra Götaland", "411 24"},
        {"kontor", 57.65360f, 12.01860f, "Gruvgatan 6", "Mölndal", "Västra Götaland", "431 30"},
        {"kund-boras", 57.72100f, 12.94010f, "Allégatan 20", "Borås", "Västra Götaland", "503 32"},
        {"kund-ulricehamn", 57.79180f, 13.41880f, "Stora Torget 1", "Ulricehamn", "Västra Götaland", "523 30"},
        {"kund-jonkoping", 57.78260f, 14.16180f, "Västra Storgatan 5", "Jönköping", "Jönköpings län", "553 15"},
        {"hotell-jonkoping", 57.78520f, 14.17300f, "Hamngatan 13", "Jönköping", "Jönköpings län", "553 16"},
        {"lager-kungalv", 57.87090f, 11.98050f, "Göteborgsvägen 40", "Kungälv", "Västra Götaland", "442 31"},
        {"affar", 57.68920f, 11.94830f, "Mölndalsvägen 91", "Göteborg", "Västra Götaland", "412 63"},
        {"sommarstuga", 57.51500f, 11.93560f, "Särövägen 2", "Kungsbacka", "Hallands län", "429 43"},
        {"stockholm", 59.33290f, 18.06200f, "Drottninggatan 40", "Stockholm", "Stockholms län", "111 51"},
    };
    return places;
}

const DemoDrivePlace& DemoDrivePlaceNamed(const char* key)
{
    // Linear search by exact key; an unknown key throws std::invalid_argument naming it rather
    // than returning a default place.
    for (const DemoDrivePlace& place : DemoDrivePlaces())
        if (std::strcmp(place.Key, key) == 0)
            return place;
    throw std::invalid_argument(std::string("no demo place ") + key);
}

QString DemoReverseGeoAnswer(const DemoDrivePlace& place)
{
    const QString street = QString::fromUtf8(place.Street);
    // The house number is whatever follows the last blank: "Vasagatan 12" in Göteborg gives
    // "12;Vasagatan;Vasagatan 12, Göteborg;Västra Götaland;Sverige;411 24;SE".
    const qsizetype blank = street.lastIndexOf(QLatin1Char(' '));
    QStringList fields;
    fields << street.mid(blank + 1) << street.left(blank) << street + QStringLiteral(", ") + QString::fromUtf8(place.Town)
           << QString::fromUtf8(place.Region) << QStringLiteral("Sverige") << QString::fromUtf8(place.Postcode)
           << QStringLiteral("SE");
    return fields.join(QLatin1Char(';'));
}
