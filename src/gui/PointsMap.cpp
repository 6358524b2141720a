/*
 * Draws the known country outlines and a list of coloured dots, with no network access. SetDots
 * stores the points and requests a repaint. Each paintEvent recomputes the frame from the framing
 * dots and derives one scale that fits that frame in the widget. Every outline vertex and dot then
 * goes through the same toScreen mapping.
 */
#include "PointsMap.h"

#include "database/CountryPolygons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The part of the globe shown: the points with a margin, never narrower than about 20 km.
struct MapFrame {
    double minLat, maxLat, minLon, maxLon;
};

MapFrame FrameAround(const std::vector<TPointsMap::Dot>& dots)
{
    const auto first = std::find_if(dots.begin(), dots.end(), [](const TPointsMap::Dot& d) { return d.framing; });
    // When no dot frames the map, including an empty list, a fixed default box is used.
    if (first == dots.end())
        return {54.0, 70.0, 4.0, 32.0};
    MapFrame f{first->lat, first->lat, first->lon, first->lon};
    for (const TPointsMap::Dot& d : dots) {
        if (!d.framing)
            continue;
        f.minLat = std::min(f.minLat, d.lat);
        f.maxLat = std::max(f.maxLat, d.lat);
        f.minLon = std::min(f.minLon, d.lon);
        f.maxLon = std::max(f.maxLon, d.lon);
    }
    // Each margin is a tenth of the span, with a floor of 0.1° latitude and 0.2° longitude. A
    // single point therefore gets a 0.2° by 0.4° frame. Latitudes 59.0–60.0 get the 0.1 floor and
    // become 58.9–60.1.
    const double latMargin = std::max(0.1, (f.maxLat - f.minLat) * 0.1);
    const double lonMargin = std::max(0.2, (f.maxLon - f.minLon) * 0.1);
    return {f.minLat - latMargin, f.maxLat + latMargin, f.minLon - lonMargin, f.maxLon + lonMargin};
}

} // namespace

TPointsMap::TPointsMap(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(360, 360);
    setAutoFillBackground(true);
    QPalette sea = palette();
    sea.setColor(QPalette::Window, QColor(0xd6, 0xe8, 0xf5));
    setPalette(sea);
}

void TPointsMap::SetDots(std::vector<Dot> dots)
{
    Dots = std::move(dots);
    update();
}

void TPointsMap::paintEvent(QPaintEvent*)
{
    MapFrame frame = FrameAround(Dots);
    // Degrees of longitude shrink with the cosine of the latitude; the frame keeps the map's shape.
    const double middle = (frame.minLat + frame.maxLat) / 2 * std::numbers::pi / 180;
    // Clamped at 0.1 so the longitude term stays finite as the cosine nears zero close to the
    // poles.
    const double aspect = std::max(0.1, std::cos(middle));
    // The smaller fit wins, so the whole frame is visible and the other direction gets spare room.
    // Example: a 400×300 widget with a 2° longitude span at aspect 0.5 and a 1° latitude span
    // gives min(400/1, 300/1) = 300.
    const double scale = std::min(width() / ((frame.maxLon - frame.minLon) * aspect), height() / (frame.maxLat - frame.minLat));
    const double centreLon = (frame.minLon + frame.maxLon) / 2;
    const double centreLat = (frame.minLat + frame.maxLat) / 2;
    auto toScreen = [&](double lat, double lon) {
        return QPointF(width() / 2.0 + (lon - centreLon) * aspect * scale, height() / 2.0 - (lat - centreLat) * scale);
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x70), 1));
    painter.setBrush(QColor(0xf2, 0xef, 0xe4));
    for (const CountryPolygon& country : CountryPolygons()) {
        QPainterPath outline;
        for (std::size_t i = 0; i < country.Lat.size(); ++i) {
            const QPointF p = toScreen(country.Lat[i], country.Lon[i]);
            // The first vertex starts the path and each later one adds a line; drawPath fills the
            // path with the land colour.
            i == 0 ? outline.moveTo(p) : outline.lineTo(p);
        }
        painter.drawPath(outline);
    }
    painter.setPen(QPen(Qt::black, 1));
    // Dots are drawn after the countries so they lie on top. Non-framing dots outside the frame
    // land off the widget and are not seen.
    for (const Dot& dot : Dots) {
        painter.setBrush(dot.colour);
        painter.drawEllipse(toScreen(dot.lat, dot.lon), 4.5, 4.5);
    }
}
