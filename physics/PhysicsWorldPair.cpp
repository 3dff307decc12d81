#include "physics/PhysicsWorldPair.h"

#include "host/kit/kit_world.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsTaskRunner.h"
#include "physics/ShapeTagCodec.h"
#include "physics/WorldFilter.h"
#include "platform/memory/AllocationCalls.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kMaxStepThreads = 4;

struct StepWorldWork {
    PhysicsTaskRunner* runner;
    kit::World* world;
    float dt;
};

void StepWorldOnJob(void* work, void*, void*, void*)
{
    auto* w = static_cast<StepWorldWork*>(work);
    w->runner->StepPhases(*w->world, PhysicsStepInput{w->dt, 1});
}

void RunList0OnJob(void* runner, void* argument, void*, void*)
{
    kit::World* world = nullptr;
    std::memcpy(&world, argument, sizeof(world));
    static_cast<PhysicsTaskRunner*>(runner)->RunList0(world);
}
void RunList2OnJob(void* runner, void*, void*, void*) { static_cast<PhysicsTaskRunner*>(runner)->RunList2(); }

}  // namespace

PhysicsWorldPair* PhysicsWorldPair::Create(const PhysicsWorldConfig& config)
{
    Allocator* heap = GetPhysicsHeap(PhysicsHeap::World);
    auto* pair = NewWith<PhysicsWorldPair>(heap, 64);
    if (pair == nullptr)
        return nullptr;
    for (int i = 0; i < kWorldCount; ++i) {
        if (!pair->BuildWorld(i, config)) {
            Destroy(pair);
            return nullptr;
        }
    }
    return pair;
}

void PhysicsWorldPair::Destroy(PhysicsWorldPair* pair)
{
    if (pair != nullptr)
        DeleteWith(pair, GetPhysicsHeap(PhysicsHeap::World));
}

bool PhysicsWorldPair::BuildWorld(int index, const PhysicsWorldConfig& config)
{
    WorldEntry& e = m_entries[index];
    Allocator* world = GetPhysicsHeap(PhysicsHeap::World);
    e.filter = NewWith<WorldFilter>(world, 16);
    if (e.filter == nullptr)
        return false;

    kit::WorldDesc desc;
    desc.bodyCapacity = std::max(0, config.bodyCapacity);
    desc.motionCapacity = std::max(0, config.motionCapacity);
    desc.constraintCapacity = std::max(0, config.constraintCapacity);
    desc.contextSize = static_cast<uint32_t>(std::max(0, config.contextSize));
    desc.gravity = kit::Vec4(0.0f, config.gravityY, 0.0f);
    desc.solverIterations = 8;
    desc.solverTau = 0.9f;
    desc.solverDamping = 1.1f;
    desc.collisionFilter = e.filter;
    if (index == 0) {
        desc.layerCallback = &PhysicsWorldPair::AssignLayer;
        desc.layerContext = this;
    }
    // The body records live in a buffer of the physics heap; without it the world takes none.
    if (desc.bodyCapacity > 0) {
        const size_t bytes = kit::World::BodyRecordSize() * static_cast<size_t>(desc.bodyCapacity);
        e.bodyBuffer = AllocateMemory(bytes, GetPhysicsHeap(PhysicsHeap::Physics), 64);
        if (e.bodyBuffer != nullptr) {
            e.bodyBufferSize = bytes;
            desc.bodyBuffer = e.bodyBuffer;
            desc.bodyBufferSize = bytes;
        } else {
            desc.bodyCapacity = 0;
        }
    }
    e.bodyCapacity = desc.bodyCapacity;
    e.motionCapacity = desc.motionCapacity;
    e.constraintCapacity = desc.constraintCapacity;
    e.contextSize = desc.contextSize;
    e.world = kit::World::Create(desc);
    if (!e.world)
        return false;

    kit::Writer& writer = e.world->GetWriter();
    if (index == 0)
        m_layers.Apply(writer);
    kit::Material a;
    a.friction = 0;
    kit::Material b;
    b.friction = kit::ToHalf(0.7f);
    b.frictionPolicy = kit::CombinePolicy::Max;
    e.materialA = writer.AddMaterial(a);
    e.materialB = writer.AddMaterial(b);
    kit::MotionProperties motion;
    e.motionProperties = writer.AddMotionProperties(motion);
    e.codec = NewWith<PhysicsShapeTagCodec>(world, 16, e.materialA, e.materialB);
    return e.codec != nullptr;
}

