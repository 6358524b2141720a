#pragma once

#include <cstdint>

// Sets the line's input and output speed together (termios2) and reads both back. standardCode is
// the speed's code in the standard table, or 0 for a speed outside it (asked for as such). Both
// directions are always set: a speed changed for output only leaves answers read at the old rate.
// Kept apart because the kernel's termios headers clash with the C library's <termios.h>.
bool SetLineSpeed(int fd, uint32_t baud, uint32_t standardCode);
