/*
 * Builds the in-memory list of firmware a device can take. DownloadFirmwareList drops any earlier
 * list and picks a path by device kind. For a Pelkor, the server names the files, each is fetched
 * from the web server, its length is checked for the board revision, and its description is read
 * from the tail. For a Vigilnav, a text list is read, lines for its hardware and serial are kept,
 * and each file is fetched and verified. A failed fetch or check on either path releases the whole
 * list, so FirmwareList, FirmwareListUsed and NumFW are left empty together.
 */
#include "device/VigilnavPelkor.h"

#include "common/DeviceSerial.h"
#include "firmware/FirmwareAgeRule.h"
#include "firmware/FirmwareIdentity.h"
#include "net/HttpClient.h"
#include "common/Windows1252.h"
#include "server/ClientClassesUnit1.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace {

// The four numeric fields of a list line come first, each ended by a comma.
constexpr int NumericFields = 4;

// Copies a fetched file into a fresh entry buffer, zeros behind it.
void Fill(FirmwareListStruct& entry, const QByteArray& file, qsizetype length)
{
    // The buffer is reset to FirmwareBufferSize zeros, so bytes past the file read as zero; the
    // copy is bounded by both the requested length and the bytes actually fetched.
    entry.buffer.assign(FirmwareBufferSize, 0);
    std::copy_n(reinterpret_cast<const uint8_t*>(file.constData()), std::min(length, file.size()), entry.buffer.begin());
}

QString VersionText(const FirmwareLine& line)
{
    // Example: VerHi 3 and VerLo 12 give "3.12", in decimal.
    return QStringLiteral("%1.%2").arg(line.VerHi).arg(line.VerLo);
}

} // namespace

void TVigilPelkor::ReleaseFirmwareList()
{
    FirmwareList.clear();
    // Frees the memory as well as emptying the list, so a released list holds no firmware buffers.
    FirmwareList.shrink_to_fit();
    FirmwareListUsed = false;
    NumFW = 0;
}

bool TVigilPelkor::DecodeLine(const QString& S, uint8_t& VerHi, uint8_t& VerLo, uint8_t& HWID, uint64_t& Serial,
                              QString& Filename)
{
    // A list line reads "VerHi,VerLo,HWID,Serial,Filename". Blank lines and lines starting with
    // ";" are skipped.
    QString rest = S.trimmed();
    if (rest.isEmpty() || rest.startsWith(QLatin1Char(';')))
        return false;
    QString fields[NumericFields];
    for (QString& field : fields) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        // A missing comma leaves the field empty, which no conversion takes.
        field = comma < 0 ? QString() : rest.left(comma);
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
    }
    bool ok = false;
    VerHi = uint8_t(fields[0].toInt(&ok));
    if (!ok)
        return false;
    VerLo = uint8_t(fields[1].toInt(&ok));
    if (!ok)
        return false;
    HWID = uint8_t(fields[2].toInt(&ok));
    if (!ok)
        return false;
    Serial = fields[3].toULongLong(&ok);
    if (!ok)
        return false;
    // Whatever follows the fourth comma is the file name, commas included.
    Filename = rest;
    return true;
}

bool TVigilPelkor::DownloadFirmwareList()
{
    // Reset first, so any early return reports an empty list.
    NumFW = 0;
    if (FirmwareListUsed)
        ReleaseFirmwareList();
    if (Rest == nullptr || Http == nullptr)
        return false;
    // A device that is neither kind gets no list and false.
    if (IsPelkor)
        return DownloadPelkorFirmwareList();
    if (IsVigilnav)
        return DownloadVigilnavFirmwareList();
    return false;
}

