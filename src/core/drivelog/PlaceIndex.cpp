#include "drivelog/PlaceIndex.h"

#include "common/Geodesy.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// A cell is a thousandth of a degree square: 111 m north to south, less east to west.
constexpr double CellDegrees = 0.001;
constexpr double MetresPerDegree = 111000.0;
// How many cells around the point a lookup may look at before a plain scan is cheaper (near the
// poles and for long distances).
constexpr int64_t MaxReach = 50;
// Margin for the difference between this estimate and the spherical distance in single precision.
constexpr double Margin = 1.25;

int64_t Row(double lat)
{
    return static_cast<int64_t>(std::floor(lat / CellDegrees));
}

int64_t Column(double lon)
{
    return static_cast<int64_t>(std::floor(lon / CellDegrees));
}

// A damaged record may hold any number: only a position on the globe has a grid cell (a latitude
// of 1e33 has no row an integer can number).
bool OnTheGlobe(float lat, float lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0f && std::fabs(lon) <= 180.0f;
}

} // namespace

int64_t PlaceIndex::CellKey(int64_t row, int64_t column)
{
    return row * 1000003 + column;
}

void PlaceIndex::Add(float lat, float lon)
{
    const auto number = static_cast<int32_t>(Points.size());
    Points.push_back({lat, lon});
    if (OnTheGlobe(lat, lon))
        Cells[CellKey(Row(lat), Column(lon))].push_back(number);
    else
        OffTheGlobe.push_back(number);
}

template <class Better>
int32_t PlaceIndex::Search(float lat, float lon, float metres, Better better) const
{
    int32_t found = -1;
    float foundDistance = std::numeric_limits<float>::infinity();
    const auto consider = [&](int32_t number) {
        const Point& p = Points[static_cast<size_t>(number)];
        const float d = CalcDistance(p.lat, p.lon, lat, lon);
        if (d < metres && better(number, d, found, foundDistance)) {
            found = number;
            foundDistance = d;
        }
    };

    const double reachDegrees = metres * Margin / MetresPerDegree;
    const double coslat = std::cos((std::fabs(lat) + reachDegrees) * std::numbers::pi / 180.0);
    const auto rows = static_cast<int64_t>(std::ceil(reachDegrees / CellDegrees));
    const double columnsWanted = coslat > 0.0 ? std::ceil(reachDegrees / coslat / CellDegrees) : HUGE_VAL;
    const bool nearDateLine = std::fabs(lon) + (coslat > 0.0 ? reachDegrees / coslat : 360.0) >= 180.0;
    if (!OnTheGlobe(lat, lon) || columnsWanted > MaxReach || rows > MaxReach || nearDateLine) {
        for (int32_t n = 0; n < Size(); ++n)
            consider(n);
        return found;
    }
    const auto columns = static_cast<int64_t>(columnsWanted);
    const int64_t row = Row(lat);
    const int64_t column = Column(lon);
    for (int64_t r = row - rows; r <= row + rows; ++r)
        for (int64_t c = column - columns; c <= column + columns; ++c)
            if (const auto cell = Cells.find(CellKey(r, c)); cell != Cells.end())
                for (int32_t n : cell->second)
                    consider(n);
    // Whatever distance such a position gives, a scan would have weighed it too.
    for (int32_t n : OffTheGlobe)
        consider(n);
    return found;
}

int32_t PlaceIndex::FirstWithin(float lat, float lon, float metres) const
{
    return Search(lat, lon, metres, [](int32_t n, float, int32_t found, float) { return found < 0 || n < found; });
}

int32_t PlaceIndex::NearestWithin(float lat, float lon, float metres) const
{
    return Search(lat, lon, metres, [](int32_t n, float d, int32_t found, float foundDistance) {
        return found < 0 || d < foundDistance || (d == foundDistance && n < found);
    });
}
