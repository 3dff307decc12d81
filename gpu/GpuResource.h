#pragma once
// A GPU resource: reference counted; the last release destroys it. Here resources live in
// CPU memory.
#include "platform/core/RefCountedObject.h"

#include <cstdint>
#include <vector>

class GpuResource : public RefCountedObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();
    explicit GpuResource(uint64_t size) : m_bytes(size) {}
    uint64_t Size() const { return m_bytes.size(); }
    uint8_t* Data() { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
};

GpuResource* CreateGpuVertexBuffer(uint32_t size, uint32_t flags);
GpuResource* CreateGpuConstantBuffer(uint32_t size, uint32_t flags, uint32_t kind);
