#pragma once

#include <cstdint>

// Asks the kernel for a line speed outside the standard table (termios2 with BOTHER). Kept apart
// because the kernel's termios headers clash with the C library's <termios.h>.
bool RequestArbitrarySpeed(int fd, uint32_t baud);
