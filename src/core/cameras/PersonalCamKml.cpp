/*
 * Exports the personal positions as a KML document for a map viewer. It writes eight direction
 * styles in a normal size and a larger highlight size, plus StyleMaps mtrack0 to mtrack7 that pair
 * them. Each record becomes one Placemark whose styleUrl picks the map for its direction;
 * KmlReader reads these style names back as directions. The document is built in memory and
 * written to an owner-only file in one call.
 */
#include "cameras/PersonalCams.h"

#include "cameras/ImportPlan.h"

#include "database/Bearing.h"
#include "database/DisplayCam.h"
#include "config/InstallationSettings.h"
#include "common/LocaleFormat.h"

#include "config/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace {

constexpr int Directions = 8;

void WriteStyles(QXmlStreamWriter& xml, const QString& prefix, const QString& scale, const QString& icon)
{
    for (int i = 0; i < Directions; ++i) {
        xml.writeStartElement(QStringLiteral("Style"));
        xml.writeAttribute(QStringLiteral("id"), prefix + QString::number(i));
        xml.writeStartElement(QStringLiteral("IconStyle"));
        xml.writeTextElement(QStringLiteral("scale"), scale);
        // Each style rotates the same icon by 45 degrees per index, so style i points at 45 × i
        // degrees.
        xml.writeTextElement(QStringLiteral("heading"), QString::number(45 * i));
        xml.writeStartElement(QStringLiteral("Icon"));
        xml.writeTextElement(QStringLiteral("href"), icon);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    }
}

} // namespace

QString PersonalCamKmlPath(QString& error)
{
    const QString folder = PrivateFiles::TempFolder(error);
    if (folder.isEmpty())
        return {};
    // The file name is fixed within the per-user temp folder, so each export replaces the previous
    // file.
    const QString path = QDir(folder).filePath(QStringLiteral("pelkorloader.kml"));
    // Only this user can enter the folder; a link there is still never written through.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    return path;
}

bool TVigilPelkor::PersonalCamToKML(const QString& Filename)
{
    const QString icon = Installation.KmlIconUrl;
    QByteArray document;
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeDefaultNamespace(QStringLiteral("http://earth.google.com/kml/2.0"));
    xml.writeStartElement(QStringLiteral("kml"));
    xml.writeStartElement(QStringLiteral("Document"));
    // The OpenStreetMap attribution is written once when any position came from OpenStreetMap.
    if (std::any_of(Catalogues.PersonalCamList.begin(), Catalogues.PersonalCamList.end(), FromOpenStreetMap))
        xml.writeTextElement(QStringLiteral("description"), OpenStreetMapAttribution);
    WriteStyles(xml, QStringLiteral("dn_track"), QStringLiteral("1.2"), icon);
    WriteStyles(xml, QStringLiteral("dh_track"), QStringLiteral("1.6"), icon);
    // Each StyleMap pairs style i of both sets, so the highlight state shows the larger icon for
    // the same direction.
    for (int i = 0; i < Directions; ++i) {
        xml.writeStartElement(QStringLiteral("StyleMap"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("mtrack%1").arg(i));
        for (const auto& [key, style] : {std::pair{QStringLiteral("normal"), QStringLiteral("#dn_track")},
                                         std::pair{QStringLiteral("highlight"), QStringLiteral("#dh_track")}}) {
            xml.writeStartElement(QStringLiteral("Pair"));
            xml.writeTextElement(QStringLiteral("key"), key);
            xml.writeTextElement(QStringLiteral("styleUrl"), style + QString::number(i));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Placemarks are numbered from 1 in list order.
    int n = 0;
    for (const FileRecord& record : PersonalCamList) {
        const float lat = Pic32ToFloat(record.Latitude);
        const float lon = Pic32ToFloat(record.Longitude);
        xml.writeStartElement(QStringLiteral("Placemark"));
        xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Egen position nr: %1").arg(++n));
        xml.writeTextElement(QStringLiteral("description"), DisplayCam(record, QLocale::c()));
        xml.writeTextElement(QStringLiteral("styleUrl"), QStringLiteral("#mtrack%1").arg(GetXmlBearing(record.Bearing)));
        xml.writeStartElement(QStringLiteral("Point"));
        // KML wants longitude first, then latitude and an altitude of 0; the C locale keeps a
        // decimal comma out.
        xml.writeTextElement(QStringLiteral("coordinates"), FormatCoordinate(lon, QLocale::c()) + QLatin1Char(',') + FormatCoordinate(lat, QLocale::c()) + QStringLiteral(",0"));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // Returns false, with ErrorString set, when the file cannot be written.
    return PrivateFiles::Write(Filename, document, ErrorString);
}
