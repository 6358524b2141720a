#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Where and how the device is reached: the computer it is plugged into, the adapter's port, the
// line speed it is returned to, and what the last attach found on the way.
struct DeviceConnection {
    bool IsConnected = false;
    // The line speed the detach returns an older Vigilnav to (300 before an attach got that far).
    uint32_t init_bps = 300;
    // The port of the present attach (empty when detached); the port of the last identified device;
    // where the last presence test found an adapter.
    QString Portname;
    QString LastPortname;
    QString AttachedPort;
    // FTDI ports that held no older Vigilnav; not probed again until the adapter goes away.
    QStringList BannedList;
    // For diagnosis only, with the codes of device/DeviceErrors.h and serial/PortOpenError.h.
    int32_t PelkorAttachError = 0;
    int32_t VigilnavAttachError = 0;
    int32_t GeneralAttachError = 0;

    QString ComputerName;
    QString UserName;
    QString OperatingSystem;
};
