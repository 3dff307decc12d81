#include "platform/pad/PadCrc32.h"

#include "platform/core/Crc32.h"

uint32_t PadCrc32(uint8_t seed, const uint8_t* report, size_t size)
{
    if (size < 5)
        return 0;
    return Crc32(Crc32(0, &seed, 1), report, size - 4);
}

bool PadCrc32Matches(uint8_t seed, const uint8_t* report, size_t size)
{
    if (size < 5)
        return false;
    const uint8_t* tail = report + size - 4;
    const uint32_t stored = static_cast<uint32_t>(tail[0]) | static_cast<uint32_t>(tail[1]) << 8 |
                            static_cast<uint32_t>(tail[2]) << 16 | static_cast<uint32_t>(tail[3]) << 24;
    return stored == PadCrc32(seed, report, size);
}

void PadCrc32Store(uint8_t seed, uint8_t* report, size_t size)
{
    if (size < 5)
        return;
    const uint32_t crc = PadCrc32(seed, report, size);
    for (int i = 0; i < 4; ++i)
        report[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}
