#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <stdexcept>

// The REST service answered, but not with a value of the declared type.
class ERestAnswerError : public std::runtime_error {
public:
    explicit ERestAnswerError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Reading the service's answer envelope {"result":[value]} and converting the value to the type
// a method declares. Every function throws ERestAnswerError naming `method` when it cannot.
namespace RestEnvelope {

QJsonValue Result(const QByteArray& body, const QString& method);
QString ToText(const QJsonValue& value, const QString& method);
bool ToBoolean(const QJsonValue& value, const QString& method);
QJsonArray ToArray(const QJsonValue& value, const QString& method);
// "yyyy-mm-dd hh:nn:ss.zzz" (milliseconds optional) or ISO 8601 with a T, as local time unless
// the text names an offset.
QDateTime ToDateTime(const QJsonValue& value, const QString& method);

// The service's own explanation in an error answer {"error":"..."}, empty when there is none.
QString ErrorText(const QByteArray& body);

} // namespace RestEnvelope
