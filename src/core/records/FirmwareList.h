#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One firmware file offered to the attached device. The buffer is allocated when the file is
// fetched: FirmwareBufferSize bytes, the file at the start and zeros behind it.
struct FirmwareListStruct {
    QString Filename;
    QString Description;
    bool personal = false;
    std::vector<uint8_t> buffer;
    // The version the list names for the file (VerHi x 256 + VerLo), when it names one (the
    // Vigilnav list does); the device must report it after the installation.
    std::optional<int> Version{};
};

// The largest firmware file of either family; every fetched entry holds this much.
constexpr uint32_t FirmwareBufferSize = 246912;
// A Pelkor file is its program image followed by a 128-byte description.
constexpr uint32_t PelkorFirmwareDescriptionLength = 128;
constexpr uint32_t PelkorSmallImage = 65536;  // first-revision boards (HW_Ver 0)
constexpr uint32_t PelkorLargeImage = 246784; // every later board
// Inside a Pelkor image, counted back from its end: the serial a personal build is made for.
constexpr uint32_t PelkorSerialFromEnd = 962;
// A Vigilnav file: the program image and a 16-bit check word.
constexpr uint32_t VigilnavFirmwareImage = 24272;
constexpr uint32_t VigilnavFirmwareFile = 24274;
constexpr uint32_t VigilnavHardwareOffset = 9;
constexpr uint32_t VigilnavSerialOffset = 12;
// The first bytes of a Vigilnav's flash say whether a staged image waits for the boot code.
constexpr uint8_t VigilnavPersonalReady = 0xAA;
constexpr uint8_t VigilnavGeneralReady = 0x55;
constexpr uint8_t VigilnavReadyTail = 0xFF;

// The program image length of a Pelkor board revision.
uint32_t PelkorImageLength(uint8_t hwVer);
// Whether a served Pelkor file may be taken for this board: the exact size for the two known
// revisions, for the others anything from the image length up to the buffer's size.
bool PelkorFileLengthAcceptable(uint8_t hwVer, qsizetype length);
// The description a Pelkor file ends with: from 128 bytes before its end up to the first zero
// byte, in the vendor's 8-bit code page.
QString PelkorFirmwareDescription(const uint8_t* file, qsizetype length);
// XOR of the image's bytes 0 to length - 2 equals its last byte, and the serial field holds the
// device's serial for a personal build and 0 for a general one.
bool PelkorImageMatches(const uint8_t* image, uint32_t length, uint64_t serial, bool personal);
// The sum of the Vigilnav image bytes, modulo 65536.
uint16_t VigilnavImageSum(const uint8_t* file);
// Check word, hardware code and (for a personal build) serial all match the device.
bool VigilnavFirmwareGood(const uint8_t* file, uint8_t hardware, uint64_t serial, bool personal);
// The flash start saved around an installation: whole pages, always longer than the image.
uint32_t FirmwareBackupLength(uint32_t imageLength, uint16_t pagesize);

// One line of the Vigilnav list file: "VerHi,VerLo,HWID,Serial,Filename".
struct FirmwareLine {
    uint8_t VerHi = 0;
    uint8_t VerLo = 0;
    uint8_t HWID = 0;
    uint64_t Serial = 0;
    QString Filename;
};
