/*
 * Parses the numbers and words that files use for coordinates, speeds and directions, and applies
 * the final check every reader's point passes before it counts as read. Speeds become whole km/h,
 * and directions become the bearing bits of one of eight 45-degree sectors through SectorOf.
 * AcceptPoint then sorts each point into points, or into skipped with a reason for the owner.
 */
#include "cameras/ImportedPoints.h"

#include "cameras/PositionImportText.h"

#include "cameras/PersonalCamEdit.h"
#include "common/Geodesy.h"
#include "common/Translated.h"

#include <QRegularExpression>

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double KilometresPerMile = 1.609344;
constexpr uint8_t MaxRecordSpeed = 255;

// Compass points in the languages owners' files are written in, as degrees.
const std::vector<std::pair<QString, double>>& CompassPoints()
{
    // Built once, on first use. The sixteen English abbreviations are 22.5 degrees apart, while
    // the full words and the Swedish names cover only the eight main points. Swedish spellings
    // with ö are added alongside the forms with o.
    static const std::vector<std::pair<QString, double>> points = [] {
        std::vector<std::pair<QString, double>> list;
        const char* const english[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                       "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
        for (int i = 0; i < 16; ++i)
            list.emplace_back(QString::fromLatin1(english[i]), 22.5 * i);
        const char* const words[] = {"north", "northeast", "east", "southeast", "south", "southwest", "west", "northwest"};
        const char* const swedish[] = {"nord", "nordost", "ost", "sydost", "syd", "sydväst", "väst", "nordväst"};
        const char* const swedishShort[] = {"n", "no", "o", "so", "s", "sv", "v", "nv"};
        for (int i = 0; i < 8; ++i) {
            list.emplace_back(QString::fromLatin1(words[i]), 45.0 * i);
            list.emplace_back(QString::fromUtf8(swedish[i]), 45.0 * i);
            list.emplace_back(QString::fromUtf8(swedishShort[i]), 45.0 * i);
        }
        list.emplace_back(QStringLiteral("nordöst"), 45.0);
        list.emplace_back(QStringLiteral("öst"), 90.0);
        list.emplace_back(QStringLiteral("sydöst"), 135.0);
        list.emplace_back(QStringLiteral("ö"), 90.0);
        list.emplace_back(QStringLiteral("nö"), 45.0);
        list.emplace_back(QStringLiteral("sö"), 135.0);
        return list;
    }();
    return points;
}

} // namespace

namespace PointValues {

std::optional<double> Decimal(QString text)
{
    text = text.trimmed();
    // A comma becomes a point, so "59,33" reads as 59.33, while text holding both, such as
    // "1,234.5", then fails. Infinity and NaN are refused as well.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> Speed(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(?:[.,]\\d+)?)\\s*(km/h|kmh|kph|mph)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Only the text before the first semicolon counts, so "50;30" gives 50. The unit is optional;
    // "30 mph" gives 30 × 1.609344 = 48.28, rounded to 48.
    const QRegularExpressionMatch match = pattern.match(text.section(QLatin1Char(';'), 0, 0).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<double> value = Decimal(match.captured(1));
    // Values beyond 100000 give nothing, which keeps the conversion to int in range.
    if (!value || *value > 100000)
        return std::nullopt;
    const bool miles = match.captured(2).compare(QStringLiteral("mph"), Qt::CaseInsensitive) == 0;
    return static_cast<int>(std::lround(miles ? *value * KilometresPerMile : *value));
}

uint8_t SectorOf(double degrees)
{
    // The double fmod maps any angle, negative ones included, into 0..360, so −90 becomes 270.
    // Adding 22.5 centres the sectors on the compass points: 337.5 gives 360 / 45 = 8, which wraps
    // to index 0 together with north.
    const double turned = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    const int index = static_cast<int>(std::floor((turned + 22.5) / 45.0)) % 8;
    // Index 0 covers north, and each following index covers the next 45 degrees clockwise.
    return DirectionBearingBits[static_cast<std::size_t>(index)];
}

std::optional<uint8_t> Direction(const QString& text)
{
    const QString trimmed = text.section(QLatin1Char(';'), 0, 0).trimmed();
    // Numbers are tried first, so "90" is read as degrees; names are compared only when the text
    // is not numeric.
    if (const std::optional<double> degrees = Decimal(trimmed))
        return SectorOf(*degrees);
    for (const auto& [name, degrees] : CompassPoints())
        if (trimmed.compare(name, Qt::CaseInsensitive) == 0)
            return SectorOf(degrees);
    return std::nullopt;
}

double BearingBetween(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double radians = std::numbers::pi / 180.0;
    const double phi1 = lat1 * radians;
    const double phi2 = lat2 * radians;
    const double dLon = (lon2 - lon1) * radians;
    const double y = std::sin(dLon) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLon);
    // atan2 gives −180..180, and adding 360 before fmod maps that into 0..360, so −90 (west)
    // becomes 270.
    return std::fmod(std::atan2(y, x) / radians + 360.0, 360.0);
}

} // namespace PointValues

void AcceptPoint(ImportedPoints& read, ImportedPoint point)
{
    QString reason;
    // Written in negated form so that NaN coordinates are refused too, since every comparison with
    // NaN is false.
    if (!(std::abs(point.lat) <= 90.0 && std::abs(point.lon) <= 180.0))
        reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "positionen ligger utanför jordklotet"));
    else if (!GoodLatLon(static_cast<float>(point.lat), static_cast<float>(point.lon)))
        reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "positionen ligger vid 0, 0 (en mottagare utan position)"));
    else if (point.speed < 0 || point.speed > MaxRecordSpeed)
        reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "hastigheten %1 km/h ryms inte i en position")).arg(point.speed);
    else if (point.bearing != 0 && DirectionIndexOf(point.bearing) < 0)
        reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "riktningen %1 är inte giltig")).arg(point.bearing);
    if (!reason.isEmpty()) {
        read.skipped.push_back({point.number, point.name, reason});
        return;
    }
    read.points.push_back(std::move(point));
}
