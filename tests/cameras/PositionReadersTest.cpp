/*
 * Table-driven checks of the position importers: each Case feeds a file's text to ReadPositions
 * with its format fixed, then compares the points, the skip reasons and any whole-file error with
 * what the case expects. A second test checks that names survive CSV quoting and Windows-1252
 * bytes, and that an OpenStreetMap node records its id as its source. A third checks how FormatOf
 * picks a format from a file name and the start of the content.
 */
#include "cameras/PositionReaders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One expected point. The bearing is a bit mask of compass directions as keyed above Cases, so a
// diagonal is two bits together: north-east is 1|2 = 3 and south-west is 4|8 = 12. A 0 means no
// direction was read.
struct Point {
    double lat;
    double lon;
    int speed;
    uint8_t bearing;
};

// A case either names an error, and then points and skipped stay empty and the reader must return
// no points, or lists every accepted point in file order and one reason piece per skipped entry.
struct Case {
    const char* name;
    PositionFormat format;
    const char* file;
    std::vector<Point> points;
    std::vector<const char*> skipped; // a piece of each skip reason, in order
    const char* error = nullptr;      // a piece of the whole file's refusal
};

// Bearing bits: 1 north, 3 north-east, 2 east, 6 south-east, 4 south, 12 south-west, 8 west, 9 north-west.
const Case Cases[] = {
    {"GPX waypoints with speed in type, desc and the extension", PositionFormat::Gpx,
     R"(<?xml version="1.0"?><gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1" xmlns:p="https://pelkorloader.invalid/gpx/1">
        <wpt lat="57.5" lon="11.9"><name>Kungsbacka</name><type>Fartkamera 70</type></wpt>
        <wpt lat="58.1" lon="12.2"><name>E6</name><desc>ATK 50 mph norrut</desc><course>350</course></wpt>
        <wpt lat="59.0" lon="13.0"><extensions><p:speed>90</p:speed><p:direction>135</p:direction></extensions></wpt>
        <wpt lon="13.0"><name>utan lat</name></wpt>
        <trk><trkpt lat="1" lon="2"/></trk></gpx>)",
     {{57.5, 11.9, 70, 0}, {58.1, 12.2, 80, 1}, {59.0, 13.0, 90, 6}}, {"saknar latitud"}},
    {"GPX that is cut off is refused whole", PositionFormat::Gpx, R"(<gpx><wpt lat="57.5" lon="11.9"><name>x</name></wpt><wpt)", {}, {},
     "inte läsbar XML"},
    {"CSV with commas and a decimal point, columns in any order", PositionFormat::Csv,
     "name,longitude,latitude,speed,direction\nKrök,11.5,57.25,60,NE\n\"Bro, norra\",12,58,,\nUte,200,58,50,0\n",
     {{57.25, 11.5, 60, 3}, {58, 12, 0, 0}}, {"utanför jordklotet"}},
    {"CSV with semicolons and decimal commas, Swedish headers", PositionFormat::Csv,
     "Latitud;Longitud;Hastighet;Riktning;Namn\n57,41932;11,5798;50;sydväst;Tölö\n0,5;0,5;50;;nollpunkt\n57;12;fem;;x\n",
     {{57.41932, 11.5798, 50, 12}}, {"0, 0", "hastigheten \"fem\""}},
    {"CSV without a longitude column", PositionFormat::Csv, "lat;speed\n57;50\n", {}, {}, "longitud"},
    {"CSV row short of a field", PositionFormat::Csv, "lat,lon,speed\n57,12,50\n58\n", {{57, 12, 50, 0}}, {"saknar läsbar latitud"}},
    {"CSV from a Windows spreadsheet in Windows-1252", PositionFormat::Csv, "lat;lon;namn\n57;12;V\xe4g 40\n", {{57, 12, 0, 0}}, {}},
    {"KML placemarks: a point, a line, the program's own export", PositionFormat::Kml,
     R"(<kml xmlns="http://www.opengis.net/kml/2.2"><Document><Folder>
        <Placemark><name>A</name><ExtendedData><Data name="speed"><value>40</value></Data><Data name="direction"><value>W</value></Data></ExtendedData>
          <Point><coordinates>11.1,57.1,0</coordinates></Point></Placemark>
        <Placemark><name>Väg</name><LineString><coordinates>11,57 12,58</coordinates></LineString></Placemark>
        <Placemark><name>Egen position nr: 1</name><description>Lat: 57.41932 Lon: 11.57980 hastighet: 110 riktning: nordöst</description>
          <styleUrl>#mtrack1</styleUrl><Point><coordinates>11.57980,57.41932,0</coordinates></Point></Placemark>
     </Folder></Document></kml>)",
     {{57.1, 11.1, 40, 8}, {57.41932, 11.5798, 110, 3}}, {"linje eller yta"}},
    {"GeoJSON points; a line is skipped", PositionFormat::GeoJson,
     R"({"type":"FeatureCollection","features":[
        {"type":"Feature","geometry":{"type":"Point","coordinates":[18.05,59.33]},"properties":{"name":"S","maxspeed":"30","direction":90}},
        {"type":"Feature","geometry":{"type":"LineString","coordinates":[[18,59],[18.1,59.1]]},"properties":{}},
        {"type":"Feature","geometry":{"type":"Point","coordinates":[18.06,95]},"properties":{}}]})",
     {{59.33, 18.05, 30, 2}}, {"ingen punkt", "utanför jordklotet"}},
    {"GeoJSON that is not JSON", PositionFormat::GeoJson, "{\"type\":", {}, {}, "GeoJSON"},
    {"OSM nodes: mph, a list of speeds, compass and degrees, and a node of no interest", PositionFormat::OsmJson,
     R"({"elements":[
        {"type":"node","id":1,"lat":51.5,"lon":-0.1,"tags":{"highway":"speed_camera","maxspeed":"30 mph","direction":"SSW"}},
        {"type":"node","id":2,"lat":59.3,"lon":18.0,"tags":{"highway":"speed_camera","maxspeed":"50;30","direction":"92"}},
        {"type":"node","id":3,"lat":59.4,"lon":18.1,"tags":{"amenity":"cafe"}},
        {"type":"node","id":4,"lat":59.5,"lon":18.2,"tags":{"highway":"speed_camera","maxspeed":"signals"}}]})",
     {{51.5, -0.1, 48, 12}, {59.3, 18.0, 50, 2}, {59.5, 18.2, 0, 0}}, {}},
    {"OSM relation gives the node's direction from 'from' to 'device', and names the node only once", PositionFormat::OsmJson,
     R"({"elements":[
        {"type":"node","id":10,"lat":59.0,"lon":18.0,"tags":{"highway":"speed_camera"}},
        {"type":"node","id":11,"lat":58.99,"lon":18.0},
        {"type":"relation","id":100,"members":[{"type":"node","ref":10,"role":"device"},{"type":"node","ref":11,"role":"from"}],
         "tags":{"type":"enforcement","enforcement":"maxspeed","maxspeed":"70"}}]})",
     {{59.0, 18.0, 70, 1}}, {}},
    {"OSM node's own direction wins over its relation's", PositionFormat::OsmJson,
     R"({"elements":[
        {"type":"node","id":10,"lat":59.0,"lon":18.0,"tags":{"highway":"speed_camera","direction":"S"}},
        {"type":"node","id":11,"lat":58.99,"lon":18.0},
        {"type":"relation","id":100,"members":[{"type":"node","ref":10,"role":"device"},{"type":"node","ref":11,"role":"from"}],
         "tags":{"type":"enforcement","enforcement":"maxspeed"}}]})",
     {{59.0, 18.0, 0, 4}}, {}},
    {"OSM relation whose device node is not in the file; an average-speed section", PositionFormat::OsmJson,
     R"({"elements":[
        {"type":"relation","id":100,"members":[{"type":"node","ref":77,"role":"device"}],"tags":{"type":"enforcement","enforcement":"maxspeed"}},
        {"type":"relation","id":101,"members":[{"type":"node","ref":78,"role":"from"}],"tags":{"type":"enforcement","enforcement":"average_speed"}}]})",
     {}, {"finns inte i filen", "sträckmätning"}},
    {"OSM node in two relations, one per driving direction", PositionFormat::OsmXml,
     R"(<?xml version="1.0"?><osm version="0.6"><bounds minlat="58" minlon="17" maxlat="60" maxlon="19"/>
        <node id="10" lat="59.0" lon="18.0"><tag k="highway" v="speed_camera"/><tag k="maxspeed" v="60"/></node>
        <node id="11" lat="58.99" lon="18.0"/><node id="12" lat="59.01" lon="18.0"/>
        <way id="5"><nd ref="11"/><nd ref="10"/><nd ref="12"/></way>
        <relation id="100"><member type="node" ref="10" role="device"/><member type="node" ref="11" role="from"/><tag k="type" v="enforcement"/></relation>
        <relation id="101"><member type="node" ref="10" role="device"/><member type="node" ref="12" role="from"/><tag k="type" v="enforcement"/></relation>
     </osm>)",
     {{59.0, 18.0, 60, 1}, {59.0, 18.0, 60, 4}}, {}},
};

