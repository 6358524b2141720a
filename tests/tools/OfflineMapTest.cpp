/*
 * Checks that the offline map page embeds the program's country outlines as JSON, and that seeding
 * a folder writes the page only where none exists.
 */
#include "DataFolder.h"
#include "OfflineMap.h"

#include "database/CountryPolygons.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// The page carries the program's own country outlines, point for point, in lookup order.
TEST(OfflineMap, CarriesTheProgramsCountryOutlines)
{
    const QByteArray page = vendorsim::OfflineMapPage();
    const QByteArray start = "const outlines = ";
    // If the marker is missing, indexOf gives -1 and from becomes 16, one short of the marker's 17
    // characters, which the next assertion catches.
    const qsizetype from = page.indexOf(start) + start.size();
    ASSERT_GE(from, start.size());
    // The JSON runs up to the first semicolon followed by a newline after the marker.
    const qsizetype to = page.indexOf(";\n", from);
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(page.mid(from, to - from), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject outlines = json.object();

    ASSERT_EQ(outlines.size(), qsizetype(CountryPolygons().size()));
    for (const CountryPolygon& country : CountryPolygons()) {
        const QJsonArray points = outlines.value(QLatin1String(country.Code)).toArray();
        ASSERT_EQ(std::size_t(points.size()), country.Lon.size()) << country.Code;
        // Only every 97th point, from index 0, is compared, within 1e-4 degrees; the point count
        // was checked in full above.
        for (std::size_t i = 0; i < country.Lon.size(); i += 97) {
            EXPECT_NEAR(points[qsizetype(i)].toArray()[0].toDouble(), country.Lon[i], 1e-4) << country.Code << i;
            EXPECT_NEAR(points[qsizetype(i)].toArray()[1].toDouble(), country.Lat[i], 1e-4) << country.Code << i;
        }
    }
    // These property names must appear in single quotes somewhere in the page text.
    for (const char* key : {"'lat'", "'lng'", "'h'", "'lat1'", "'lng1'", "'lat2'", "'lng2'"})
        EXPECT_TRUE(page.contains(key)) << key;
}

// A folder filled by other means gets the page; one that has its own keeps it.
TEST(OfflineMap, IsAddedToAFolderWithoutOne)
{
    QTemporaryDir dir;
    vendorsim::SeedMapPage(dir.path());
    QFile written(QDir(dir.path()).filePath(QStringLiteral("map.htm")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), vendorsim::OfflineMapPage());
    written.close();

    // Overwriting the seeded page with other bytes shows that a second seed leaves an existing
    // map.htm alone.
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write("eget");
    written.close();
    vendorsim::SeedMapPage(dir.path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("eget"));
}
