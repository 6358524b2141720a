#pragma once

#include "PelkorDemoImage.h"
#include "VigilnavDemoRecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One kind of Pelkor unit the control file offers a database to: the identity bytes a "DB" line
// names and the flash the image is laid out for.
struct DemoPelkorUnit {
    uint8_t ConfigHi = 0;
    uint8_t ConfigLo = 0;
    uint8_t SoftwareConfig = 0;
    uint8_t VerHi = 2;
    uint8_t VerLo = 1;
};

struct DemoFolderSpec {
    uint32_t Seed = 2025;
    // The emulator's Pelkor in each memory size and with each capability set, firmware 2.1; the
    // demo Pelkor also with the firmware versions the demo folder's builds install.
    std::vector<DemoPelkorUnit> Units = DefaultDemoUnits();
    PelkorDemoSpec Image;                   // FlashSize and LogBytes follow each memory size
    VigilnavDemoSpec Vigilnav;
    uint32_t DosDateTime = 0x5A8F6C35;      // time stamp of every archive member

    static std::vector<DemoPelkorUnit> DefaultDemoUnits();
};

// Flash size of a Pelkor with these configuration bits, as the program identifies it.
uint32_t DemoFlashSize(uint8_t configLo);

// Writes the vendor's data folder under root: one database archive per memory size under
// "pelkor/", the Vigilnav archive under "quibbel/" (as "Vigilnav.zip" and "Vigilnav.OUT.zip"),
// "pelkor.txt" offering them and "logger.txt", and the demo firmware files with "quibbel/fw.txt". A "pelkor.txt" already there (the stand-in's own
// sample) keeps every line but its "DB" and "NAME_DB" lines, which are replaced; a "logger.txt"
// already there is kept. Returns the paths written, relative to root. Throws std::runtime_error
// when a file cannot be written.
QStringList WriteDemoFolder(const QString& root, const DemoFolderSpec& spec);

// The "NAME_DB" and "DB" lines that offer the units their databases: for each unit first a line
// for a newer format (minimum program version 6.3) that this program must pass by, then the one
// it takes.
QString DemoDatabaseLines(const std::vector<DemoPelkorUnit>& units);
// A whole control file with those lines, the program's version 6.21 as the newest and lowest.
QString DemoPelkorTxt(const std::vector<DemoPelkorUnit>& units);