TEST(PositionReaders, ReadTheOrdinaryCasesAndSayWhyAPointIsSkipped)
{
    for (const Case& c : Cases) {
        // SCOPED_TRACE adds the case name to every failure reported below it in this iteration.
        SCOPED_TRACE(c.name);
        // The format is given rather than detected, so each reader is checked apart from FormatOf.
        const ImportedPoints read = ReadPositions(QByteArray(c.file), c.format);
        // A refused file, such as a truncated GPX, a GeoJSON that is not JSON or a CSV without a
        // longitude column, must give no points at all, not even the complete waypoint before the
        // cut; continue skips the point checks.
        if (c.error != nullptr) {
            EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.error))) << qPrintable(read.error);
            EXPECT_TRUE(read.points.empty());
            continue;
        }
        EXPECT_TRUE(read.error.isEmpty()) << qPrintable(read.error);
        // ASSERT ends the whole test, not just this case, so after a count mismatch the later
        // cases go unchecked; the trace names the case that stopped it.
        ASSERT_EQ(read.points.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            SCOPED_TRACE(i);
            // Points come out as lat/lon whatever the source order: KML and GeoJSON write
            // longitude first, and a CSV header may name its columns in any order. Decimal commas
            // are read too, so "57,41932" gives 57.41932.
            EXPECT_NEAR(read.points[i].lat, c.points[i].lat, 1e-9);
            EXPECT_NEAR(read.points[i].lon, c.points[i].lon, 1e-9);
            // Miles per hour are converted and rounded: "50 mph" gives 80 and "30 mph" gives 48. A
            // list "50;30" gives its first value, 50. "signals" gives 0, but the node is still
            // kept.
            EXPECT_EQ(read.points[i].speed, c.points[i].speed);
            // Degrees fall to the nearest of eight directions: course 350 gives 1, 135 gives 6 and
            // "92" gives 2, while "SSW" gives 12. For a relation, the from node at 58.99 lies
            // south of the device at 59.0, so the drive is north (1). A node's own "S" gives 4
            // over its relation. A node in two relations gives one point per relation, here 1 and
            // 4.
            EXPECT_EQ(read.points[i].bearing, c.points[i].bearing);
        }
        // Skips include a waypoint without lat, a CSV longitude of 200, a GeoJSON latitude of 95,
        // a line in KML or GeoJSON, a relation whose device node is absent and an average-speed
        // section. A GPX trkpt is neither read nor counted as skipped.
        ASSERT_EQ(read.skipped.size(), c.skipped.size());
        for (std::size_t i = 0; i < c.skipped.size(); ++i)
            EXPECT_TRUE(read.skipped[i].reason.contains(QString::fromUtf8(c.skipped[i]))) << qPrintable(read.skipped[i].reason);
    }
}

