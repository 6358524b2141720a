#include "records/PositionRecords.h"

#include "common/Windows1252.h"

#include <algorithm>
#include <cstring>

// The program's own code-page table, not the system's converters, so every build reads and
// writes the record texts the same.
QString RecordText(const char* field, std::size_t width)
{
    const auto length = static_cast<qsizetype>(std::find(field, field + width, '\0') - field);
    return FromWindows1252(QByteArray(field, length));
}

void SetRecordText(char* field, std::size_t width, const QString& text)
{
    const QByteArray bytes = ToWindows1252(text);
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), width);
    std::memset(field, 0, width);
    std::memcpy(field, bytes.constData(), length);
}
