#include "platform/app/FeatureSwitchList.h"

#include <cstring>

int32_t FeatureSwitchList::Find(const char* name) const
{
    if (name == nullptr) return -1;
    const uint32_t count = Count();
    for (uint32_t i = 0; i < count; ++i)
        if (std::strcmp(m_names[i], name) == 0) return static_cast<int32_t>(i);
    return -1;
}

bool FeatureSwitchList::Add(const char* name, bool enabled)
{
    const uint32_t count = Count();
    if (name == nullptr || count == kCapacity || Find(name) >= 0) return false;
    m_names[count] = name;
    m_enabled[count].store(enabled, std::memory_order_release);
    m_count.store(count + 1, std::memory_order_release);  // published after the entry is whole
    return true;
}

bool FeatureSwitchList::Set(const char* name, bool enabled)
{
    const int32_t index = Find(name);
    if (index < 0) return false;
    m_enabled[index].store(enabled, std::memory_order_release);
    return true;
}

int32_t FeatureSwitchList::IsEnabled(const char* name) const
{
    const int32_t index = Find(name);
    return index < 0 ? -1 : (m_enabled[index].load(std::memory_order_acquire) ? 1 : 0);
}
