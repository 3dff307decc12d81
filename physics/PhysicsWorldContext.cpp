#include "physics/PhysicsWorldContext.h"

#include "host/kit/kit_world.h"
#include "physics/PhysicsModule.h"
#include "platform/memory/AllocationCalls.h"

#include <atomic>

namespace {
std::atomic<PhysicsWorldContext*> g_currentWorldContext{nullptr};
}  // namespace

PhysicsWorldContext* PhysicsWorldContext::Create(kit::World* world, int32_t contextSize)
{
    void* storage = AllocateMemory(sizeof(PhysicsWorldContext), GetPhysicsHeap(PhysicsHeap::Feature), 16);
    if (storage == nullptr)
        return nullptr;
    auto* context = new (storage) PhysicsWorldContext();
    context->m_world = world;
    context->m_writer = world != nullptr ? &world->GetWriter() : nullptr;
    context->m_contextSize = contextSize;
    g_currentWorldContext.store(context);
    return context;
}

void PhysicsWorldContext::Destroy(PhysicsWorldContext* context)
{
    if (context == nullptr)
        return;
    PhysicsWorldContext* expected = context;
    g_currentWorldContext.compare_exchange_strong(expected, nullptr);
    context->~PhysicsWorldContext();
    FreeMemory(context, sizeof(PhysicsWorldContext), GetPhysicsHeap(PhysicsHeap::Feature));
}

PhysicsWorldContext* PhysicsWorldContext::Current() { return g_currentWorldContext.load(std::memory_order_acquire); }
