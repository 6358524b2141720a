#pragma once

#include "records/DatabaseList.h"
#include "database/ZipArchive.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

static_assert(DatabaseBufferSize == MaxUnpackedMemberSize);

// The program's own version pair as the control file compares it.
constexpr uint8_t LoaderVersionMajor = 6;
constexpr uint8_t LoaderVersionMinor = 2;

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
