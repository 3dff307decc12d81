#include "gpu/TexturePitch.h"

#include "gpu/format/GpuFormat.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kFloatType = 6;
constexpr uint32_t kOneFloatBits = 0x3F800000;

// One row's texels, last first (the row may be moved onto itself).
void WidenRowBackwards(uint8_t* target, const uint8_t* source, const TexelWidening& widening)
{
    for (uint32_t texel = widening.texelsPerRow; texel-- > 0;) {
        uint8_t xyz[12];
        std::memcpy(xyz, source + uint64_t{texel} * 12, 12);
        uint8_t* out = target + uint64_t{texel} * 16;
        std::memcpy(out, xyz, 12);
        std::memcpy(out + 12, &widening.w, 4);
    }
}
}  // namespace

TexelWidening TexelWideningOf(uint32_t format, bool substituted, uint32_t width, uint32_t mip)
{
    TexelWidening widening;
    const GpuFormat full = WidenGpuFormat(format);
    if (!substituted || ((full >> 4) & 0xF) != 8)
        return widening;
    widening.on = true;
    widening.w = GpuFormatType(full) == kFloatType ? kOneFloatBits : 0;
    widening.texelsPerRow = std::max<uint32_t>(1, mip >= 32 ? 1 : width >> mip);
    return widening;
}

void CopyRowsToUploadPitch(const uint8_t* source, uint32_t packedPitch, uint8_t* target, uint32_t uploadPitch,
                           uint32_t rows, const TexelWidening& widening)
{
    if (!widening.on && packedPitch == uploadPitch) {
        std::memcpy(target, source, uint64_t{packedPitch} * rows);
        return;
    }
    for (uint32_t row = 0; row < rows; ++row) {
        const uint8_t* from = source + uint64_t{row} * packedPitch;
        uint8_t* to = target + uint64_t{row} * uploadPitch;
        if (widening.on)
            WidenRowBackwards(to, from, widening);
        else
            std::memcpy(to, from, packedPitch);
    }
}

void RespaceRowsInPlace(uint8_t* data, uint32_t packedPitch, uint32_t uploadPitch, uint32_t rows,
                        const TexelWidening& widening)
{
    if (!widening.on && packedPitch == uploadPitch)
        return;
    // The upload pitch is never below the packed one: every row moves up or stays.
    for (uint32_t row = rows; row-- > 0;) {
        uint8_t* to = data + uint64_t{row} * uploadPitch;
        const uint8_t* from = data + uint64_t{row} * packedPitch;
        if (widening.on)
            WidenRowBackwards(to, from, widening);
        else if (to != from)
            std::memmove(to, from, packedPitch);
    }
}
