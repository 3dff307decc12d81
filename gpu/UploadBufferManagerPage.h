#pragma once
// The upload buffer manager's page record, shared by its source files (each must see it whole
// where the manager's members are made or destroyed).
#include "gpu/UploadBufferManager.h"

#include <atomic>
#include <cstdint>

namespace host::gpu {
class Allocation;
class Resource;
}  // namespace host::gpu

struct UploadBufferManager::Page {
    host::gpu::Allocation* allocation = nullptr;
    host::gpu::Resource* resource = nullptr;
    uint8_t* mapped = nullptr;
    uint8_t* shadow = nullptr;
    uint64_t retireFrame = ~uint64_t{0};
    std::atomic<int32_t> references{0};
    uint32_t size = 0;
};
