#include "host/gpu/Factory.h"

#include "host/gpu/SystemProfile.h"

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

}  // namespace host::gpu
