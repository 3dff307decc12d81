#pragma once
// The buffer create entry points the platform start-up uses. `flags` carries the memory kind in
// its low byte and the bind flags in the next; the handle comes back with one reference, or null.
#include "gpu/object/GpuResource.h"

#include <cstdint>

GpuResource* CreateGpuVertexBuffer(uint32_t size, uint32_t flags);
GpuResource* CreateGpuConstantBuffer(uint32_t size, uint32_t flags, uint32_t usage);
