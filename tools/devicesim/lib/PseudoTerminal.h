#pragma once

#include <QString>

#include <cstdint>

namespace devicesim {

// One pseudo-terminal pair. The device side is the master; the slave path is what the program
// opens. The emulator keeps a slave descriptor of its own open (raw mode), so the line exists and
// stays raw while the program has not opened it yet.
class PseudoTerminal {
public:
    PseudoTerminal(); // throws std::runtime_error when the system gives no pseudo-terminal
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int Master() const { return master; }
    // The line speed the program last set on its side: 0 when it cannot be read, or when its input
    // and output speeds differ.
    uint32_t LineSpeed() const;
    QString SlavePath() const { return slavePath; }
    // Hands what was written on the master side over to the program's side at once. The system
    // does it a moment later by itself; until then the program would not count it as waiting.
    void Deliver() const;

private:
    int master = -1;
    int heldSlave = -1;
    QString slavePath;
};

} // namespace devicesim
