#pragma once
// The buffer create entry points. Each answers the handle with one reference (entered into the
// resource update dispatcher's per-frame set when it needs per-frame work), or null for a refused
// description or without a device. `usage` is the usage category the memory statistics count the
// buffer under.
#include "gpu/format/GpuResourceDesc.h"
#include "gpu/object/GpuResource.h"

#include <cstdint>

GpuResource* CreateGpuVertexBuffer(const GpuBufferDesc& desc, uint8_t usage);
GpuResource* CreateGpuConstantBuffer(const GpuBufferDesc& desc, uint8_t usage);
GpuResource* CreateGpuStructuredBuffer(const GpuBufferDesc& desc, uint8_t usage);

// A GPU query. Kind 4 is the binary-occlusion query, the only kind made.
struct GpuQueryDesc {
    static constexpr uint32_t kBinaryOcclusion = 4;
    uint32_t kind = 0;
};

// A binary-occlusion query object holding a slot of the device's binary-occlusion pool (pool 2
// in bits 28-31 of its index); null for any other kind, without the native device or when no
// slot is free.
GpuObject* CreateGpuQuery(const GpuQueryDesc& desc);
