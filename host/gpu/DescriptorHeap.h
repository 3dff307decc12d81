#pragma once
// DescriptorHeap: an array of descriptor records (views and samplers are records here, not
// hardware words). A CPU handle is the address of a record, so handles step by the record size
// (Device::GetDescriptorHandleIncrementSize); shader-visible heaps also have GPU handles.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <memory>

namespace host::gpu {

class Resource;

enum class ViewKind : uint8_t { kNone, kShaderResource, kUnorderedAccess, kRenderTarget, kDepthStencil, kConstantBuffer, kSampler };

// The fields of a view description the layer above fills.
struct ViewDesc {
    uint32_t format = 0;
    uint32_t viewDimension = 0;
    uint64_t firstElementOrMip = 0;
    uint32_t countOrMipLevels = 0;
    uint32_t structureByteStride = 0;
    uint32_t flags = 0;
    uint32_t firstArraySlice = 0;  // or first depth slice of 3D views
    uint32_t arraySize = 0;        // or depth slice count of 3D views
    uint32_t planeSlice = 0;
};

struct SamplerDesc {
    uint32_t filter = 0;
    uint32_t addressU = 1, addressV = 1, addressW = 1;
    float mipLodBias = 0.0f;
    uint32_t maxAnisotropy = 1;
    uint32_t comparisonFunc = 0;
    float borderColor[4] = {};
    float minLod = 0.0f;
    float maxLod = 3.402823466e+38f;
};

struct DescriptorRecord {
    ViewKind kind = ViewKind::kNone;
    Resource* resource = nullptr;
    Resource* counter = nullptr;
    bool hasDesc = false;
    ViewDesc view;
    SamplerDesc sampler;
    uint64_t gpuAddress = 0;
    uint32_t size = 0;
};

class DescriptorHeap : public DeviceObject {
public:
    DescriptorHeap(Device* device, const DescriptorHeapDesc& desc);

    const DescriptorHeapDesc& GetDesc() const { return m_desc; }
    CpuDescriptorHandle GetCPUDescriptorHandleForHeapStart() const;
    // Zero for heaps that are not shader visible.
    GpuDescriptorHandle GetGPUDescriptorHandleForHeapStart() const;

    DescriptorRecord* Record(uint32_t index) { return &m_records[index]; }

private:
    DescriptorHeapDesc m_desc;
    std::unique_ptr<DescriptorRecord[]> m_records;
};

}  // namespace host::gpu
