#pragma once
// Factory: enumerates the system profile's adapters as they were when it was made, in the plain order or by preference for
// high performance, and says whether presents may tear and whether it is still current (it is
// not once the adapters changed after it was made). Owned by its creator. Main thread.
#include "host/gpu/Adapter.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace host::gpu {

class CommandQueue;
class SwapChain;
struct SwapChainDesc1;
struct SwapChainFullscreenDesc;

// Window-association flags: the factory leaves the window's messages, Alt+Enter and Print Screen
// to the program.
constexpr uint32_t kWindowAssociationNoWindowChanges = 0x1;
constexpr uint32_t kWindowAssociationNoAltEnter = 0x2;
constexpr uint32_t kWindowAssociationNoPrintScreen = 0x4;

class Factory {
public:
    // A factory over the current system profile; fails when the profile says factories fail.
    static HResult Create(std::unique_ptr<Factory>* factory);

    // The adapter at `index`; kNotFound past the last.
    HResult EnumAdapters(uint32_t index, Adapter* adapter) const;
    HResult EnumAdapterByHighPerformance(uint32_t index, Adapter* adapter) const;
    bool TearingSupported() const { return m_tearing; }
    bool IsCurrent() const;
    // A swap chain over a host window, drawn on `queue` (which must be a direct queue).
    HResult CreateSwapChainForHwnd(CommandQueue* queue, uintptr_t window, const SwapChainDesc1& desc,
                                   const SwapChainFullscreenDesc* fullscreen, SwapChain** swapChain) const;
    HResult MakeWindowAssociation(uintptr_t window, uint32_t flags) const;
    uint32_t WindowAssociationFlags() const { return m_associationFlags; }

private:
    Factory() = default;
    std::vector<AdapterProfile> m_adapters;
    std::vector<uint32_t> m_highPerformanceOrder;
    uint64_t m_generation = 0;
    bool m_tearing = false;
    mutable uint32_t m_associationFlags = 0;
};

}  // namespace host::gpu