bool TVigilPelkor::DownloadPelkorFirmwareList()
{
    InstallAuthEvent();
    const QString hw = PelkorHardwareCode(Identity);
    const QString id = DeviceSerial(GetSerial()).Hex();
    QJsonArray names;
    TServerMethods1Client proxy(Rest);
    try {
        names = proxy.ListPelkorFirmware(id, hw);
    } catch (const std::exception&) {
        ShowMemo(QStringLiteral("Kunde inte ladda hem en lista på tillgängliga firmwares"));
        return false;
    }
    // An empty Pelkor list counts as success, unlike an empty Vigilnav list.
    NumFW = int32_t(names.size());
    if (NumFW == 0)
        return true;

    FirmwareList.assign(size_t(NumFW), FirmwareListStruct{});
    FirmwareListUsed = true;
    for (int32_t i = 0; i < NumFW; ++i) {
        FirmwareListStruct& entry = FirmwareList[size_t(i)];
        entry.Filename = names[i].toString();
        // A file counts as personal when its name contains this device's serial in hex.
        entry.personal = entry.Filename.contains(id);
        QByteArray file;
        try {
            file = Http->Get(WebServer + QStringLiteral("pelkor/") + entry.Filename);
        } catch (const std::exception&) {
            ShowMemo(QStringLiteral("Fel vid nedladdning av firmware ") + entry.Filename);
            ReleaseFirmwareList();
            return false;
        }
        // Rejects a file too large for the buffer before Fill copies it, so Fill never writes past
        // FirmwareBufferSize here.
        if (!PelkorFileLengthAcceptable(Pelkor_Type.HW_Ver, file.size())) {
            ReleaseFirmwareList();
            return false;
        }
        Fill(entry, file, file.size());
        // Reads the description from the last PelkorFirmwareDescriptionLength bytes of the file as
        // fetched.
        entry.Description = PelkorFirmwareDescription(entry.buffer.data(), file.size());
    }
    return true;
}

bool TVigilPelkor::DownloadVigilnavFirmwareList()
{
    InstallAuthEvent();
    QStringList lines;
    try {
        // Accepts CRLF, CR or LF line ends. The pattern is static, so it is built once.
        static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
        lines = FromWindows1252(Http->Get(WebServer + QStringLiteral("quibbel/fw.txt"))).split(lineEnd);
    } catch (const std::exception&) {
        return false;
    }
    const uint8_t hw = Vigilnav_Type.HardWare;
    const uint64_t ser = GetSerial();

    std::vector<FirmwareLine> personal;
    std::vector<FirmwareLine> general;
    for (const QString& text : lines) {
        FirmwareLine line;
        if (!DecodeLine(text, line.VerHi, line.VerLo, line.HWID, line.Serial, line.Filename) || line.HWID != hw)
            continue;
        // Serial 0 marks a general build. A personal build is kept only for a device whose serial
        // is nonzero and equal to it. Lines for other serials or other hardware are dropped.
        if (line.Serial == 0)
            general.push_back(line);
        else if (ser != 0 && line.Serial == ser)
            personal.push_back(line);
    }
    NumFW = int32_t(personal.size() + general.size());
    // No usable line means failure here.
    if (NumFW == 0)
        return false;

    // Builds made for this one device are offered first.
    FirmwareList.assign(size_t(NumFW), FirmwareListStruct{});
    FirmwareListUsed = true;
    size_t next = 0;
    for (const FirmwareLine& line : personal)
        FirmwareList[next++] = {line.Filename, QStringLiteral("Beställd uppdatering till Vigilnav, Firmware ") + VersionText(line),
                                true, {}, FirmwareVersionNumber(line.VerHi, line.VerLo)};
    for (const FirmwareLine& line : general)
        FirmwareList[next++] = {line.Filename, QStringLiteral("Vigilnav Firmware ") + VersionText(line), false, {},
                                FirmwareVersionNumber(line.VerHi, line.VerLo)};

    for (FirmwareListStruct& entry : FirmwareList) {
        QByteArray file;
        try {
            file = Http->Get(WebServer + QStringLiteral("quibbel/") + entry.Filename);
        } catch (const std::exception&) {
            ReleaseFirmwareList();
            return false;
        }
        // A file of any other length is not what the list promised, even when the bytes where
        // the check word belongs happen to add up.
        if (file.size() != qsizetype(VigilnavFirmwareFile)) {
            ReleaseFirmwareList();
            return false;
        }
        Fill(entry, file, VigilnavFirmwareFile);
        // Checks the 16-bit sum and the hardware byte, and for a personal build also the serial.
        if (!VigilnavFirmwareGood(entry.buffer.data(), hw, ser, entry.personal)) {
            ReleaseFirmwareList();
            return false;
        }
    }
    return true;
}
