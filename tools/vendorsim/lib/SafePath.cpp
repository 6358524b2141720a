/*
 * Checks request paths and upload file names before either reaches the file system.
 */
#include "SafePath.h"

#include <QByteArray>
#include <QList>

namespace vendorsim {

std::optional<QString> DecodedRequestPath(const QByteArray& rawPath)
{
    // A target such as "*" or an absolute URL does not start with "/" and is rejected.
    if (!rawPath.startsWith('/'))
        return std::nullopt;
    const QByteArray lower = rawPath.toLower();
    // Encoded separators and NUL are looked for in the raw bytes, before decoding, so "%2F" can
    // never become a separator. Lower-casing catches "%2f" and "%2F" alike.
    if (lower.contains("%2f") || lower.contains("%5c") || lower.contains("%00") || rawPath.contains('\\'))
        return std::nullopt;
    // "/a/b/" splits into "a", "b" and "".
    const QList<QByteArray> segments = rawPath.mid(1).split('/');
    QString decoded;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QByteArray bytes = QByteArray::fromPercentEncoding(segments[i]);
        const QString segment = QString::fromUtf8(bytes);
        // This is checked after decoding, so "%2e%2e" is caught as "..".
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;
        // Only the last segment may be empty. A trailing slash is kept, and "/" decodes to "/".
        if (segment.isEmpty() && i + 1 < segments.size())
            return std::nullopt;
        // Bytes that are not valid UTF-8 do not survive the round trip back to UTF-8, so the path
        // is rejected.
        if (segment.toUtf8() != bytes)
            return std::nullopt;
        decoded += QLatin1Char('/') + segment;
    }
    return decoded;
}

bool IsPlainFileName(const QString& name)
{
    // The empty name, "." and ".." are refused outright.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Control characters below 0x20 and DEL (0x7F) are refused along with both separators.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace vendorsim
