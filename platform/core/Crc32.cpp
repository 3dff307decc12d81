#include "platform/core/Crc32.h"

#include <cstring>

namespace {

// Four slicing tables: table 0 is the classic byte table, table k advances k more bytes.
struct Crc32Tables {
    uint32_t t[4][256];
    constexpr Crc32Tables() : t{}
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i) {
            for (int k = 1; k < 4; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        }
    }
};

constexpr Crc32Tables kTables;

inline uint32_t Word(uint32_t crc, const unsigned char* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);  // little-endian machine
    crc ^= w;
    return kTables.t[3][crc & 0xFF] ^ kTables.t[2][(crc >> 8) & 0xFF] ^
           kTables.t[1][(crc >> 16) & 0xFF] ^ kTables.t[0][crc >> 24];
}

}  // namespace

uint32_t Crc32(uint32_t previous, const void* data, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t crc = ~previous;
    while (length != 0 && (reinterpret_cast<uintptr_t>(p) & 3) != 0) {
        crc = kTables.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
        --length;
    }
    while (length >= 32) {
        for (int i = 0; i < 8; ++i, p += 4)
            crc = Word(crc, p);
        length -= 32;
    }
    while (length >= 4) {
        crc = Word(crc, p);
        p += 4;
        length -= 4;
    }
    while (length-- != 0)
        crc = kTables.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
