#include "entity/core/ComponentClassBinding.h"

#include <atomic>

namespace {

std::atomic<ComponentManagerFactory> g_componentClassBindings[kRegisteredComponentTypes];

}  // namespace

void BindComponentClass(uint32_t row, ComponentManagerFactory factory)
{
    if (row < kRegisteredComponentTypes) {
        g_componentClassBindings[row].store(factory, std::memory_order_release);
    }
}

ComponentManagerFactory GetComponentClassBinding(uint32_t row)
{
    return row < kRegisteredComponentTypes ? g_componentClassBindings[row].load(std::memory_order_acquire) : nullptr;
}
