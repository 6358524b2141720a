#!/usr/bin/env node
// Generates src/core/database/CountryPolygons.cpp: the thirteen country outlines the country
// lookup tests, in lookup order. The build uses the committed output and never runs this.
//
// Source: Natural Earth admin-0 countries at 1:10m (public domain), as TopoJSON in the npm package
// world-atlas. Run it outside the repository so no node_modules ends up in the tree:
//
//   mkdir -p /tmp/countries && (cd /tmp/countries && npm install world-atlas@2.0.2)
//   NODE_PATH=/tmp/countries/node_modules node tools/countries/generate.js \
//       > src/core/database/CountryPolygons.cpp
//
// Every country becomes one closed outline (first point repeated last) of about its target point
// count. A country of several land masses keeps those of at least minKm2 inside its window (which
// leaves out Svalbard and Jan Mayen); they are joined into one outline by bridges walked there and
// back from the first point, which cancel out in the even-odd test. The outlines are thinned with
// Douglas-Peucker arc by arc: a border two listed countries share is thinned once, at the finer of
// their tolerances, so neighbours meet exactly, with neither gap nor overlap; each country's
// tolerance is searched so its outline comes close to its target. Denmark gets 65 points rather
// than 47: the land border with Germany takes a share at Germany's detail, and with fewer the
// islands lose Copenhagen and Bornholm. "ax" is the hull of the archipelago thinned to 15 points;
// "fo" and "is" are plain quadrilaterals around the islands.
'use strict';
const topology = require('world-atlas/countries-10m.json');

const countries = [
    { code: 'se', id: '752', target: 209, minKm2: 1000 },
    { code: 'ax', id: '248', target: 15, hull: true },
    { code: 'dk', id: '208', target: 65, minKm2: 400 },
    { code: 'fi', id: '246', target: 891, minKm2: 400 },
    { code: 'no', id: '578', target: 240, minKm2: 1500, window: [-10, 55, 35, 72] },
    { code: 'ae', id: '784', target: 111, minKm2: 500 },
    { code: 'de', id: '276', target: 2223, minKm2: 500 },
    { code: 'br', id: '076', target: 858, minKm2: 5000 },
    { code: 'ee', id: '233', target: 214, minKm2: 900 },
    { code: 'lv', id: '428', target: 328, minKm2: 100 },
    { code: 'lt', id: '440', target: 180, minKm2: 100 },
    { code: 'fo', box: [-8.0, 61.2, -5.7, 62.5] },
    { code: 'is', box: [-26.1, 62.8, -12.2, 68.1] },
];

const KM_PER_DEGREE = 111.32;

// Planar coordinates in km around a reference latitude, good enough for thinning and areas.
function planar(points, refLat) {
    const k = Math.cos((refLat * Math.PI) / 180) * KM_PER_DEGREE;
    return points.map(([lon, lat]) => [lon * k, lat * KM_PER_DEGREE]);
}

function meanLat(points) {
    return points.reduce((s, p) => s + p[1], 0) / points.length;
}

function areaKm2(ring) {
    const xy = planar(ring, meanLat(ring));
    let twice = 0;
    for (let i = 0, j = xy.length - 1; i < xy.length; j = i++) twice += xy[j][0] * xy[i][1] - xy[i][0] * xy[j][1];
    return Math.abs(twice) / 2;
}

function distanceToSegment(p, a, b) {
    const dx = b[0] - a[0], dy = b[1] - a[1];
    const len2 = dx * dx + dy * dy;
    const t = len2 === 0 ? 0 : Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2));
    return Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

// Douglas-Peucker on a polyline whose two ends stay; a closed one (same ends) splits at its
// farthest point first.
function thin(points, tolerance) {
    const xy = planar(points, meanLat(points));
    const keep = new Array(points.length).fill(false);
    keep[0] = keep[points.length - 1] = true;
    const visit = (first, last) => {
        let worst = -1, index = -1;
        for (let i = first + 1; i < last; i++) {
            const d = distanceToSegment(xy[i], xy[first], xy[last]);
            if (d > worst) { worst = d; index = i; }
        }
        const closed = xy[first][0] === xy[last][0] && xy[first][1] === xy[last][1];
        if (index >= 0 && (worst > tolerance || closed)) {
            keep[index] = true;
            visit(first, index);
            visit(index, last);
        }
    };
    visit(0, points.length - 1);
    return points.filter((_, i) => keep[i]);
}

function convexHull(points) {
    const p = points.slice().sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    const cross = (o, a, b) => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    const lower = [], upper = [];
    for (const q of p) { while (lower.length >= 2 && cross(lower[lower.length - 2], lower[lower.length - 1], q) <= 0) lower.pop(); lower.push(q); }
    for (const q of p.reverse()) { while (upper.length >= 2 && cross(upper[upper.length - 2], upper[upper.length - 1], q) <= 0) upper.pop(); upper.push(q); }
    return lower.slice(0, -1).concat(upper.slice(0, -1));
}

// The arcs of the topology in degrees.
const arcs = topology.arcs.map((arc) => {
    let x = 0, y = 0;
    const [sx, sy] = topology.transform.scale, [tx, ty] = topology.transform.translate;
    return arc.map(([dx, dy]) => { x += dx; y += dy; return [x * sx + tx, y * sy + ty]; });
});

