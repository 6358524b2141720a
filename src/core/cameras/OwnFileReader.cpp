/*
 * Reads a file of the program's own fixed-size position records into imported points, one per
 * active record with readable coordinates; records are numbered from 1 by their place in the file.
 */
#include "cameras/PositionReaders.h"

#include "cameras/PositionImportText.h"

#include "common/Translated.h"
#include "records/Pic32.h"
#include "records/PositionRecords.h"

#include <cstring>

namespace {


} // namespace

ImportedPoints ReadOwnFile(const QByteArray& bytes)
{
    ImportedPoints read;
    // A file that is empty or ends in a partial record is rejected as a whole.
    if (bytes.isEmpty() || bytes.size() % qsizetype(sizeof(FileRecord)) != 0) {
        read.error = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "filen innehåller inga hela positionsposter"));
        return read;
    }
    const int count = int(bytes.size() / qsizetype(sizeof(FileRecord)));
    for (int i = 0; i < count; ++i) {
        FileRecord record;
        // Copied into a local record, so the alignment of the byte array does not matter.
        std::memcpy(&record, bytes.constData() + i * qsizetype(sizeof record), sizeof record);
        ImportedPoint point;
        point.number = i + 1;
        point.name = RecordText(record.Description);
        if ((record.Flags & FileRecordActive) == 0) {
            read.skipped.push_back({point.number, point.name, PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "positionen är inte giltig (avstängd)"))});
            continue;
        }
        try {
            point.lat = Pic32ToFloat(record.Latitude);
            point.lon = Pic32ToFloat(record.Longitude);
        } catch (const Pic32Error&) {
            read.skipped.push_back({point.number, point.name, PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "positionens koordinater är skadade"))});
            continue;
        }
        // Only the low byte of the speed and the low four bits of the bearing are kept.
        point.speed = record.SpeedLimit & 0xFF;
        point.bearing = record.Bearing & 0x0F;
        AcceptPoint(read, std::move(point));
    }
    return read;
}
