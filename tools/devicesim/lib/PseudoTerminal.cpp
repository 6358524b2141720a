#include "PseudoTerminal.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace devicesim {

PseudoTerminal::PseudoTerminal()
{
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        if (master >= 0)
            ::close(master);
        throw std::runtime_error("devicesim: no pseudo-terminal available");
    }
    slavePath = QString::fromLocal8Bit(name);
    heldSlave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (heldSlave < 0) {
        ::close(master);
        throw std::runtime_error(std::string("devicesim: cannot open ") + name);
    }
    termios tio{};
    ::tcgetattr(heldSlave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(heldSlave, TCSANOW, &tio);
}

void PseudoTerminal::Deliver() const
{
    // Polling a side of the line completes the hand-over of what is on its way to it.
    pollfd side{heldSlave, POLLIN, 0};
    ::poll(&side, 1, 0);
}

PseudoTerminal::~PseudoTerminal()
{
    // Closing the master hangs up the program's side: its reads see the end of the line.
    ::close(heldSlave);
    ::close(master);
}

} // namespace devicesim
