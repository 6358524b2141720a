#pragma once

#include "device/VigilnavPelkor.h"

// Detaches whatever way a flow's work ends, also when an error escapes it, so the device is never
// left in command mode.
class DisconnectOnExit {
public:
    explicit DisconnectOnExit(TVigilPelkor& attached)
        : device(attached)
    {
    }
    DisconnectOnExit(const DisconnectOnExit&) = delete;
    DisconnectOnExit& operator=(const DisconnectOnExit&) = delete;
    ~DisconnectOnExit() { device.Disconnect(); }

private:
    TVigilPelkor& device;
};
