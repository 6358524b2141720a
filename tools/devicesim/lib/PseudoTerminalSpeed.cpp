// Kept apart from PseudoTerminal.cpp: the kernel's termios2 header cannot share a file with the C
// library's <termios.h>.
#include "PseudoTerminal.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace devicesim {

uint32_t PseudoTerminal::LineSpeed() const
{
    // The slave's settings are shared by every descriptor open on it, the program's included. The
    // device hears the program's output speed and is heard at its input speed: a line whose two
    // directions disagree carries no exchange at all.
    struct termios2 tio {};
    if (::ioctl(heldSlave, TCGETS2, &tio) != 0 || tio.c_ispeed != tio.c_ospeed)
        return 0;
    return tio.c_ospeed;
}

} // namespace devicesim
