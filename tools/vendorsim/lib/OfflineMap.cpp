/*
 * Builds the offline map page in one piece: the fixed HTML and script text around a JSON object of
 * country outlines made from CountryPolygons(). The browser does the rest: it reads the position
 * or trip from the query string, fits a Mercator view to it, draws a one-degree grid, fills each
 * outline and marks the points. OfflineMapPage() is the only entry point, and each call rebuilds
 * the JSON.
 */
#include "OfflineMap.h"

#include "database/CountryPolygons.h"

#include <QString>

namespace vendorsim {

namespace {

// {"se":[[lon,lat],...],...}: the outlines in the order the program tests them.
QByteArray OutlinesJson()
{
    // The JSON is built by hand, so the commas between countries and between points have to be
    // placed explicitly.
    QByteArray json = "{";
    // Only the first country goes in without a leading comma, which keeps the object valid:
    // {"se":[...],"no":[...]}.
    bool firstCountry = true;
    // Countries go in the order CountryPolygons() yields them, and the script draws them in that
    // same order.
    for (const CountryPolygon& country : CountryPolygons()) {
        // A country whose Lon list is empty still gets a key, with an empty array as its value.
        json += (firstCountry ? "\"" : ",\"") + QByteArray(country.Code) + "\":[";
        firstCountry = false;
        // Lon and Lat are read by the same index i, so each point is the pair (Lon[i], Lat[i]).
        for (std::size_t i = 0; i < country.Lon.size(); ++i) {
            // Each point becomes [lon,lat] with four decimals, for example [11.9700,57.5000].
            // QByteArray::number always writes a dot as the decimal sign, whatever the locale.
            json += (i == 0 ? "[" : ",[") + QByteArray::number(country.Lon[i], 'f', 4) + ','
                    + QByteArray::number(country.Lat[i], 'f', 4) + ']';
        }
        // Closes this country's array of points.
        json += ']';
    }
    // The closing brace finishes the object that PageHead's "const outlines = " assigns.
    return json + '}';
}

// The head ends mid-statement on "const outlines = ". The JSON is spliced in right after it, and
// PageScript's leading ";" ends that statement.
constexpr const char* PageHead = R"(<!DOCTYPE html>
<html lang="sv"><head><meta charset="utf-8"><title>Karta</title>
<style>
html,body{margin:0;height:100%;overflow:hidden;background:#a8c8e4;font:13px sans-serif}
canvas{display:block;width:100%;height:100%}
#info{position:absolute;left:8px;bottom:8px;background:rgba(255,255,255,.88);padding:4px 8px;border-radius:4px}
</style></head>
<body><canvas id="map"></canvas><div id="info"></div>
<script>
const outlines = )";

// A value that is missing, not numeric or out of range (|lat| over 85, where the Mercator formula
// is cut off, or |lon| over 180) counts as absent. A trip needs both of its ends, or else a single
// position is used. With no points the view is the box lat 54–71, lon 4–32. Otherwise the points
// are padded by 0.5° for a trip or 2.5° for a single position, doubled for longitude. For example,
// lat 57.5, lon 11.97 gives lat 55–60 and lon 6.97–16.97. The smaller of the two scale factors
// fits both spans without distortion.
constexpr const char* PageScript = R"(;
const query = new URLSearchParams(location.search);
function number(key) {
  const text = query.get(key);
  const value = text === null ? NaN : Number(text);
  return Number.isFinite(value) ? value : null;
}
function point(latKey, lonKey) {
  const lat = number(latKey), lon = number(lonKey);
  return lat === null || lon === null || Math.abs(lat) > 85 || Math.abs(lon) > 180 ? null : {lat, lon};
}
const start = point('lat1', 'lng1'), end = point('lat2', 'lng2');
const single = point('lat', 'lng');
const points = start && end ? [start, end] : single ? [single] : [];
const heading = number('h');

const mercator = lat => Math.log(Math.tan(Math.PI / 4 + lat * Math.PI / 360)) * 180 / Math.PI;

function view(width, height) {
  let minLat = 54, maxLat = 71, minLon = 4, maxLon = 32;
  if (points.length) {
    minLat = Math.min(...points.map(p => p.lat)); maxLat = Math.max(...points.map(p => p.lat));
    minLon = Math.min(...points.map(p => p.lon)); maxLon = Math.max(...points.map(p => p.lon));
    const margin = points.length > 1 ? 0.5 : 2.5;
    minLat -= margin; maxLat += margin; minLon -= margin * 2; maxLon += margin * 2;
  }
  const top = mercator(Math.min(maxLat, 85)), bottom = mercator(Math.max(minLat, -85));
  const scale = Math.min(width / (maxLon - minLon), height / (top - bottom));
  const cx = (minLon + maxLon) / 2, cy = (top + bottom) / 2;
  return (lon, lat) => [width / 2 + (lon - cx) * scale, height / 2 - (mercator(lat) - cy) * scale];
}

function marker(ctx, [x, y], colour) {
  ctx.beginPath(); ctx.arc(x, y, 7, 0, 2 * Math.PI);
  ctx.fillStyle = colour; ctx.fill(); ctx.lineWidth = 2; ctx.strokeStyle = '#fff'; ctx.stroke();
}

function arrow(ctx, [x, y], degrees) {
  const a = degrees * Math.PI / 180, dx = Math.sin(a), dy = -Math.cos(a), length = 48;
  const tipX = x + dx * length, tipY = y + dy * length;
  ctx.beginPath(); ctx.moveTo(x, y); ctx.lineTo(tipX, tipY);
  ctx.lineWidth = 4; ctx.strokeStyle = '#c0392b'; ctx.stroke();
  ctx.beginPath(); ctx.moveTo(tipX + dx * 6, tipY + dy * 6);
  ctx.lineTo(tipX - dx * 10 - dy * 9, tipY - dy * 10 + dx * 9);
  ctx.lineTo(tipX - dx * 10 + dy * 9, tipY - dy * 10 - dx * 9);
  ctx.closePath(); ctx.fillStyle = '#c0392b'; ctx.fill();
}

const fixed = v => v.toFixed(5);

// An outline of several land masses joins each to its first point by a bridge walked there and
// back (they cancel out in the even-odd test); drawn, they would be stray lines across the sea.
// Each closed ring is drawn on its own, the bridges not at all.
function rings(outline) {
  const same = (a, b) => a[0] === b[0] && a[1] === b[1];
  const start = outline[0], found = [];
  let ring = [];
  for (const p of outline) {
    if (!ring.length && found.length && same(p, start)) continue;
    ring.push(p);
    if (ring.length > 1 && same(p, ring[0])) { found.push(ring); ring = []; }
  }
  if (ring.length > 1) found.push(ring);
  return found;
}

function draw() {
  const canvas = document.getElementById('map');
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth, height = canvas.clientHeight;
  canvas.width = width * ratio; canvas.height = height * ratio;
  const ctx = canvas.getContext('2d');
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  const project = view(width, height);

  ctx.strokeStyle = 'rgba(255,255,255,.5)'; ctx.lineWidth = 1;
  for (let lon = -180; lon <= 180; lon += 1) {
    const [x] = project(lon, 0);
    if (x >= 0 && x <= width) { ctx.beginPath(); ctx.moveTo(x, 0); ctx.lineTo(x, height); ctx.stroke(); }
  }
  for (let lat = -85; lat <= 85; lat += 1) {
    const [, y] = project(0, lat);
    if (y >= 0 && y <= height) { ctx.beginPath(); ctx.moveTo(0, y); ctx.lineTo(width, y); ctx.stroke(); }
  }

  for (const code of Object.keys(outlines)) {
    ctx.beginPath();
    for (const ring of rings(outlines[code])) {
      ring.forEach(([lon, lat], i) => {
        const [x, y] = project(lon, lat);
        i ? ctx.lineTo(x, y) : ctx.moveTo(x, y);
      });
      ctx.closePath();
    }
    // Even-odd, as the program's own point-in-country test counts crossings.
    ctx.fillStyle = '#f1ede2'; ctx.fill('evenodd');
    ctx.strokeStyle = 'rgba(110,104,90,.7)'; ctx.lineWidth = 0.8; ctx.stroke();
  }

  const info = document.getElementById('info');
  if (start && end) {
    const a = project(start.lon, start.lat), b = project(end.lon, end.lat);
    ctx.beginPath(); ctx.moveTo(...a); ctx.lineTo(...b);
    ctx.setLineDash([8, 6]); ctx.lineWidth = 3; ctx.strokeStyle = '#2c3e50'; ctx.stroke(); ctx.setLineDash([]);
    marker(ctx, a, '#27ae60'); marker(ctx, b, '#c0392b');
    info.textContent = 'Start ' + fixed(start.lat) + ', ' + fixed(start.lon) + ' \u2013 Slut ' + fixed(end.lat) + ', ' + fixed(end.lon);
  } else if (single) {
    const at = project(single.lon, single.lat);
    if (heading !== null) arrow(ctx, at, heading);
    marker(ctx, at, '#c0392b');
    info.textContent = 'Position ' + fixed(single.lat) + ', ' + fixed(single.lon)
      + (heading !== null ? ' \u2013 f\u00e4rdriktning ' + heading + '\u00b0' : '');
  } else {
    info.textContent = 'Ingen position angiven';
  }
}
window.addEventListener('resize', draw);
draw();
</script></body></html>
)";

} // namespace

// The page depends on nothing outside itself: no tiles and no scripts fetched from the network.
QByteArray OfflineMapPage()
{
    // The order is fixed: head, outlines JSON, script. The concatenation only forms valid script
    // in that order.
    return QByteArray(PageHead) + OutlinesJson() + QByteArray(PageScript);
}

} // namespace vendorsim
