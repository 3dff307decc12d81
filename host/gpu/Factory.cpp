#include "host/gpu/Factory.h"

#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/SwapChain.h"
#include "host/gpu/SystemProfile.h"

#include <new>

namespace host::gpu {

HResult Factory::Create(std::unique_ptr<Factory>* factory)
{
    if (factory == nullptr)
        return kInvalidArg;
    factory->reset();
    const SystemProfile& system = GetSystemProfile();
    if (system.factoryCreateFails)
        return kFail;
    std::unique_ptr<Factory> made(new Factory());
    made->m_adapters = system.adapters;
    for (uint32_t index : system.highPerformanceOrder)
        if (index < system.adapters.size())
            made->m_highPerformanceOrder.push_back(index);
    if (made->m_highPerformanceOrder.empty())
        for (uint32_t index = 0; index < system.adapters.size(); ++index)
            made->m_highPerformanceOrder.push_back(index);
    made->m_generation = AdapterGeneration();
    made->m_tearing = system.tearingSupported;
    *factory = std::move(made);
    return kOk;
}

HResult Factory::EnumAdapters(uint32_t index, Adapter* adapter) const
{
    if (index >= m_adapters.size())
        return kNotFound;
    if (adapter != nullptr)
        *adapter = Adapter(m_adapters[index]);
    return kOk;
}

HResult Factory::EnumAdapterByHighPerformance(uint32_t index, Adapter* adapter) const
{
    if (index >= m_highPerformanceOrder.size())
        return kNotFound;
    return EnumAdapters(m_highPerformanceOrder[index], adapter);
}

bool Factory::IsCurrent() const
{
    return m_generation == AdapterGeneration();
}

HResult Factory::CreateSwapChainForHwnd(CommandQueue* queue, uintptr_t window, const SwapChainDesc1& desc,
                                        const SwapChainFullscreenDesc* fullscreen, SwapChain** swapChain) const
{
    if (swapChain == nullptr)
        return kInvalidArg;
    *swapChain = nullptr;
    if (queue == nullptr || window == 0 || queue->GetDesc().type != CommandListType::kDirect)
        return kInvalidArg;
    if ((desc.flags & kSwapChainFlagAllowTearing) != 0 && !m_tearing)
        return kInvalidArg;
    if (const HResult fault = queue->GetDevice()->Faults().Check(CreateCall::kSwapChain); Failed(fault))
        return fault;
    auto* made = new (std::nothrow) SwapChain(queue, window, desc, fullscreen != nullptr ? *fullscreen : SwapChainFullscreenDesc());
    if (made == nullptr)
        return kOutOfMemory;
    if (!made->MakeBuffers()) {
        made->Release();
        return kInvalidArg;
    }
    if (fullscreen != nullptr && !fullscreen->windowed)
        made->SetFullscreenState(true, nullptr);
    *swapChain = made;
    return kOk;
}

HResult Factory::MakeWindowAssociation(uintptr_t window, uint32_t flags) const
{
    if (window == 0)
        return kInvalidArg;
    m_associationFlags = flags;
    return kOk;
}

}  // namespace host::gpu
