/*
 * Shared helpers for the XML position readers. Two build an import result that carries only a
 * translated error, either for unreadable XML or for a missing root element. SpeedInText pulls a
 * speed limit out of free text.
 */
#include "cameras/XmlPoints.h"

#include "common/Translated.h"

#include <QRegularExpression>

namespace XmlPoints {

ImportedPoints Unreadable(const QXmlStreamReader& xml)
{
    ImportedPoints read;
    read.error = Translated("PositionImport", QT_TRANSLATE_NOOP("PositionImport", "filen är inte läsbar XML (rad %1): %2"))
                     .arg(xml.lineNumber())
                     .arg(xml.errorString());
    return read;
}

ImportedPoints WrongRoot(const QString& expected)
{
    ImportedPoints read;
    read.error = Translated("PositionImport", QT_TRANSLATE_NOOP("PositionImport", "filen har inget %1-element")).arg(expected);
    return read;
}

std::optional<int> SpeedInText(const QString& text)
{
    // Static, so the patterns are compiled once and reused by every call.
    static const QRegularExpression withUnit(QStringLiteral("(\\d+)\\s*(km/h|kmh|kph|mph)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression labelled(QStringLiteral("(?:hastighet|speed|maxspeed)\\s*[:=]?\\s*(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    // A text that PointValues::Speed accepts as it stands wins before any pattern is tried.
    if (const std::optional<int> bare = PointValues::Speed(trimmed))
        return bare;
    QRegularExpressionMatch match = withUnit.match(trimmed);
    if (match.hasMatch())
        return PointValues::Speed(match.captured(1) + QLatin1Char(' ') + match.captured(2));
    match = labelled.match(trimmed);
    // For example "Hastighet: 50" matches here and passes "50" on; the match ignores case.
    if (match.hasMatch())
        return PointValues::Speed(match.captured(1));
    return std::nullopt;
}

} // namespace XmlPoints