TEST(PositionReaders, KeepNamesAndTheOpenStreetMapSource)
{
    // The second name is quoted, so its semicolon stays in the field and each doubled quote
    // becomes one. Byte 0xE4 in both rows must decode as ä.
    const ImportedPoints csv = ReadCsv("lat;lon;namn\n57;12;V\xe4g 40\n58;13;\"Sagt \"\"h\xe4r\"\"; ja\"\n");
    ASSERT_EQ(csv.points.size(), 2u);
    EXPECT_EQ(csv.points[0].name, QStringLiteral("Väg 40"));
    EXPECT_EQ(csv.points[1].name, QStringLiteral("Sagt \"här\"; ja"));
    // ReadOsmJson is called directly; the name comes from the node's name tag and the source from
    // its id 42.
    const ImportedPoints osm = ReadOsmJson(R"({"elements":[{"type":"node","id":42,"lat":59,"lon":18,"tags":{"highway":"speed_camera","name":"Essingeleden"}}]})");
    ASSERT_EQ(osm.points.size(), 1u);
    EXPECT_EQ(osm.points[0].name, QStringLiteral("Essingeleden"));
    EXPECT_EQ(osm.points[0].source, QStringLiteral("OpenStreetMap node 42"));
}

TEST(PositionReaders, TellTheFormatByNameAndContent)
{
    // Extension matching ignores case. For .GPX and .Vigilnav the extension alone decides, since
    // the content is empty.
    EXPECT_EQ(FormatOf(QStringLiteral("a.GPX"), {}), PositionFormat::Gpx);
    // A .json file is split by content: an elements array means OSM JSON, while a
    // FeatureCollection type means GeoJSON.
    EXPECT_EQ(FormatOf(QStringLiteral("a.json"), R"({"elements":[]})"), PositionFormat::OsmJson);
    EXPECT_EQ(FormatOf(QStringLiteral("a.json"), R"({"type":"FeatureCollection"})"), PositionFormat::GeoJson);
    EXPECT_EQ(FormatOf(QStringLiteral("a.osm"), "<osm/>"), PositionFormat::OsmXml);
    EXPECT_EQ(FormatOf(QStringLiteral("egna.Vigilnav"), {}), PositionFormat::OwnFile);
    // With no extension, the XML prolog and the kml root decide.
    EXPECT_EQ(FormatOf(QStringLiteral("export"), "<?xml version='1.0'?><kml>"), PositionFormat::Kml);
    // A .txt file holding semicolon-separated numbers gives no format.
    EXPECT_EQ(FormatOf(QStringLiteral("export.txt"), "57;12"), std::nullopt);
}

} // namespace
