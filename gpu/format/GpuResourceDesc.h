#pragma once
// The description records of buffers and textures, their memory kinds and flags. Callers fill the
// records field by field (the field orders differ between the texture records).
#include "gpu/format/GpuFormat.h"

#include <cstdint>

// Where a resource's data lives and how the CPU writes it; kinds 6 to 9 have no names.
enum class GpuMemoryKind : uint8_t { Default = 1, PerFrame = 2, Transient = 3, Shadowed = 4, External = 5 };
constexpr uint8_t ToByte(GpuMemoryKind kind) { return static_cast<uint8_t>(kind); }

// GpuBindFlags (the bit values of the previous native API's bind flags).
constexpr uint8_t kGpuBindVertexBuffer = 0x01;
constexpr uint8_t kGpuBindIndexBuffer = 0x02;
constexpr uint8_t kGpuBindConstantBuffer = 0x04;
constexpr uint8_t kGpuBindShaderResource = 0x08;
constexpr uint8_t kGpuBindStreamOutput = 0x10;
constexpr uint8_t kGpuBindRenderTarget = 0x20;
constexpr uint8_t kGpuBindDepthStencil = 0x40;
constexpr uint8_t kGpuBindUnorderedAccess = 0x80;

// GpuCpuAccessFlags.
constexpr uint8_t kGpuCpuAccessReadBack = 0x02;
constexpr uint8_t kGpuCpuAccessNoShadow = 0x04;

// GpuAllocationFlags (textures).
constexpr uint8_t kGpuAllocationReserved = 0x04;
constexpr uint8_t kGpuAllocationDedicated = 0x10;

struct GpuBufferDesc {
    uint32_t size = 0;
    uint8_t memoryKind = 1;
    uint8_t bindFlags = 0;
    uint8_t cpuAccessFlags = 0;
    uint8_t raw = 0;
    uint32_t elementStride = 0;
};

struct GpuIndexBufferDesc {
    GpuBufferDesc buffer;
    GpuFormat indexFormat = 0;
};

struct GpuTexture1DDesc {
    uint16_t width = 0;
    uint16_t mipCount = 1;
    uint16_t arraySize = 1;
    uint8_t bindFlags = 0;
    uint8_t cpuAccessFlags = 0;
    GpuFormat format = 0;
    uint8_t memoryKind = 1;
    uint8_t allocationFlags = 0;
};

struct GpuTexture2DDesc {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t mipCount = 1;
    uint16_t arraySize = 1;
    GpuFormat format = 0;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    uint8_t memoryKind = 1;
    uint8_t bindFlags = 0;
    uint8_t cpuAccessFlags = 0;
    uint8_t allocationFlags = 0;
};

struct GpuTexture3DDesc {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t depth = 0;
    uint16_t mipCount = 1;
    GpuFormat format = 0;
    uint8_t memoryKind = 1;
    uint8_t bindFlags = 0;
    uint8_t cpuAccessFlags = 0;
    uint8_t allocationFlags = 0;
};

struct GpuTextureCubeDesc {
    uint16_t edgeSize = 0;
    uint16_t mipCount = 1;
    uint16_t arraySize = 6;  // faces, a multiple of 6
    uint8_t bindFlags = 0;
    uint8_t cpuAccessFlags = 0;
    GpuFormat format = 0;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    uint8_t memoryKind = 1;
    uint8_t allocationFlags = 0;
};
