#pragma once
// The packed 32-bit sampler word every sampler is described by, and its unpacking into a native
// sampler description. Bits: 0-5 address modes U, V, W (each minus 1); 6-9 filter code (6 min
// linear, 7 mipmapped, 8 mip linear, 9 mag linear; 15 anisotropic); 10-19 signed LOD bias in
// 1/32; 20-23 minimum LOD; 24-26 anisotropy index; 27 comparison; 28-30 comparison function - 1.
#include <cstdint>

#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/RootSignature.h"

constexpr uint32_t kSamplerFilterCodeMask = 0x3C0;
// Filter code 7: linear minification with linear mipmapping, the code the quality setting replaces.
constexpr uint32_t kSamplerDefaultQualityCode = 0x1C0;
// What the default word keeps of a default-quality word: addresses, minimum LOD, comparison.
constexpr uint32_t kSamplerQualityKeepMask = 0xF8F0003F;
constexpr uint32_t kSamplerDefaultWord = 0x020F83C0;

// The unpacked description of `word`.
host::gpu::SamplerDesc UnpackSamplerWord(uint32_t word);
// A filter-7 word takes its filter, LOD bias and anisotropy from `defaultWord`; others stay.
uint32_t ApplySamplerQuality(uint32_t word, uint32_t defaultWord);
// The static sampler of a root signature for `word`: the same unpacking (no default-quality
// substitution), a transparent black border, shader register 0 and the given visibility.
void MakeStaticSamplerDesc(host::gpu::StaticSamplerDesc* out, uint32_t word, host::gpu::ShaderVisibility visibility);
