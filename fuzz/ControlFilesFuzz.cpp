// The vendor's control files (pelkor.txt, logger.txt) as the program reads them after a
// download: Windows-1252 text, cleaned line lists, the database lines matched against a device,
// and the logger settings looked up by key.

#include "database/ControlFiles.h"
#include "database/DatabaseCatalogue.h"
#include "device/VigilnavPelkor.h"
#include "common/Windows1252.h"

#include <QRegularExpression>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QByteArray bytes(reinterpret_cast<const char*>(data + 5), static_cast<qsizetype>(size - 5));
    QStringList lines = FromWindows1252(bytes).split(lineEnd);
    static TVigilPelkor device;
    device.pelkortxt.clear();
    device.LoggerIni.clear();
    if (!TVigilPelkor::CleanStringList(lines))
        return 0;
    device.pelkortxt = lines;
    device.PelkorTxt_Loaded = true;
    device.LoggerIni = lines;
    device.LoggerIni_Loaded = true;
    try {
        for (const DatabaseListStruct& entry : ListPelkorDatabases(device, {data[0], data[1], data[2], data[3], data[4]}))
            (void)DatabaseZipFilename(entry.Filename);
    } catch (const EConvertError&) {
    }
    for (const QString& key : {QStringLiteral("LogInterval"), QStringLiteral("Server"), lines.first().section(QLatin1Char(' '), 0, 0)}) {
        (void)device.GetIniString(key);
        (void)device.GetIniInt(key);
    }
    return 0;
}
