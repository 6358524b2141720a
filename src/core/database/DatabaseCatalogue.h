#pragma once

#include "database/ZipArchive.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// Every catalogue entry's image buffer: the largest flash a database is built for.
constexpr uint32_t DatabaseBufferSize = MaxUnpackedMemberSize;

// The program's own version pair as the control file compares it.
constexpr uint8_t LoaderVersionMajor = 6;
constexpr uint8_t LoaderVersionMinor = 2;

// One database the attached device can take. The image buffer is allocated when the entry is
// downloaded, so listing a long catalogue costs no memory; once Downloaded it holds
// DatabaseBufferSize bytes, of which the first memsize came from the archive.
struct DatabaseListStruct {
    QString Description;
    QString Filename;
    QString ZipFilename;
    QDateTime FileDate;
    uint32_t Filesize = 0;
    bool Downloaded = false;
    std::vector<uint8_t> buffer;
    uint32_t TopAddress = 0;
    uint32_t memsize = 0;
    std::array<bool, 256> RequiredArea{};
};

// The identity bytes a "DB" line must match.
struct DatabaseDeviceMatch {
    uint8_t config_hi = 0;
    uint8_t config_lo = 0;
    uint8_t software_config = 0;
    uint8_t Ver_Hi = 0;
    uint8_t Ver_Lo = 0;
};

// The archive name on the server: Filename with its extension replaced by "zip".
QString DatabaseZipFilename(const QString& Filename);

class TVigilPelkor;

// The entries the "DB" lines of the loaded control file offer this program and device, in file
// order, not downloaded. Throws EConvertError when a "DB" line, or the "NAME_DB" line searched
// for its description, holds a bad hex pair.
std::vector<DatabaseListStruct> ListPelkorDatabases(const TVigilPelkor& controlFile, const DatabaseDeviceMatch& device);
