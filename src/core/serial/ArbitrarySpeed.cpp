/*
 * Reads the line's termios2, replaces both the output and input speed codes with BOTHER, and
 * writes the numeric baud into both speed fields; it returns false when either ioctl fails.
 */
#include "serial/ArbitrarySpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool RequestArbitrarySpeed(int fd, uint32_t baud)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &tio) == 0;
}
