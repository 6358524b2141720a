#pragma once

#include <QString>

#include <sys/types.h>

// A private X server (Xvfb) for a window test that needs what a desktop has and the offscreen
// platform lacks, such as OpenGL under a web view. While it runs, DISPLAY names it.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Running() const { return server > 0; }
    // Why the server is not running.
    QString Error() const { return error; }

private:
    void Stop();

    pid_t server = -1;
    QString error;
};
