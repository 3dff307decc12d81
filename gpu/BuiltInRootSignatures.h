#pragma once
// The fixed root signatures every native command context makes for its own copies, blits,
// clears and mip generation: root constants at b0 (when any), one shader-resource table at t0,
// an unordered-access table from u0 (when any), and a static sampler at s0 built from a packed
// sampler word, unless the word's filter code is 0xE (no sampler).
#include "gpu/pipeline/RootSignatureRecord.h"
#include "host/gpu/RootSignature.h"

#include <cstdint>

namespace host::gpu {
class Device;
}

// Filter code (bits 6-9 of a sampler word) that means "no static sampler".
constexpr uint32_t kBuiltInNoSamplerCode = 0xE;

struct BuiltInRootSignatureDesc {
    host::gpu::ShaderVisibility visibility = host::gpu::ShaderVisibility::kAll;
    uint32_t constantCount = 0;
    uint32_t uavCount = 0;
    uint32_t samplerWord = 0;
};

// The six of a context, in order: pixel copy, compute scaling, compute copy, pixel copy with
// sampler, compute four targets, compute two targets.
constexpr uint32_t kBuiltInRootSignatureCount = 6;
extern const BuiltInRootSignatureDesc kBuiltInRootSignatures[kBuiltInRootSignatureCount];

// The native description's flags: input layout allowed, hull, domain and geometry denied.
constexpr uint32_t kBuiltInRootSignatureFlags = 0x1D;

// Serialises, creates and hashes one; false (reported) when it cannot be made.
bool CreateBuiltInRootSignature(RootSignatureRecord* record, host::gpu::Device* device, const DeviceErrorReport& report,
                                const BuiltInRootSignatureDesc& desc);
