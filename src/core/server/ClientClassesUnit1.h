#pragma once

#include "server/RestCommand.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>

class TRestConnection;

// The typed proxy of the vendor's server class TServerMethods1. Each method's command is created
// and prepared on its first call and reused by later calls on the same proxy. Calls are
// synchronous; the proxy catches nothing: HTTP errors (EHttpError), transport failures (ENetError
// types) and answers of the wrong type (ERestAnswerError) reach the caller.
class TServerMethods1Client {
public:
    explicit TServerMethods1Client(TRestConnection* ARestConnection);
    ~TServerMethods1Client();
    TServerMethods1Client(const TServerMethods1Client&) = delete;
    TServerMethods1Client& operator=(const TServerMethods1Client&) = delete;

    QString ReverseGeo(const QString& value, const QString& ARequestFilter = {});
    QJsonArray ListPelkorFirmware(const QString& id, const QString& hw, const QString& ARequestFilter = {});
    bool OkPelkorFirmware(const QString& hw, const QString& version, const QString& ARequestFilter = {});
    bool Log(const QJsonObject& LogMessage, const QString& ARequestFilter = {});
    QDateTime DatabaseDate(const QString& ARequestFilter = {});

    // How many commands this proxy has prepared so far.
    int PreparedCommands() const { return FPrepareCount; }

private:
    TDSRestCommand& Command(std::unique_ptr<TDSRestCommand>& slot, const char* requestType, const QString& text,
                            const QList<TDSRestParameterMetaData>& parameters);

    TRestConnection* FConnection;
    int FPrepareCount = 0;
    std::unique_ptr<TDSRestCommand> FReverseGeoCommand;
    std::unique_ptr<TDSRestCommand> FListPelkorFirmwareCommand;
    std::unique_ptr<TDSRestCommand> FOkPelkorFirmwareCommand;
    std::unique_ptr<TDSRestCommand> FLogCommand;
    std::unique_ptr<TDSRestCommand> FDatabaseDateCommand;
};
