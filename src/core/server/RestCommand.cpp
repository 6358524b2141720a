/*
 * Runs a prepared command. Execute builds the address from the connection and the encoded path,
 * sends the request, throws EHttpError for an error status and otherwise hands the body to
 * RestEnvelope::Result. MethodName and RestPath split Text at its first point.
 */
#include "server/RestCommand.h"

#include "net/NetErrors.h"
#include "server/RestConnection.h"
#include "server/RestEnvelope.h"

#include <QJsonDocument>
#include <QUrl>

TDSRestCommand::TDSRestCommand(TRestConnection* connection)
    : FConnection(connection)
{
}

void TDSRestCommand::Prepare(const QList<TDSRestParameterMetaData>& parameters)
{
    FParameters = parameters;
    FPrepared = true;
}

QString TDSRestCommand::MethodName() const
{
    // Everything after the first point; a quoted name loses its quotes, so the Log command reports
    // itself as Log in messages.
    QString method = Text.section(QLatin1Char('.'), 1);
    if (method.size() >= 2 && method.startsWith(QLatin1Char('"')) && method.endsWith(QLatin1Char('"')))
        method = method.mid(1, method.size() - 2);
    return method;
}

QString TDSRestCommand::RestPath(const QStringList& arguments) const
{
    const QString className = Text.section(QLatin1Char('.'), 0, 0);
    // The path keeps the quotes and percent-encodes them, so TServerMethods1."Log" becomes
    // TServerMethods1/%22Log%22.
    const QString method = Text.section(QLatin1Char('.'), 1);
    QString path = QString::fromLatin1(QUrl::toPercentEncoding(className)) + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(method));
    for (const QString& argument : arguments)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(argument));
    return path;
}

QJsonValue TDSRestCommand::Execute(const QStringList& arguments, const std::optional<QJsonObject>& body,
                                   const QString& requestFilter)
{
    // The input count leaves out the return value; debug builds assert that the path arguments
    // plus the body match it.
    const qsizetype inputs = std::count_if(FParameters.cbegin(), FParameters.cend(),
                                           [](const TDSRestParameterMetaData& p) { return !p.ReturnValue; });
    const qsizetype given = arguments.size() + (body ? 1 : 0);
    Q_ASSERT(FPrepared && given == inputs);

    QString address = FConnection->Address(RestPath(arguments));
    if (!requestFilter.isEmpty())
        address += QLatin1Char('?') + requestFilter;
    const QByteArray json = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    const HttpResponse response = FConnection->Send(RequestType, address, json);
    if (response.Status >= 400) {
        // The error text from the body is cut to 200 characters and appended to the message only
        // when it is not empty.
        const QString reason = RestEnvelope::ErrorText(response.Body).left(200);
        QString message = QStringLiteral("Anropet %1 misslyckades med HTTP-status %2").arg(MethodName()).arg(response.Status);
        if (!reason.isEmpty())
            message += QStringLiteral(": ") + reason;
        throw EHttpError(response.Status, message);
    }
    return RestEnvelope::Result(response.Body, MethodName());
}
