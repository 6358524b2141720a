/*
 * Builds the vendor's one-line usage record from the device and its connection, and sends it
 * through the REST client when one is set; any std::exception from the call is swallowed, so the
 * caller never sees it.
 */
#include "flows/UsageRecord.h"

#include "app/ProgramVersion.h"
#include "device/VigilnavPelkor.h"
#include "server/ClientClassesUnit1.h"

#include <QJsonObject>

#include <exception>

QString UsageRecordText(const DeviceIdentity& device, const DeviceConnection& connection, const QString& LogString)
{
    // Nine fields in a fixed order joined by single spaces; an empty field still leaves its space,
    // so two spaces then stand in a row.
    return QStringList{ProgramVersionText(),     connection.OperatingSystem, connection.ComputerName,
                       connection.UserName,      LogString,                  device.UnitNameString,
                       device.UnitVersionString, device.MemoryTypeString,    connection.Portname}
        .join(QLatin1Char(' '));
}

void SendLog(TVigilPelkor& ab, const QString& LogString)
{
    if (ab.Rest == nullptr)
        return;
    try {
        TServerMethods1Client client(ab.Rest);
        client.Log(QJsonObject{{QStringLiteral("log"), UsageRecordText(ab.Identity, ab.Connection, LogString)}});
    } catch (const std::exception&) {
        // The record is a courtesy to the vendor; a failure changes nothing for the user.
    }
}
