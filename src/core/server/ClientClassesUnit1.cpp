/*
 * Each public method gets its own lazily built command through Command, passes its arguments to
 * Execute as path segments or as a JSON body, and turns the returned JSON value into a C++ type
 * with the matching RestEnvelope converter, named after the method. The parameter lists built by
 * In and Returns take effect only on the first call, when the command is prepared.
 */
#include "server/ClientClassesUnit1.h"

#include "server/RestEnvelope.h"

namespace {

// An input parameter: named and not the return value.
TDSRestParameterMetaData In(const char* name, const char* type)
{
    return {QString::fromLatin1(name), false, QString::fromLatin1(type)};
}

// The return value has no name and is placed last in each list.
TDSRestParameterMetaData Returns(const char* type)
{
    return {QString(), true, QString::fromLatin1(type)};
}

} // namespace

TServerMethods1Client::TServerMethods1Client(TRestConnection* ARestConnection)
    : FConnection(ARestConnection)
{
}

TServerMethods1Client::~TServerMethods1Client() = default;

// The command is created and prepared only while the slot is empty, and each preparation is
// counted. Later calls ignore requestType, text and parameters and return the stored command,
// which the proxy owns.
TDSRestCommand& TServerMethods1Client::Command(std::unique_ptr<TDSRestCommand>& slot, const char* requestType,
                                               const QString& text, const QList<TDSRestParameterMetaData>& parameters)
{
    if (!slot) {
        slot = std::make_unique<TDSRestCommand>(FConnection);
        slot->RequestType = requestType;
        slot->Text = text;
        slot->Prepare(parameters);
        ++FPrepareCount;
    }
    return *slot;
}

QString TServerMethods1Client::ReverseGeo(const QString& value, const QString& ARequestFilter)
{
    auto& command = Command(FReverseGeoCommand, "GET", QStringLiteral("TServerMethods1.ReverseGeo"),
                            {In("value", "string"), Returns("string")});
    return RestEnvelope::ToText(command.Execute({value}, std::nullopt, ARequestFilter), QStringLiteral("ReverseGeo"));
}

QJsonArray TServerMethods1Client::ListPelkorFirmware(const QString& id, const QString& hw, const QString& ARequestFilter)
{
    auto& command = Command(FListPelkorFirmwareCommand, "GET", QStringLiteral("TServerMethods1.ListPelkorFirmware"),
                            {In("id", "string"), In("hw", "string"), Returns("TJSONArray")});
    return RestEnvelope::ToArray(command.Execute({id, hw}, std::nullopt, ARequestFilter),
                                 QStringLiteral("ListPelkorFirmware"));
}

bool TServerMethods1Client::OkPelkorFirmware(const QString& hw, const QString& version, const QString& ARequestFilter)
{
    auto& command = Command(FOkPelkorFirmwareCommand, "GET", QStringLiteral("TServerMethods1.OkPelkorFirmware"),
                            {In("hw", "string"), In("version", "string"), Returns("boolean")});
    return RestEnvelope::ToBoolean(command.Execute({hw, version}, std::nullopt, ARequestFilter),
                                   QStringLiteral("OkPelkorFirmware"));
}

bool TServerMethods1Client::Log(const QJsonObject& LogMessage, const QString& ARequestFilter)
{
    // The only POST call: the quoted method name is in Text and LogMessage goes as the body with
    // no path arguments. The list still declares one input, so Execute's count check sees one
    // given for one declared.
    auto& command = Command(FLogCommand, "POST", QStringLiteral("TServerMethods1.\"Log\""),
                            {In("LogMessage", "TJSONObject"), Returns("boolean")});
    return RestEnvelope::ToBoolean(command.Execute({}, LogMessage, ARequestFilter), QStringLiteral("Log"));
}

QDateTime TServerMethods1Client::DatabaseDate(const QString& ARequestFilter)
{
    auto& command = Command(FDatabaseDateCommand, "GET", QStringLiteral("TServerMethods1.DatabaseDate"),
                            {Returns("TDateTime")});
    return RestEnvelope::ToDateTime(command.Execute({}, std::nullopt, ARequestFilter), QStringLiteral("DatabaseDate"));
}
