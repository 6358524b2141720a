/*
 * Answers the REST server-class calls from a fixed table of methods, using data the caller passes
 * in. AnswerRest strips the optional quotes from the method name and looks the name up in the
 * table. It then checks the verb, quoting and argument count in that order before it runs the
 * method's handler. Every answer is compact JSON: {"result":[value]} on success and {"error":text}
 * otherwise. The answer also carries the method name for the call log.
 */
#include "RestService.h"

#include "common/Geodesy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <utility>

namespace vendorsim {

namespace {

using Handler = std::function<RestAnswer(const QStringList& args, const QByteArray& body, const RestData& data)>;

// One row of the method table. Arguments is the count of path arguments a GET call must carry; a
// POST call must carry none.
struct MethodEntry {
    const char* Name;
    const char* Verb;
    int Arguments;
    Handler Answer;
};

// The value is always wrapped in a one-element array. For example, true gives {"result":[true]}.
RestAnswer Result(const QJsonValue& value)
{
    return {200, QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonArray{value}}}).toJson(QJsonDocument::Compact), {}, {}};
}

// Builds the body {"error":text} with the given status. Method and Allow are left empty for the
// caller to set.
RestAnswer Error(int status, const QString& text)
{
    return {status, QJsonDocument(QJsonObject{{QStringLiteral("error"), text}}).toJson(QJsonDocument::Compact), {}, {}};
}

// The pattern is anchored, so the whole text must match. "00ab12" fails [0-9A-F]{6} because of its
// lower-case letters, and "ABC" fails because it is too short.
bool Matches(const char* pattern, const QString& text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern))).match(text).hasMatch();
}

// "57,50000;11,97000" and "57.50000;11.97000" name the same place.
std::optional<std::pair<double, double>> Coordinates(const QString& value)
{
    // Exactly one ";" is required. "57.5;11.97;0" splits into three parts and is rejected.
    const QStringList parts = value.split(QLatin1Char(';'));
    if (parts.size() != 2)
        return std::nullopt;
    double numbers[2] = {};
    for (int i = 0; i < 2; ++i) {
        QString part = parts[i];
        // A decimal comma is turned into a dot before parsing, so "57,5" reads as 57.5.
        part.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        // Both parts must parse, or the whole value is rejected.
        numbers[i] = part.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    return std::make_pair(numbers[0], numbers[1]);
}

QString PlaceAnswer(double lat, double lon, const RestData& data)
{
    // The exact lookup key uses five decimals, so 57.5 and 11.97 give "57.50000;11.97000". A value
    // that is written differently but names the same point still matches.
    const QString key = QString::number(lat, 'f', 5) + QLatin1Char(';') + QString::number(lon, 'f', 5);
    if (const auto exact = data.PlaceByCoordinate.constFind(key); exact != data.PlaceByCoordinate.cend())
        return *exact;
    const NamedPlace* nearest = nullptr;
    // The search starts at the limit and uses a strict comparison, so only a place closer than
    // NamedPlaceMetres can be chosen.
    float nearestMetres = RestData::NamedPlaceMetres;
    for (const NamedPlace& place : data.NearbyPlaces) {
        // Distances are computed in float, and with a tie the earlier place in NearbyPlaces wins.
        const float metres = CalcDistance(place.Lat, place.Lon, float(lat), float(lon));
        if (metres < nearestMetres) {
            nearest = &place;
            nearestMetres = metres;
        }
    }
    // If no place is within reach, the answer falls back to DefaultPlace.
    return nearest != nullptr ? nearest->Answer : data.DefaultPlace;
}

const QList<MethodEntry>& Methods()
{
    // The table is built once, on first use, and shared by every later call.
    static const QList<MethodEntry> methods = {
        {"DatabaseDate", "GET", 0, [](const QStringList&, const QByteArray&, const RestData& data) {
             return Result(data.DatabaseDate);
         }},
        {"ListPelkorFirmware", "GET", 2, [](const QStringList& args, const QByteArray&, const RestData& data) {
             // args[0] is the id (16 hex digits) and args[1] the hardware code (6 hex digits),
             // both upper case.
             if (!Matches("[0-9A-F]{16}", args[0]) || !Matches("[0-9A-F]{6}", args[1]))
                 return Error(400, QStringLiteral("id must be 16 and hw 6 upper-case hexadecimal digits"));
             // A hardware code with no entry yields an empty array inside the result.
             return Result(QJsonArray::fromStringList(data.FirmwareByHardware.value(args[1])));
         }},
        {"OkPelkorFirmware", "GET", 2, [](const QStringList& args, const QByteArray&, const RestData& data) {
             if (!Matches("[0-9A-F]{6}", args[0]) || args[1].isEmpty())
                 return Error(400, QStringLiteral("hw must be 6 upper-case hexadecimal digits and version given"));
             const auto minimum = data.MinimumFirmwareByHardware.constFind(args[0]);
             // Hardware with no minimum accepts any version. Otherwise the version is compared to
             // the minimum as text, so "2.1" against "2.0" gives true.
             return Result(minimum == data.MinimumFirmwareByHardware.cend() || args[1] >= *minimum);
         }},
        {"ReverseGeo", "GET", 1, [](const QStringList& args, const QByteArray&, const RestData& data) {
             const auto place = Coordinates(args[0]);
             if (!place)
                 return Error(400, QStringLiteral("value must be latitude;longitude"));
             return Result(PlaceAnswer(place->first, place->second, data));
         }},
        {"Log", "POST", 1, [](const QStringList&, const QByteArray& body, const RestData&) {
             // The body must parse as a JSON object with exactly one member, "log", whose value is
             // a string. The text itself is not used.
             QJsonParseError parseError{};
             const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
             const QJsonObject object = document.object();
             if (parseError.error != QJsonParseError::NoError || !document.isObject() || object.size() != 1
                 || !object.value(QLatin1String("log")).isString())
                 return Error(400, QStringLiteral("LogMessage must be {\"log\":text}"));
             return Result(true);
         }},
    };
    return methods;
}

} // namespace

