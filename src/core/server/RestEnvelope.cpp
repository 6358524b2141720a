/*
 * Unpacks the REST service's JSON answers. Result parses the body and takes the first element of
 * its "result" array, and the To functions then check that element's JSON type before converting
 * it. Every mismatch goes through Unexpected, so each failure surfaces as one ERestAnswerError
 * naming the method. ErrorText reads an error answer without ever throwing.
 */
#include "server/RestEnvelope.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

[[noreturn]] void Unexpected(const QString& method, const QString& what)
{
    throw ERestAnswerError(QStringLiteral("Oväntat svar från servern på %1: %2").arg(method, what));
}

} // namespace

namespace RestEnvelope {

QJsonValue Result(const QByteArray& body, const QString& method)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        Unexpected(method, QStringLiteral("inte giltig JSON (%1)").arg(error.errorString()));
    if (!document.isObject())
        Unexpected(method, QStringLiteral("inget JSON-objekt"));
    const QJsonValue result = document.object().value(QLatin1String("result"));
    // An empty array is refused here too, so first() below always has an element; any further
    // elements are ignored.
    if (!result.isArray() || result.toArray().isEmpty())
        Unexpected(method, QStringLiteral("\"result\" saknas eller är tom"));
    return result.toArray().first();
}

QString ToText(const QJsonValue& value, const QString& method)
{
    if (!value.isString())
        Unexpected(method, QStringLiteral("texten saknas"));
    return value.toString();
}

bool ToBoolean(const QJsonValue& value, const QString& method)
{
    if (!value.isBool())
        Unexpected(method, QStringLiteral("inget sanningsvärde"));
    return value.toBool();
}

QJsonArray ToArray(const QJsonValue& value, const QString& method)
{
    if (!value.isArray())
        Unexpected(method, QStringLiteral("ingen JSON-lista"));
    return value.toArray();
}

QDateTime ToDateTime(const QJsonValue& value, const QString& method)
{
    // A non-string value becomes an empty text, which fits neither format and holds no T, so it
    // ends in the error below.
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    // These formats carry no zone, so the text is read as local time; the form with milliseconds
    // is tried first.
    for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    if (text.contains(QLatin1Char('T'))) {
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed.timeSpec() == Qt::LocalTime ? parsed : parsed.toLocalTime();
    }
    Unexpected(method, QStringLiteral("ingen giltig tidpunkt"));
}

QString ErrorText(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object().value(QLatin1String("error")).toString() : QString();
}

} // namespace RestEnvelope
