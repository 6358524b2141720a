/*
 * Reads and writes fixed-width text fields of records in the windows-1252 code page.
 */
#include "database/PositionRecords.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* RecordEncoding = "windows-1252";
}

QString RecordText(const char* field, std::size_t width)
{
    // A field is read up to its first NUL, or across its whole width when it has none.
    const auto length = static_cast<qsizetype>(std::find(field, field + width, '\0') - field);
    QStringDecoder decode(RecordEncoding);
    return decode(QByteArrayView(field, length));
}

void SetRecordText(char* field, std::size_t width, const QString& text)
{
    QStringEncoder encode(RecordEncoding, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encode(text);
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), width);
    // The field is zeroed first and longer text cut at width bytes; text of exactly width bytes
    // gets no NUL.
    std::memset(field, 0, width);
    std::memcpy(field, bytes.constData(), length);
}