RestAnswer AnswerRest(const QByteArray& verb, const QStringList& segments, const QByteArray& body, const RestData& data)
{
    // segments[0] must be the class name. Fewer than two segments also gives 404.
    if (segments.size() < 2 || segments[0] != QLatin1String("TServerMethods1"))
        return Error(404, QStringLiteral("class not found"));
    QString name = segments[1];
    // A name of at least two characters wrapped in double quotes, such as "Log" with its quotes,
    // is unquoted. quoted remembers that this happened for the POST check below.
    const bool quoted = name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'));
    if (quoted)
        name = name.mid(1, name.size() - 2);
    // Everything after the method name is an argument.
    const QStringList args = segments.mid(2);

    for (const MethodEntry& method : Methods()) {
        if (name != QLatin1String(method.Name))
            continue;
        RestAnswer answer;
        // The checks run in a fixed order: verb, then quoting for POST, then argument count. Only
        // a call that passes all three reaches the handler.
        const bool post = verb == "POST";
        if (verb != method.Verb) {
            // The Allow value lets the HTTP layer send the header that goes with 405.
            answer = Error(405, QStringLiteral("%1 is called with %2").arg(name, QLatin1String(method.Verb)));
            answer.Allow = QLatin1String(method.Verb);
        } else if (post && !quoted) {
            // Without quotes the protocol prefixes a POST with "update".
            answer = Error(404, QStringLiteral("TServerMethods1.update%1 not found").arg(name));
        } else if (args.size() != (post ? 0 : method.Arguments)) {
            // For example, a GET of DatabaseDate with one argument gets 400 "DatabaseDate takes 0
            // arguments".
            answer = Error(400, QStringLiteral("%1 takes %2 arguments").arg(name).arg(method.Arguments));
        } else {
            answer = method.Answer(args, body, data);
        }
        // The name is set on every answer for a known method, errors included.
        answer.Method = name;
        return answer;
    }
    // An unknown method still reports its name, so the call log shows what was asked for.
    RestAnswer unknown = Error(404, QStringLiteral("TServerMethods1.%1 not found").arg(name));
    unknown.Method = name;
    return unknown;
}

} // namespace vendorsim
