/*
 * Sets a line's input and output speed through termios2 and reads the settings back to check what
 * the driver kept. A table speed must come back exactly. A speed outside the table must come back
 * equal in both directions and within about three percent.
 */
#include "serial/LineSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace {

// An adapter may round a speed outside the table to what its clock divides to.
bool closeEnough(uint32_t got, uint32_t wanted)
{
    const uint32_t difference = got > wanted ? got - wanted : wanted - got;
    // wanted / 32 is about 3.1 %; for 250000 baud, anything from 242188 to 257812 passes.
    return difference <= wanted / 32;
}

} // namespace

bool SetLineSpeed(int fd, uint32_t baud, uint32_t standardCode)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    // Zero means the speed is outside the table, so it is asked for as BOTHER with the number
    // itself.
    const tcflag_t code = standardCode != 0 ? standardCode : BOTHER;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= code | (code << IBSHIFT);
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    if (ioctl(fd, TCSETS2, &tio) != 0)
        return false;
    struct termios2 back {};
    if (ioctl(fd, TCGETS2, &back) != 0)
        return false;
    if (standardCode != 0)
        return back.c_ispeed == baud && back.c_ospeed == baud;
    return back.c_ispeed == back.c_ospeed && closeEnough(back.c_ospeed, baud);
}
