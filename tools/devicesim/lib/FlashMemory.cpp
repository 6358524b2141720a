/*
 * Sizes the emulated flash and builds the link timings. Flash returns the device's FlashMemory
 * and, on its first use, picks a geometry from the Pelkor identity's memory bits or from the
 * Vigilnav's adapter kind. SetFlashGeometry erases a fresh buffer and marks the choice as made, so
 * later calls keep whatever geometry was set, including one a test set before first use.
 */
#include "FlashMemory.h"

namespace devicesim {

namespace {

constexpr uint8_t ConfigLo = 4; // identity byte with the memory bits
constexpr uint32_t FtdiTypeByte = 5;

void chooseGeometry(DeviceState& state)
{
    if (state.family == Family::Pelkor) {
        const uint8_t memoryBits = state.pelkorIdentity[ConfigLo];
        // Bit 0x02 is tested before 0x01, so an identity with both bits set gets 4096 x 4096.
        if (memoryBits & 0x02)
            SetFlashGeometry(state, 4096, 4096);
        else if (memoryBits & 0x01)
            SetFlashGeometry(state, 1056, 8192);
        else
            SetFlashGeometry(state, 528, 8192);
    } else if (state.adapter == AdapterKind::Ftdi) {
        SetFlashGeometry(state, 32, 2048);
    } else {
        SetFlashGeometry(state, 264, 2048);
    }
}

} // namespace

LinkModel LinkModel::MakersInterface()
{
    LinkModel link;
    link.enabled = true;
    return link;
}

LinkModel LinkModel::FtdiAdapter()
{
    LinkModel link;
    link.enabled = true;
    // 250000 baud at 10 bits a byte gives these 25000 bytes a second.
    link.bytesPerSecond = 25'000.0;
    link.turnaround = std::chrono::microseconds(2000);
    link.pageProgram = std::chrono::microseconds(5000);
    return link;
}

FlashMemory& Flash(DeviceState& state)
{
    FlashMemory& flash = state.Ext<FlashMemory>();
    if (!flash.geometryChosen)
        chooseGeometry(state);
    return flash;
}

void SetFlashGeometry(DeviceState& state, uint32_t pagesize, uint32_t pages)
{
    FlashMemory& flash = state.Ext<FlashMemory>();
    flash.pagesize = pagesize;
    flash.pages = pages;
    // Reallocating erases every byte to 0xFF and drops anything written under the old geometry.
    flash.bytes.assign(size_t(pagesize) * pages, 0xFF);
    flash.geometryChosen = true;
    // The header byte is set after the erase, so it survives it, and every call for an FTDI
    // Vigilnav writes it again for the new page count.
    if (state.family == Family::Vigilnav && state.adapter == AdapterKind::Ftdi)
        flash.bytes[FtdiTypeByte] = pages == 1024 ? 1 : 2;
}

} // namespace devicesim
