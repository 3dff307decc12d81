#include "gpu/SamplerWord.h"

namespace {
constexpr uint32_t kAnisotropyLevels[8] = {1, 2, 4, 6, 8, 10, 12, 16};
constexpr uint32_t kFilterAnisotropic = 0x55;
constexpr uint32_t kFilterComparison = 0x80;
}  // namespace

host::gpu::SamplerDesc UnpackSamplerWord(uint32_t word)
{
    host::gpu::SamplerDesc desc;
    const uint32_t code = (word >> 6) & 0xF;
    if (code == 15) {
        desc.filter = kFilterAnisotropic;
    } else {
        desc.filter = ((word & 0x100) != 0 ? 0x01 : 0) | ((word & 0x200) != 0 ? 0x04 : 0) | ((word & 0x40) != 0 ? 0x10 : 0);
    }
    if ((word & (1u << 27)) != 0)
        desc.filter |= kFilterComparison;
    desc.addressU = (word & 3) + 1;
    desc.addressV = ((word >> 2) & 3) + 1;
    desc.addressW = ((word >> 4) & 3) + 1;
    // Sign-extend the 10-bit bias.
    const int32_t bias = static_cast<int32_t>(((word >> 10) & 0x3FF) << 22) >> 22;
    desc.mipLodBias = static_cast<float>(bias) * 0.03125f;
    desc.maxAnisotropy = kAnisotropyLevels[(word >> 24) & 7];
    desc.comparisonFunc = ((word >> 28) & 7) + 1;
    desc.minLod = static_cast<float>((word >> 20) & 0xF);
    desc.maxLod = (word & 0x180) != 0 ? 3.4028235e38f : desc.minLod;
    return desc;
}

uint32_t ApplySamplerQuality(uint32_t word, uint32_t defaultWord)
{
    if ((word & kSamplerFilterCodeMask) != kSamplerDefaultQualityCode)
        return word;
    return (word & kSamplerQualityKeepMask) | defaultWord;
}

void MakeStaticSamplerDesc(host::gpu::StaticSamplerDesc* out, uint32_t word, host::gpu::ShaderVisibility visibility)
{
    const host::gpu::SamplerDesc unpacked = UnpackSamplerWord(word);
    *out = host::gpu::StaticSamplerDesc{};
    out->filter = unpacked.filter;
    out->addressU = unpacked.addressU;
    out->addressV = unpacked.addressV;
    out->addressW = unpacked.addressW;
    out->mipLodBias = unpacked.mipLodBias;
    out->maxAnisotropy = unpacked.maxAnisotropy;
    out->comparisonFunc = unpacked.comparisonFunc;
    out->borderColor = 0;  // transparent black
    out->minLod = unpacked.minLod;
    out->maxLod = unpacked.maxLod;
    out->shaderRegister = 0;
    out->visibility = visibility;
}
