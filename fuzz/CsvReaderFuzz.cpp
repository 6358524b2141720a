// Position files the owner brings: see PositionReaderFuzz.h.
#include "PositionReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPositionReader(PositionFormat::Csv, data, size);
}
