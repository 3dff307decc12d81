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
