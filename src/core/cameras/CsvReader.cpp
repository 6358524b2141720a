/*
 * Reads a delimited text file of positions into ImportedPoints. The bytes are decoded as UTF-8, or
 * as Windows-1252 when that fails, and then split into lines. The first non-blank line is the
 * header: its most frequent separator decides how every later line is split, and its recognised
 * names decide which field feeds which value. Each data line then either goes through AcceptPoint
 * or lands in skipped with a reason, and the point's number is its line in the file, counted from
 * 1.
 */
#include "cameras/PositionReaders.h"

#include "cameras/PositionImportText.h"

#include "common/Translated.h"
#include "common/Windows1252.h"

#include <QStringDecoder>

#include <array>

namespace {

// Indexes both HeaderNames and ReadCsv's column positions; Columns is the count of columns, not a
// column itself.
enum Column { Lat, Lon, Speed, Direction, Name, Columns };

// The header names each column goes by, lower case.
const std::array<QStringList, Columns>& HeaderNames()
{
    static const std::array<QStringList, Columns> names{
        QStringList{QStringLiteral("lat"), QStringLiteral("latitude"), QStringLiteral("latitud"), QStringLiteral("y")},
        QStringList{QStringLiteral("lon"), QStringLiteral("lng"), QStringLiteral("long"), QStringLiteral("longitude"),
                    QStringLiteral("longitud"), QStringLiteral("x")},
        QStringList{QStringLiteral("speed"), QStringLiteral("maxspeed"), QStringLiteral("hastighet"), QStringLiteral("speedlimit"),
                    QStringLiteral("speed_limit"), QStringLiteral("limit")},
        QStringList{QStringLiteral("direction"), QStringLiteral("bearing"), QStringLiteral("riktning"), QStringLiteral("färdriktning"),
                    QStringLiteral("heading"), QStringLiteral("course")},
        QStringList{QStringLiteral("name"), QStringLiteral("namn"), QStringLiteral("description"), QStringLiteral("beskrivning"),
                    QStringLiteral("desc"), QStringLiteral("title")},
    };
    return names;
}

QString Text(const QByteArray& bytes)
{
    // A single decode of the whole buffer lets hasError tell whether the entire file was valid
    // UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Spreadsheets on Windows save in their 8-bit code page.
    if (utf8.hasError())
        text = FromWindows1252(bytes);
    // A byte-order mark decodes as U+FEFF at the start; left in place, it would make the first
    // header name unrecognisable.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The header's separator: whichever of tab, semicolon and comma it holds most of.
QChar SeparatorOf(const QString& header)
{
    // Comma is chosen when the header holds none of the three. On a tie the earlier candidate
    // stays, because only a strictly larger count replaces it: "lat;lon,x" has one semicolon and
    // one comma, so it gives semicolon.
    QChar best = QLatin1Char(',');
    qsizetype most = 0;
    for (const QChar candidate : {QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')}) {
        const qsizetype count = header.count(candidate);
        if (count > most) {
            most = count;
            best = candidate;
        }
    }
    return best;
}

// One line's fields; a field in double quotes may hold the separator and "" for a quote.
QStringList Fields(const QString& line, QChar separator)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    // A quote opens quoting anywhere in a field, not only at its start, and text around the quoted
    // parts is kept: a"b;c"d with ';' gives the single field ab;cd. An unclosed quote keeps the
    // rest of the line in the field.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is added after the loop, so an empty line yields one empty field and a
    // trailing separator yields a trailing empty field.
    fields << field;
    return fields;
}

} // namespace

ImportedPoints ReadCsv(const QByteArray& bytes)
{
    ImportedPoints read;
    // Splitting on '\n' alone leaves a '\r' at the end of CRLF lines; the trimmed() calls on the
    // header and on each data line remove it.
    const QStringList lines = Text(bytes).split(QLatin1Char('\n'));
    qsizetype headerLine = 0;
    while (headerLine < lines.size() && lines[headerLine].trimmed().isEmpty())
        ++headerLine;
    // Reached for an empty file or one holding only blank lines.
    if (headerLine == lines.size()) {
        read.error = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "filen är tom"));
        return read;
    }
    const QChar separator = SeparatorOf(lines[headerLine]);
    const QStringList header = Fields(lines[headerLine].trimmed(), separator);
    std::array<qsizetype, Columns> at;
    at.fill(-1);
    // The first header field matching a column claims it, and later duplicates are ignored.
    // Matching is on the lower-cased name, so "Latitude" and "LAT" both map to Lat.
    for (qsizetype i = 0; i < header.size(); ++i)
        for (int column = 0; column < Columns; ++column)
            if (at[column] < 0 && HeaderNames()[column].contains(header[i].trimmed().toLower()))
                at[column] = i;
    // Only latitude and longitude are required. When both are missing, the error names latitude.
    if (at[Lat] < 0 || at[Lon] < 0) {
        read.error = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "rubrikraden saknar en kolumn för %1"))
                         .arg(at[Lat] < 0 ? PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "latitud"))
                                          : PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "longitud")));
        return read;
    }
    for (qsizetype n = headerLine + 1; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = Fields(line, separator);
        // A column absent from the header, or beyond the fields of a short line, reads as an empty
        // string.
        auto field = [&](Column column) { return at[column] >= 0 && at[column] < fields.size() ? fields[at[column]].trimmed() : QString(); };
        ImportedPoint point;
        // n counts from 0, so n + 1 is the line number from 1, with the header and blank lines
        // included.
        point.number = int(n + 1);
        point.name = field(Name);
        const std::optional<double> lat = PointValues::Decimal(field(Lat));
        const std::optional<double> lon = PointValues::Decimal(field(Lon));
        // An empty speed or direction field means none was given and becomes 0. A non-empty field
        // that does not parse skips the line instead of being zeroed.
        std::optional<int> speed = field(Speed).isEmpty() ? std::optional<int>(0) : PointValues::Speed(field(Speed));
        std::optional<uint8_t> direction = field(Direction).isEmpty() ? std::optional<uint8_t>(0) : PointValues::Direction(field(Direction));
        QString reason;
        if (!lat || !lon)
            reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "raden saknar läsbar latitud eller longitud"));
        else if (!speed)
            reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "hastigheten \"%1\" går inte att läsa")).arg(field(Speed));
        else if (!direction)
            reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "riktningen \"%1\" går inte att läsa")).arg(field(Direction));
        if (!reason.isEmpty()) {
            read.skipped.push_back({point.number, point.name, reason});
            continue;
        }
        point.lat = *lat;
        point.lon = *lon;
        point.speed = *speed;
        point.bearing = *direction;
        // AcceptPoint still applies the range checks, so a line with latitude 95 or speed 300
        // still ends up in skipped.
        AcceptPoint(read, std::move(point));
    }
    return read;
}
