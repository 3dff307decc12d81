#include "platform/memory/SystemAllocator.h"

#include <cstdlib>
#include <cstring>

#include "platform/memory/MemoryResults.h"
#include "platform/memory/MemorySystem.h"

SystemAllocator::SystemAllocator()
{
    std::memset(m_descriptors, 0, sizeof(m_descriptors));
    for (RangeDescriptor& d : m_descriptors)
        d.flags = kRangeStatic;
    SetSystemAllocator(this);
}

SystemAllocator::~SystemAllocator()
{
    if (GetSystemAllocator() == this)
        SetSystemAllocator(nullptr);
}

Result SystemAllocator::Setup()
{
    m_heapRegion = std::aligned_alloc(1ull << 20, kRegionSize);
    if (!m_heapRegion)
        return kMemoryNoRegion;
    m_heapRegionSize = kRegionSize;
    Result result = Initialize(nullptr, kLockExternal, &m_section, this);
    if (Succeeded(result))
        result = Configure(kEmbeddedDescriptors, kRegionSize, m_heapRegion, m_descriptors, 1ull << 20);
    return result;
}

void SystemAllocator::Shutdown()
{
    RangeAllocator::Shutdown();
    std::free(m_heapRegion);
    m_heapRegion = nullptr;
    m_heapRegionSize = 0;
}