PhysicsWorldPair::~PhysicsWorldPair()
{
    RemoveBodyModifier(1);
    for (int i = 0; i < kWorldCount; ++i) {
        WorldEntry& e = m_entries[i];
        if (e.world) {
            e.lock.LockExclusive();
            e.world.reset();
            e.lock.UnlockExclusive();
        }
    }
    Allocator* world = GetPhysicsHeap(PhysicsHeap::World);
    for (int i = kWorldCount; i-- > 0;) {
        WorldEntry& e = m_entries[i];
        if (e.bodyBuffer != nullptr)
            FreeMemory(e.bodyBuffer, e.bodyBufferSize, GetPhysicsHeap(PhysicsHeap::Physics));
        e.bodyBuffer = nullptr;
        DeleteWith(e.codec, world);
        DeleteWith(e.filter, world);
        e.codec = nullptr;
        e.filter = nullptr;
    }
}

uint32_t PhysicsWorldPair::AssignLayer(void* context, int64_t body, uint32_t, uint8_t defaultLayer)
{
    auto* pair = static_cast<PhysicsWorldPair*>(context);
    const kit::World* world = pair->m_entries[0].world.get();
    const uint64_t owner = world != nullptr ? world->GetReader().UserData(body) : 0;
    return pair->m_layers.Assign(owner, defaultLayer);
}

kit::World* PhysicsWorldPair::GetWorld(int index) const
{
    return index >= 0 && index < kWorldCount ? m_entries[index].world.get() : nullptr;
}

host::ReaderWriterLock* PhysicsWorldPair::GetLock(int index)
{
    return index >= 0 && index < kWorldCount ? &m_entries[index].lock : nullptr;
}

void PhysicsWorldPair::Step(float dt, PhysicsTaskRunner& runner)
{
    // Read the two worlds under their locks; none is held while the kit steps.
    m_entries[0].lock.LockExclusive();
    kit::World* world0 = m_entries[0].world.get();
    m_entries[1].lock.LockExclusive();
    kit::World* world1 = m_entries[1].world.get();
    m_entries[1].lock.UnlockExclusive();
    m_entries[0].lock.UnlockExclusive();

    const int32_t threads = std::max(1, std::min(runner.WorkerCount(), kMaxStepThreads));
    PhysicsCallback list;
    list.userData = &runner;

    runner.List(0).ResetNext();
    runner.List(1).ResetNext();
    list.function = &RunList0OnJob;
    std::memcpy(list.argument, &world0, sizeof(world0));
    runner.SetA().RunAll(list, runner.Pool());
    runner.RunList0(world0);
    runner.SetA().Wait();
    runner.RunListInOrder(1, world0);

    StepWorldWork work1{&runner, world1, dt};
    if (world1 != nullptr) {
        PhysicsCallback step1;
        step1.function = &StepWorldOnJob;
        step1.userData = &work1;
        runner.SetB().RunSome(step1, runner.Pool(), 1);
    }
    if (world0 != nullptr)
        runner.StepPhases(*world0, PhysicsStepInput{dt, threads});

    runner.List(2).ResetNext();
    runner.List(3).ResetNext();
    list.function = &RunList2OnJob;
    runner.SetA().RunAll(list, runner.Pool());
    runner.RunList2();
    runner.SetA().Wait();
    runner.RunListInOrder(3, world0);

    runner.SetB().Wait();
    pendingOriginShift = kit::Vec4();
}

bool PhysicsWorldPair::InstallBodyModifier(int kind)
{
    if (kind != 1 || m_modifier != nullptr || !m_entries[0].world)
        return false;
    m_modifier = NewWith<BodyModifier>(GetPhysicsHeap(PhysicsHeap::World), 16);
    return m_modifier != nullptr;
}

bool PhysicsWorldPair::RemoveBodyModifier(int kind)
{
    if (kind != 1 || m_modifier == nullptr)
        return false;
    DeleteWith(m_modifier, GetPhysicsHeap(PhysicsHeap::World));
    m_modifier = nullptr;
    return true;
}
