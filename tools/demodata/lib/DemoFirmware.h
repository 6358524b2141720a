#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Firmware files as the vendor serves them, for the demo folder and the tests, and the place in
// their images where the emulated devices' boot code reads what the new firmware makes of the
// device.
//
// Pelkor image (length L): an identity block of 8 bytes at L - 972: "PFW", VerHi, VerLo, the
// software configuration byte (bit 1 cameras, bit 2 drive log, bit 3 pay station), the build kind
// ('a', 'b', 'c') and the build number. The serial field at L - 962 and the check byte at L - 1
// as the program vets them; a 128-byte description follows the image.
//
// Vigilnav image: bytes 0 to 15 are a file header the program replaces with the device's own
// flash header when it stages the image: zero except byte 9 (the hardware code the file is for)
// and bytes 12 to 15 (the serial of a personal build, else 0). The identity block is at 16:
// VerHi, VerLo and the hardware byte the device reports afterwards (bit 6: drive log). The
// check word at 24272 covers the file as served; the boot code, which sees its own header in
// place of the file's, adds back what the file header held (its hardware code, and its serial
// when the ready mark says personal).

constexpr uint32_t DemoPelkorIdentityFromEnd = 972;
constexpr uint32_t DemoVigilnavHeaderBytes = 16;
constexpr uint32_t DemoVigilnavIdentityOffset = DemoVigilnavHeaderBytes;

struct DemoFirmware {
    uint8_t VerHi = 2;
    uint8_t VerLo = 2;
    // Pelkor: the software configuration byte after the update; Vigilnav: the hardware byte.
    uint8_t Capabilities = 0;
    char BuildKind = 'c';
    uint8_t Build = 0;
    // 0 for a general build, else the serial of the one device it is made for.
    uint64_t Serial = 0;
    QString Description;
};

// A whole Pelkor file for a board revision (image length from HW_Ver) with a good check byte.
QByteArray DemoPelkorFirmwareFile(uint8_t hwVer, const DemoFirmware& firmware);
// A whole Vigilnav file for devices with this hardware code, with a good check word.
QByteArray DemoVigilnavFirmwareFile(uint8_t hardware, const DemoFirmware& firmware);

// What a Pelkor image's identity block says; nothing when the block is not there.
std::optional<DemoFirmware> ReadPelkorFirmwareIdentity(const uint8_t* image, uint32_t length);

// The demo folder's firmware: for the demo Pelkor (hardware code "000206", serial
// 0x0000DE3000C0FFEE) a general build 2.2 and a personal build 2.3 beta 1 under "pelkor/"; for the
// demo Vigilnav (hardware 0x05, serial 104729) a general build 3.2 and a personal build 3.3 that
// makes it a logger, listed in "quibbel/fw.txt". Paths relative to the served folder.
std::vector<std::pair<QString, QByteArray>> DemoFirmwareFiles();
// The REST data that names the demo Pelkor's firmware files (the stand-in's rest.json).
QByteArray DemoRestJson();
