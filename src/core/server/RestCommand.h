#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TRestConnection;

// What a command declares about one of its parameters; the return value comes last.
struct TDSRestParameterMetaData {
    QString Name;
    bool ReturnValue = false;
    QString TypeName;
};

// One remote method call form, prepared once and reused for every call of that method on the
// same proxy.
class TDSRestCommand {
public:
    explicit TDSRestCommand(TRestConnection* connection);

    // "GET" or "POST".
    QByteArray RequestType;
    // The class name, a point and the method name; the POST commands quote the method name so
    // that the server applies no verb prefix to it.
    QString Text;

    void Prepare(const QList<TDSRestParameterMetaData>& parameters);
    bool Prepared() const { return FPrepared; }

    // Sends the call: the input arguments as URL-encoded path segments (GET) or the JSON object
    // as the body (POST). Returns the value of the answer envelope; throws EHttpError for an
    // error status, ERestAnswerError for an answer that is no envelope, ENetError for transport
    // failures.
    QJsonValue Execute(const QStringList& arguments, const std::optional<QJsonObject>& body, const QString& requestFilter);

private:
    QString MethodName() const;
    QString RestPath(const QStringList& arguments) const;

    TRestConnection* FConnection;
    QList<TDSRestParameterMetaData> FParameters;
    bool FPrepared = false;
};
