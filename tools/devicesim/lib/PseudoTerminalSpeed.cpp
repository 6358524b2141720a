// Kept apart from PseudoTerminal.cpp: the kernel's termios2 header cannot share a file with the C
// library's <termios.h>.
#include "PseudoTerminal.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace devicesim {

uint32_t PseudoTerminal::LineSpeed() const
{
    // The slave's settings are shared by every descriptor open on it, the program's included.
    struct termios2 tio {};
    return ::ioctl(heldSlave, TCGETS2, &tio) == 0 ? tio.c_ospeed : 0;
}

} // namespace devicesim
