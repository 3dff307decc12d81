#pragma once
// FaultInjection: makes chosen create calls of the software device fail, so that every
// creator's failure path can be driven by tests. Thread-safe.
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace host::gpu {

enum class CreateCall : uint32_t {
    kAny,
    kCommittedResource,
    kPlacedResource,
    kHeap,
    kCommandQueue,
    kCommandAllocator,
    kCommandList,
    kFence,
    kDescriptorHeap,
    kQueryHeap,
    kAllocatorResource,
    kDevice,
    kAllocator,
    kRootSignature,
    kPipelineState,
    kPipelineLibrary,
    kSwapChain,
    kCommandSignature,
    kReservedResource,
};

class FaultInjection {
public:
    // The create call of this kind after `skip` successful ones fails with `result`, `count` times.
    void FailCreate(CreateCall call, HResult result = kOutOfMemory, uint32_t skip = 0, uint32_t count = 1);
    void Clear();
    // Called by every create: kOk, or the injected failure.
    HResult Check(CreateCall call);
    // Moves every rule of `other` behind this one's.
    void TakeRules(FaultInjection& other);

private:
    struct Rule {
        CreateCall call;
        HResult result;
        uint32_t skip;
        uint32_t count;
    };
    std::mutex m_mutex;
    std::vector<Rule> m_rules;
};

// The faults the next Device::Create hands to the device it makes (a kDevice rule makes that
// creation fail): how tests reach the creates of a device made inside the code under test.
FaultInjection& FaultsOfNextDevice();

}  // namespace host::gpu
