#pragma once
// The software device's shader blob: what a compiled shader is on this machine. It names a
// registered C++ kernel (ShaderKernels.h) that stands for the shader's code, the stage it runs in
// and what it binds, so that pipeline creation can check a shader against its root signature and
// its render targets. The content writer (tools/shaderblob) makes these blobs; the device reads
// them. Layout, little-endian:
//
//   0   4        magic "DXBC"
//   4   8        check value: 64-bit FNV-1 over bytes [20, total length)
//   12  8        zero
//   20  4        format version (1)
//   24  4        total length in bytes
//   28  4        chunk count n
//   32  4 x n    chunk offsets from the blob's start
//   ...          chunks: 4-byte tag, 32-bit data size, data
//
// Chunks: "TSTG" the stage (32-bit, ShaderStage), "TKRN" the kernel name (bytes, no terminator
// needed), "TBND" the bindings (4 bytes each: kind, register, two zero bytes), "TINP" the mask
// of vertex semantic ids read (32-bit), "TOUT" the number of render targets written (32-bit).
// Unknown tags are skipped. Stage and kernel are required.
#include "host/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host::gpu {

enum class ShaderStage : uint32_t { kVertex = 0, kPixel = 1, kGeometry = 2, kHull = 3, kDomain = 4, kCompute = 5 };
constexpr uint32_t kShaderStageCount = 6;

enum class ShaderBindingKind : uint8_t { kConstantBuffer = 0, kShaderResource = 1, kUnorderedAccess = 2, kSampler = 3 };

struct ShaderBinding {
    ShaderBindingKind kind = ShaderBindingKind::kConstantBuffer;
    uint8_t shaderRegister = 0;
};

constexpr uint32_t kShaderBlobMagic = 0x43425844;  // "DXBC"
constexpr uint32_t kShaderBlobVersion = 1;
constexpr uint32_t kShaderBlobHeaderBytes = 32;
constexpr uint32_t kShaderBlobLengthOffset = 24;
constexpr uint32_t kShaderChunkStage = 0x47545354;    // "TSTG"
constexpr uint32_t kShaderChunkKernel = 0x4E524B54;   // "TKRN"
constexpr uint32_t kShaderChunkBindings = 0x444E4254; // "TBND"
constexpr uint32_t kShaderChunkInputs = 0x504E4954;   // "TINP"
constexpr uint32_t kShaderChunkOutputs = 0x54554F54;  // "TOUT"

// A parsed blob; the kernel name and the binding bytes point into the blob.
struct ShaderBlobInfo {
    ShaderStage stage = ShaderStage::kVertex;
    std::string_view kernel;
    const uint8_t* bindings = nullptr;  // 4 bytes each
    uint32_t bindingCount = 0;
    uint32_t inputMask = 0;
    uint32_t outputCount = 0;
    uint32_t length = 0;

    ShaderBinding Binding(uint32_t index) const
    {
        return {static_cast<ShaderBindingKind>(bindings[4 * index]), bindings[4 * index + 1]};
    }
};

// The check value a blob of `length` bytes carries.
uint64_t ShaderBlobCheckValue(const uint8_t* blob, uint32_t length);

// Reads a blob of `size` bytes (its total length may be smaller): kInvalidArg for a wrong magic,
// version, length, check value, a chunk outside the blob, an unknown stage or binding kind, or a
// missing stage or kernel chunk. Never reads outside [data, data + size).
HResult ParseShaderBlob(const void* data, size_t size, ShaderBlobInfo* info);

}  // namespace host::gpu
