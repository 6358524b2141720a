/*
 * Builds demo firmware files in a fixed order: seeded program bytes, then the identity block,
 * serial and description, and last the check byte or word over the image. Because the check comes
 * last, it covers every field written before it. A Pelkor identity block can also be read back,
 * and the demo folder's firmware files and REST data are listed with matching names.
 */
#include "DemoFirmware.h"

#include "records/FirmwareList.h"

#include <QRandomGenerator>

namespace {

const char Tag[] = "PFW";

// Program bytes that differ from build to build, so a wrong image is never right by accident.
void FillProgram(QByteArray& image, qsizetype from, qsizetype to, const DemoFirmware& firmware)
{
    // The seed packs VerHi, VerLo, Build and the low serial byte; the general 2.2 build gives
    // 0x02020000, and the same fields always give the same bytes.
    QRandomGenerator random(quint32(firmware.VerHi) << 24 | quint32(firmware.VerLo) << 16 | quint32(firmware.Build) << 8
                            | quint32(firmware.Serial & 0xFF));
    for (qsizetype i = from; i < to; ++i)
        image[i] = char(random.generate());
}

// Writes the low count bytes of value, least significant first; with a count of 4 only the low 32
// bits of the serial are kept.
void PutLe(QByteArray& bytes, qsizetype at, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

} // namespace

QByteArray DemoPelkorFirmwareFile(uint8_t hwVer, const DemoFirmware& firmware)
{
    const uint32_t L = PelkorImageLength(hwVer);
    QByteArray file(qsizetype(L + PelkorFirmwareDescriptionLength), '\0');
    // Filling stops before L - 1, the check byte; the identity and serial then overwrite random
    // bytes.
    FillProgram(file, 0, L - 1, firmware);
    const qsizetype identity = L - DemoPelkorIdentityFromEnd;
    for (int i = 0; i < 3; ++i)
        file[identity + i] = Tag[i];
    file[identity + 3] = char(firmware.VerHi);
    file[identity + 4] = char(firmware.VerLo);
    file[identity + 5] = char(firmware.Capabilities);
    file[identity + 6] = firmware.BuildKind;
    file[identity + 7] = char(firmware.Build);
    PutLe(file, L - PelkorSerialFromEnd, firmware.Serial, 8);
    uint8_t check = 0;
    // XOR of bytes 0 to L - 2, taken once identity and serial are in place.
    for (uint32_t i = 0; i + 1 < L; ++i)
        check ^= uint8_t(file[i]);
    file[L - 1] = char(check);
    // Cut to one byte under the description length so that, in the zero-filled file, a zero always
    // follows the text.
    const QByteArray text = firmware.Description.toLatin1().left(PelkorFirmwareDescriptionLength - 1);
    file.replace(L, text.size(), text);
    return file;
}

QByteArray DemoVigilnavFirmwareFile(uint8_t hardware, const DemoFirmware& firmware)
{
    QByteArray file(qsizetype(VigilnavFirmwareFile), '\0');
    // Filling starts after the three identity bytes, so the header and identity stay zero until
    // set below.
    FillProgram(file, DemoVigilnavIdentityOffset + 3, VigilnavFirmwareImage, firmware);
    file[VigilnavHardwareOffset] = char(hardware);
    PutLe(file, VigilnavSerialOffset, firmware.Serial, 4);
    file[DemoVigilnavIdentityOffset] = char(firmware.VerHi);
    file[DemoVigilnavIdentityOffset + 1] = char(firmware.VerLo);
    file[DemoVigilnavIdentityOffset + 2] = char(firmware.Capabilities);
    // Summed over the finished file and stored little-endian at the image-end offset, where the
    // filled range stops.
    PutLe(file, VigilnavFirmwareImage, VigilnavImageSum(reinterpret_cast<const uint8_t*>(file.constData())), 2);
    return file;
}

std::optional<DemoFirmware> ReadPelkorFirmwareIdentity(const uint8_t* image, uint32_t length)
{
    // An image shorter than the identity's 972-byte distance from the end, or without the tag, has
    // no identity; Serial and Description of a result stay at their defaults.
    if (length < DemoPelkorIdentityFromEnd)
        return std::nullopt;
    const uint8_t* block = image + length - DemoPelkorIdentityFromEnd;
    for (int i = 0; i < 3; ++i)
        if (block[i] != uint8_t(Tag[i]))
            return std::nullopt;
    DemoFirmware firmware;
    firmware.VerHi = block[3];
    firmware.VerLo = block[4];
    firmware.Capabilities = block[5];
    firmware.BuildKind = char(block[6]);
    firmware.Build = block[7];
    return firmware;
}

namespace {

constexpr uint8_t DemoPelkorHwVer = 3;
constexpr uint8_t DemoPelkorSoftware = 0x06; // cameras and drive log
constexpr uint64_t DemoPelkorSerial = 0x0000DE3000C0FFEEull;
constexpr uint8_t DemoVigilnavHardware = 0x05;
constexpr uint8_t VigilnavLoggerBit = 0x40;
constexpr uint32_t DemoVigilnavSerial = 104729;

const QString DemoPelkorHardwareCode = QStringLiteral("000206");
const QString PelkorGeneral = QStringLiteral("Pelkor_000206_2.2c0.bin");
const QString PelkorPersonal = QStringLiteral("Pelkor_000206_2.3b1_0000DE3000C0FFEE.bin");

} // namespace

std::vector<std::pair<QString, QByteArray>> DemoFirmwareFiles()
{
    // Field order is VerHi, VerLo, Capabilities, BuildKind, Build, Serial, Description; the file
    // names spell version, kind and build, as 2.2c0 and 2.3b1.
    DemoFirmware general{2, 2, DemoPelkorSoftware, 'c', 0, 0, QStringLiteral("Pelkor firmware 2.2: bättre GPS-mottagning")};
    DemoFirmware personal{2, 3, DemoPelkorSoftware, 'b', 1, DemoPelkorSerial,
                          QStringLiteral("Pelkor firmware 2.3 beta 1, beställd för din enhet")};
    DemoFirmware vigilnav{3, 2, DemoVigilnavHardware, 'c', 0, 0, {}};
    // The logger build's hardware byte is 0x05 | 0x40 = 0x45, while fw.txt still lists hardware 5
    // for it.
    DemoFirmware vigilnavLogger{3, 3, DemoVigilnavHardware | VigilnavLoggerBit, 'c', 0, DemoVigilnavSerial, {}};
    const QByteArray list = QStringLiteral("; Vigilnav firmware: VerHi,VerLo,HWID,Serienummer,Filnamn\r\n"
                                           "3,2,5,0,Vigilnav_3_2.bin\r\n"
                                           "3,3,5,%1,Vigilnav_3_3_%1.bin\r\n")
                                .arg(DemoVigilnavSerial)
                                .toLatin1();
    return {
        {QStringLiteral("pelkor/") + PelkorGeneral, DemoPelkorFirmwareFile(DemoPelkorHwVer, general)},
        {QStringLiteral("pelkor/") + PelkorPersonal, DemoPelkorFirmwareFile(DemoPelkorHwVer, personal)},
        {QStringLiteral("quibbel/Vigilnav_3_2.bin"), DemoVigilnavFirmwareFile(DemoVigilnavHardware, vigilnav)},
        {QStringLiteral("quibbel/Vigilnav_3_3_%1.bin").arg(DemoVigilnavSerial),
         DemoVigilnavFirmwareFile(DemoVigilnavHardware, vigilnavLogger)},
        {QStringLiteral("quibbel/fw.txt"), list},
    };
}

QByteArray DemoRestJson()
{
    return QStringLiteral("{\"FirmwareByHardware\": {\"%1\": [\"%2\", \"%3\"]}}\n")
        .arg(DemoPelkorHardwareCode, PelkorGeneral, PelkorPersonal)
        .toUtf8();
}
