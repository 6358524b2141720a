#include "DataFolder.h"
#include "ArrowIcon.h"
#include "OfflineMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace vendorsim {

namespace {

const QString InstallerName = QStringLiteral("PelkorLoader-6.21-installation.txt");

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("vendorsim: cannot write " + path.toStdString());
}

// The vendor writes its text files in Windows-1252 with CR LF line ends.
QByteArray VendorText(const QString& text)
{
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return crlf.toLatin1();
}

} // namespace

void SeedSampleData(const QString& dataFolder, const QString& webServer)
{
    QDir dir(dataFolder);
    dir.mkpath(QStringLiteral("pelkor"));
    dir.mkpath(QStringLiteral("quibbel"));
    Write(dir.filePath(QStringLiteral("pelkor.txt")),
          VendorText(QStringLiteral("; Styrfil för PelkorLoader\n"
                                    "MIN_MAC_VER 0615\n"
                                    "CURRENT_MAC_VER 0615\n"
                                    "LATEST_MAC64_SOFT %1%2\n"
                                    "MESSAGE info.txt\n"
                                    "MESSAGE nyheter.htm\n")
                         .arg(webServer, InstallerName)));
    Write(dir.filePath(QStringLiteral("logger.txt")),
          VendorText(QStringLiteral("; Lägsta godtagbara firmwareversioner (VerHi x 256 + VerLo)\n"
                                    "PELKOR_FW 526\n"
                                    "PELKOR_GPRS_FW 526\n"
                                    "VIGILNAV_FW 259\n")));
    Write(dir.filePath(QStringLiteral("info.txt")),
          VendorText(QStringLiteral("Välkommen till PelkorLoader!\n\n"
                                    "Databasen för fartkameror uppdateras varje vecka. Glöm inte att "
                                    "uppdatera din enhet före långa resor.\n")));
    Write(dir.filePath(QStringLiteral("nyheter.htm")),
          QStringLiteral("<!DOCTYPE html><html lang=\"sv\"><head><meta charset=\"utf-8\"><title>Nyheter</title></head>"
                         "<body><h1>Nyheter</h1><p>Nya kameror i Västra Götaland och Skåne.</p></body></html>\n")
              .toUtf8());
    Write(dir.filePath(QStringLiteral("pelkor_firmware.htm")),
          QStringLiteral("<!DOCTYPE html><html lang=\"sv\"><head><meta charset=\"utf-8\"><title>Firmware</title></head>"
                         "<body><h1>Firmwareversioner</h1><ul><li>2.14c0: bättre GPS-mottagning</li>"
                         "<li>2.14b3: rättade varningsljud</li></ul></body></html>\n")
              .toUtf8());
    SeedMapPage(dataFolder);
    Write(dir.filePath(InstallerName),
          QStringLiteral("PelkorLoader 6.21: packa upp och kör installationen enligt README.\n").toUtf8());
}

void SetControlValue(const QString& controlFile, const QString& key, const QString& value)
{
    QByteArray text;
    if (QFile file(controlFile); file.open(QIODevice::ReadOnly))
        text = file.readAll();
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QByteArray line = (key + QLatin1Char(' ') + value).toLatin1() + "\r";
    bool replaced = false;
    for (QByteArray& existing : lines) {
        if (!replaced && existing.startsWith(key.toLatin1() + ' ')) {
            existing = line;
            replaced = true;
        }
    }
    if (!replaced)
        lines.append(line);
    Write(controlFile, lines.join('\n') + '\n');
}

void SeedMapPage(const QString& dataFolder)
{
    const QString path = QDir(dataFolder).filePath(QStringLiteral("map.htm"));
    if (!QFileInfo::exists(path))
        Write(path, OfflineMapPage());
}

QString KmlIconFile(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("icons/track.png"));
}

void SeedKmlIcon(const QString& dataFolder)
{
    const QString path = KmlIconFile(dataFolder);
    if (!QFileInfo::exists(path) && QDir().mkpath(QFileInfo(path).path()))
        Write(path, TrackArrowPng());
}

RestData LoadRestData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("vendorsim: cannot read " + path.toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("vendorsim: " + path.toStdString() + " is not a JSON object");
    const QJsonObject o = document.object();
    RestData data;
    data.DatabaseDate = o.value(QLatin1String("DatabaseDate")).toString(data.DatabaseDate);
    data.DefaultPlace = o.value(QLatin1String("DefaultPlace")).toString(data.DefaultPlace);
    const QJsonObject firmware = o.value(QLatin1String("FirmwareByHardware")).toObject();
    for (auto it = firmware.begin(); it != firmware.end(); ++it)
        data.FirmwareByHardware.insert(it.key(), it.value().toVariant().toStringList());
    const QJsonObject minimum = o.value(QLatin1String("MinimumFirmwareByHardware")).toObject();
    for (auto it = minimum.begin(); it != minimum.end(); ++it)
        data.MinimumFirmwareByHardware.insert(it.key(), it.value().toString());
    const QJsonObject places = o.value(QLatin1String("PlaceByCoordinate")).toObject();
    for (auto it = places.begin(); it != places.end(); ++it)
        data.PlaceByCoordinate.insert(it.key(), it.value().toString());
    return data;
}

} // namespace vendorsim
