#pragma once

#include <QString>

struct DeviceConnection;
struct DeviceIdentity;
class TVigilPelkor;

// The one-line usage record the vendor's server receives for every identified device: the
// program's version, the computer, the user, LogString (the device identifier), the device's
// name, version and memory, and the port.
QString UsageRecordText(const DeviceIdentity& device, const DeviceConnection& connection, const QString& LogString);

// Sends the usage record through the REST method "Log". Nothing is reported: without a REST
// connection, or when the call fails, the record is simply not sent.
void SendLog(TVigilPelkor& ab, const QString& LogString);
