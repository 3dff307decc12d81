// Conversion of read-back texels into a CpuImage's pixels.
#include "platform/image/CpuImage.h"

#include "platform/core/HalfFloat.h"
#include "platform/image/HdrColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

uint8_t CpuImageToByte(float value)
{
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// An unsigned float of 5 exponent bits and `mantissaBits` mantissa bits (the packed 11/10-bit
// channels).
float CpuImageSmallFloat(uint32_t bits, uint32_t mantissaBits)
{
    const uint32_t exponent = bits >> mantissaBits;
    const float mantissa = static_cast<float>(bits & ((1u << mantissaBits) - 1)) / static_cast<float>(1u << mantissaBits);
    if (exponent == 0)
        return std::ldexp(mantissa, -14);
    if (exponent == 31)
        return mantissa == 0.0f ? INFINITY : NAN;
    return std::ldexp(1.0f + mantissa, static_cast<int>(exponent) - 15);
}

uint32_t CpuImageTexelBytes(uint32_t widthClass, uint32_t channels)
{
    switch (widthClass) {
    case 0: return channels;
    case 1: return 2 * channels;
    case 2: return 4 * channels;
    default: return 4;
    }
}

template <typename T>
T CpuImageLoad(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Stores one converted channel.
struct ByteStore {
    static void Put(uint8_t* at, uint8_t value) { *at = value; }
};
struct FloatStore {
    static void Put(uint8_t* at, float value) { std::memcpy(at, &value, 4); }
};
struct HalfStore {
    static void Put(uint8_t* at, float value)
    {
        uint16_t half;
        FloatToHalf(&half, value);
        std::memcpy(at, &half, 2);
    }
};

} // namespace

template <typename Store>
uint32_t CpuImage::ConvertTexels(uint8_t* destination, ptrdiff_t step, const uint8_t* source, uint32_t count) const
{
    const uint32_t texelBytes = CpuImageTexelBytes(m_widthClass, m_sourceChannels);
    const uint32_t targetChannels = m_targetChannelsMinusOne == 255 ? 0u : m_targetChannelsMinusOne + 1u;
    const uint32_t sourceChannels = std::min<uint32_t>(m_sourceChannels, 4);
    // The packed formats decode to floats (as the float targets see them); their RGB passes the
    // colour step.
    const auto decodePacked = [this](const uint8_t* at, float* v) {
        const uint32_t word = CpuImageLoad<uint32_t>(at);
        if (m_widthClass == 3) {
            v[0] = CpuImageSmallFloat(word & 0x7FF, 6);
            v[1] = CpuImageSmallFloat((word >> 11) & 0x7FF, 6);
            v[2] = CpuImageSmallFloat(word >> 22, 5);
            v[3] = 0.0f;
        } else if (m_sourceKind == 4 || m_sourceKind == 5) {
            v[0] = static_cast<float>(word & 0x3FF);
            v[1] = static_cast<float>((word >> 10) & 0x3FF);
            v[2] = static_cast<float>((word >> 20) & 0x3FF);
            v[3] = static_cast<float>(word >> 30);
        } else {
            v[0] = static_cast<float>(word & 0x3FF) / 1023.0f;
            v[1] = static_cast<float>((word >> 10) & 0x3FF) / 1023.0f;
            v[2] = static_cast<float>((word >> 20) & 0x3FF) / 1023.0f;
            v[3] = static_cast<float>(word >> 30) / 3.0f;
        }
        ApplyColorStep(v[0], v[1], v[2]);
    };
    if constexpr (std::is_same_v<Store, ByteStore>) {
        // An HDR display's capture tone-mapped for an 8-bit file: a block of texels at a time.
        if (m_widthClass == 4 && m_colorStep == 2 && m_sourceKind != 4 && m_sourceKind != 5) {
            constexpr uint32_t kBlock = 256;
            float r[kBlock], g[kBlock], b[kBlock];
            const float* linear = ToneMapLinearOfCodes();
            for (uint32_t start = 0; start < count; start += kBlock) {
                const uint32_t n = std::min(kBlock, count - start);
                for (uint32_t k = 0; k < n; ++k) {
                    const uint32_t word = CpuImageLoad<uint32_t>(source + 4 * k);
                    r[k] = linear[word & 0x3FF];
                    g[k] = linear[(word >> 10) & 0x3FF];
                    b[k] = linear[(word >> 20) & 0x3FF];
                }
                ToneMapLinearToDisplay(r, g, b, n);
                for (uint32_t k = 0; k < n; ++k, source += 4, destination += step) {
                    const uint8_t v[4] = {SdrGammaByte(r[k]), SdrGammaByte(g[k]), SdrGammaByte(b[k]),
                                          CpuImageToByte(static_cast<float>(source[3] >> 6) / 3.0f)};
                    for (uint32_t j = 0; j < targetChannels; ++j)
                        Store::Put(destination + j * m_bytesPerChannel, v[j]);
                }
            }
            return count;
        }
    }
    for (uint32_t texel = 0; texel < count; ++texel, source += texelBytes, destination += step) {
        if constexpr (std::is_same_v<Store, ByteStore>) {
            uint8_t v[4] = {};
            if (m_widthClass >= 3) {
                float f[4];
                decodePacked(source, f);
                for (uint32_t j = 0; j < 4; ++j)
                    v[j] = CpuImageToByte(f[j]);
            } else {
                for (uint32_t j = 0; j < sourceChannels; ++j) {
                    if (m_widthClass == 0)
                        v[j] = source[j];
                    else if (m_widthClass == 1)
                        v[j] = m_sourceKind == 6 ? CpuImageToByte(HalfToFloat(CpuImageLoad<uint16_t>(source + 2 * j)))
                                                 : source[2 * j + 1];
                    else
                        v[j] = m_sourceKind == 6 ? CpuImageToByte(CpuImageLoad<float>(source + 4 * j)) : source[4 * j + 3];
                }
            }
            for (uint32_t j = 0; j < targetChannels; ++j)
                Store::Put(destination + j * m_bytesPerChannel,
                           j < sourceChannels ? v[j] : (sourceChannels > 1 ? uint8_t{0} : v[0]));
        } else {
            float v[4] = {};
            if (m_widthClass >= 3) {
                decodePacked(source, v);
            } else {
                for (uint32_t j = 0; j < sourceChannels; ++j) {
                    float value = 0.0f;
                    if (m_widthClass == 0) {
                        const uint8_t raw = source[j];
                        switch (m_sourceKind) {
                        case 2: value = std::pow(raw / 255.0f, 2.2f); break;
                        case 3: value = raw == 0x80 ? -1.0f : static_cast<int8_t>(raw) / 127.0f; break;
                        case 4: value = raw; break;
                        case 5: value = static_cast<int8_t>(raw); break;
                        default: value = raw / 255.0f; break;
                        }
                    } else if (m_widthClass == 1) {
                        const uint16_t raw = CpuImageLoad<uint16_t>(source + 2 * j);
                        switch (m_sourceKind) {
                        case 2: value = std::pow(raw / 65535.0f, 2.2f); break;
                        case 3: value = raw == 0x8000 ? -1.0f : static_cast<int16_t>(raw) / 32767.0f; break;
                        case 4: value = raw; break;
                        case 5: value = static_cast<int16_t>(raw); break;
                        case 6: value = HalfToFloat(raw); break;
                        default: value = raw / 65535.0f; break;
                        }
                    } else {
                        const uint32_t raw = CpuImageLoad<uint32_t>(source + 4 * j);
                        switch (m_sourceKind) {
                        case 2: value = static_cast<float>(std::pow(raw / 4294967295.0, 2.2)); break;
                        case 3: value = raw == 0x80000000u ? -1.0f : static_cast<float>(static_cast<int32_t>(raw) / 2147483647.0); break;
                        case 4: value = static_cast<float>(raw); break;
                        case 5: value = static_cast<float>(static_cast<int32_t>(raw)); break;
                        case 6: value = CpuImageLoad<float>(source + 4 * j); break;
                        default: value = static_cast<float>(raw / 4294967295.0); break;
                        }
                    }
                    v[j] = value;
                }
            }
            for (uint32_t j = 0; j < targetChannels; ++j)
                Store::Put(destination + j * m_bytesPerChannel,
                           j < sourceChannels ? v[j] : (sourceChannels > 1 ? 0.0f : v[0]));
        }
    }
    return count;
}

bool CpuImage::WriteRow(uint32_t x, uint32_t y, uint32_t mip, const void* texels, uint32_t count, size_t sourceRowBytes)
{
    // A writer holds one picture: only an atlas has room for more mips than the first.
    if (m_pixels == nullptr || texels == nullptr || (mip != 0 && m_source.atlas != 1))
        return false;
    const uint32_t orientation = m_source.orientation & 3;
    const bool turned = (orientation & 1) != 0;
    const uint32_t sourceWidth = turned ? m_height : m_width;
    const uint32_t sourceHeight = turned ? m_width : m_height;
    const uint32_t texelBytes = CpuImageTexelBytes(m_widthClass, m_sourceChannels);
    if (x >= sourceWidth || y >= sourceHeight)
        return false;
    count = std::min<uint32_t>({count, sourceWidth - x, static_cast<uint32_t>(sourceRowBytes / texelBytes)});
    if (count == 0)
        return false;

    uint32_t column = x, row = y;
    ptrdiff_t step = m_bytesPerPixel;
    switch (orientation) {
    case 1: column = m_width - 1 - y; row = x; step = m_rowBytes; break;
    case 2: column = m_width - 1 - x; row = m_height - 1 - y; step = -static_cast<ptrdiff_t>(m_bytesPerPixel); break;
    case 3: column = y; row = m_height - 1 - x; step = -static_cast<ptrdiff_t>(m_rowBytes); break;
    default: break;
    }
    uint8_t* destination = m_pixels + static_cast<size_t>(row) * m_rowBytes + static_cast<size_t>(column) * m_bytesPerPixel;
    const auto* source = static_cast<const uint8_t*>(texels);

    switch (m_targetType) {
    case 1: ConvertTexels<ByteStore>(destination, step, source, count); break;
    case 2: ConvertTexels<FloatStore>(destination, step, source, count); break;
    case 3: ConvertTexels<HalfStore>(destination, step, source, count); break;
    default:
        if (orientation == 0) {
            std::memcpy(destination, source, std::min<size_t>({m_rowBytes - static_cast<size_t>(column) * m_bytesPerPixel,
                                                               sourceRowBytes, size_t{count} * texelBytes}));
        } else {
            for (uint32_t texel = 0; texel < count; ++texel, destination += step, source += texelBytes)
                std::memcpy(destination, source, std::min(m_bytesPerPixel, texelBytes));
        }
        break;
    }
    return true;
}

bool CpuImage::FillFromReadback(const CpuImageReadback& readback)
{
    if (m_pixels == nullptr || readback.data == nullptr)
        return false;
    const uint32_t power = (m_source.format >> 4) & 0xF;
    const uint64_t bitsPerTexel = power == 8 ? 96 : (power == 0 ? 0 : uint64_t{1} << power);
    const uint32_t slices = m_source.arraySize ? m_source.arraySize : 1u;
    const uint32_t mips = m_source.mipCount ? m_source.mipCount : 1u;
    const uint32_t depth = m_source.depth ? m_source.depth : 1u;
    if (bitsPerTexel == 0)
        return false;

    // The whole read-back is checked before any row is converted.
    uint64_t needed = 0;
    for (uint32_t mip = 0; mip < mips; ++mip) {
        const uint64_t width = std::max(1u, uint32_t{m_source.width} >> mip);
        const uint64_t rows = std::max(1u, uint32_t{m_source.height} >> mip);
        const uint64_t pitch = ((width * bitsPerTexel + 7) / 8 + 255) & ~uint64_t{255};
        needed += rows * pitch * std::max(1u, depth >> mip);
    }
    if (needed * slices > readback.size)
        return false;

    const uint8_t* source = readback.data;
    const bool atlas = m_source.atlas == 1;
    for (uint32_t slice = 0; slice < slices; ++slice) {
        uint32_t rowBase = 0;
        for (uint32_t mip = 0; mip < mips; ++mip) {
            const uint32_t width = std::max(1u, uint32_t{m_source.width} >> mip);
            const uint32_t rows = std::max(1u, uint32_t{m_source.height} >> mip);
            const uint32_t mipDepth = std::max(1u, depth >> mip);
            const size_t packedPitch = static_cast<size_t>((uint64_t{width} * bitsPerTexel + 7) / 8);
            const size_t sourcePitch = (packedPitch + 255) & ~size_t{255};
            if (atlas || (slice == 0 && mip == 0)) {
                const uint32_t mipsRow = atlas ? rowBase : 0;
                for (uint32_t depthSlice = 0; depthSlice < (atlas ? mipDepth : 1u); ++depthSlice) {
                    const uint32_t column = atlas ? (slice * depth + depthSlice) * m_source.width : 0;
                    const uint8_t* rowsStart = source + static_cast<size_t>(depthSlice) * rows * sourcePitch;
                    for (uint32_t row = 0; row < rows; ++row)
                        WriteRow(column, mipsRow + row, atlas ? 0 : mip, rowsStart + row * sourcePitch, width, packedPitch);
                }
            }
            source += static_cast<size_t>(rows) * sourcePitch * mipDepth;
            rowBase += rows;
        }
    }
    if (m_source.overlay == 1)
        CompositeOverlay();
    return true;
}