// A ring as a list of arc references (~i walks arc i backwards) turned into points, the last
// point repeating the first.
function assemble(ringArcs, arcPoints) {
    const ring = [];
    for (const ref of ringArcs) {
        const points = ref < 0 ? arcPoints(~ref).slice().reverse() : arcPoints(ref);
        ring.push(...(ring.length ? points.slice(1) : points));
    }
    return ring;
}

// The outer rings of a country that it keeps, as arc references, largest first.
function landMasses(country) {
    const geometry = topology.objects.countries.geometries.find((g) => g.id === country.id);
    if (!geometry) throw new Error(`no country ${country.id} in the source`);
    const polygons = geometry.type === 'Polygon' ? [geometry.arcs] : geometry.arcs;
    const [west, south, east, north] = country.window || [-180, -90, 180, 90];
    const masses = polygons
        .map((polygon) => ({ arcs: polygon[0], ring: assemble(polygon[0], (i) => arcs[i]) }))
        .filter(({ ring }) => ring.every(([lon, lat]) => lon >= west && lon <= east && lat >= south && lat <= north))
        .map((mass) => ({ ...mass, area: areaKm2(mass.ring) }))
        .sort((a, b) => b.area - a.area);
    return masses.filter((m, i) => i === 0 || m.area >= country.minKm2);
}

// Joins rings (each closed) into one closed outline with bridges from the first point.
function joinRings(rings) {
    const start = rings[0][0];
    const outline = rings[0].slice();
    for (const ring of rings.slice(1)) outline.push(...ring, start);
    return outline;
}

const traced = countries.filter((c) => !c.box && !c.hull);
for (const country of traced) country.masses = landMasses(country);

// Who uses each arc: a border two listed countries share is thinned once, at the finer of their
// tolerances, so the two outlines meet exactly with neither gap nor overlap.
const arcUsers = new Map();
for (const country of traced) {
    for (const mass of country.masses) {
        for (const ref of mass.arcs) {
            const i = ref < 0 ? ~ref : ref;
            if (!arcUsers.has(i)) arcUsers.set(i, []);
            arcUsers.get(i).push(country);
        }
    }
}

function tracedOutline(country) {
    const cache = new Map();
    const arcPoints = (i) => {
        if (!cache.has(i)) cache.set(i, thin(arcs[i], Math.min(...arcUsers.get(i).map((c) => c.tolerance))));
        return cache.get(i);
    };
    return joinRings(country.masses.map((mass) => assemble(mass.arcs, arcPoints)));
}

function hullOutline(country) {
    const geometry = topology.objects.countries.geometries.find((g) => g.id === country.id);
    const polygons = geometry.type === 'Polygon' ? [geometry.arcs] : geometry.arcs;
    const hull = convexHull(polygons.flatMap((polygon) => assemble(polygon[0], (i) => arcs[i])));
    const closed = hull.concat([hull[0]]);
    let low = 0, high = 1000;
    for (let step = 0; step < 60; step++) {
        const middle = (low + high) / 2;
        if (thin(closed, middle).length > country.target) low = middle; else high = middle;
    }
    return thin(closed, high);
}

// Each country's tolerance is searched so its outline comes close to its target; shared borders
// tie the searches together, so a few rounds settle them.
for (const country of traced) country.tolerance = 1;
for (let round = 0; round < 4; round++) {
    for (const country of traced) {
        let low = 0, high = 1000;
        for (let step = 0; step < 50; step++) {
            country.tolerance = (low + high) / 2;
            if (tracedOutline(country).length > country.target) low = country.tolerance; else high = country.tolerance;
        }
        country.tolerance = high;
    }
}

function outlineFor(country) {
    if (country.box) {
        const [w, s, e, n] = country.box;
        return [[w, s], [e, s], [e, n], [w, n], [w, s]];
    }
    return country.hull ? hullOutline(country) : tracedOutline(country);
}

function floats(values) {
    const lines = [];
    for (let i = 0; i < values.length; i += 8) lines.push('    ' + values.slice(i, i + 8).map((v) => `${Math.fround(v).toFixed(4)}f`).join(', ') + ',');
    return lines.join('\n');
}

const outlines = countries.map((c) => ({ code: c.code, points: outlineFor(c) }));
const out = [];
out.push('// Generated by tools/countries/generate.js from Natural Earth (public domain). Do not edit.');
out.push('#include "database/CountryPolygons.h"');
out.push('');
out.push('namespace {');
for (const { code, points } of outlines) {
    out.push(`constexpr float ${code}Lon[] = {\n${floats(points.map((p) => p[0]))}\n};`);
    out.push(`constexpr float ${code}Lat[] = {\n${floats(points.map((p) => p[1]))}\n};`);
}
out.push('} // namespace');
out.push('');
out.push('const std::array<CountryPolygon, 13>& CountryPolygons()');
out.push('{');
out.push('    static const std::array<CountryPolygon, 13> polygons{{');
for (const { code } of outlines) out.push(`        CountryPolygon::Make("${code}", ${code}Lon, ${code}Lat),`);
out.push('    }};');
out.push('    return polygons;');
out.push('}');
process.stdout.write(out.join('\n') + '\n');
for (const { code, points } of outlines) process.stderr.write(`${code}: ${points.length} points\n`);
