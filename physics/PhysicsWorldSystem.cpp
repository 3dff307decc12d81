#include "physics/PhysicsWorldSystem.h"

#include "data/resource/ResourceFactory.h"
#include "data/resource/ResourceManager.h"
#include "game/jobs/FrameDelegate.h"
#include "game/jobs/GameJobSystem.h"
#include "game/loop/FrameStepRegistry.h"
#include "host/kit/kit_world.h"
#include "physics/CollisionResource.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsTaskRunner.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldContext.h"
#include "physics/PrimitiveShapeCache.h"
#include "physics/ShapeBuilder.h"
#include "platform/core/DeltaTimer.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/scene/SceneNode.h"

#include <cassert>
#include <cmath>
#include <new>

namespace {

std::atomic<PhysicsWorldSystem*> g_physicsWorldSystem{nullptr};

constexpr float kSmallestStep = 1.1920929e-7f;
constexpr float kLargestStep = 1.0f;
constexpr int kMaintenanceBlocks = 5;

}  // namespace

PhysicsQueryInterface* GetPhysicsQueryInterface() { return g_physicsWorldSystem.load(std::memory_order_acquire); }

PhysicsWorldSystem* PhysicsWorldSystem::Get() { return g_physicsWorldSystem.load(std::memory_order_acquire); }

PhysicsWorldSystem* PhysicsWorldSystem::Create()
{
    if (Get() != nullptr)
        return nullptr;
    void* storage = AllocateMemory(sizeof(PhysicsWorldSystem), GetPhysicsHeap(PhysicsHeap::WorldSystem), 64);
    if (storage == nullptr)
        return nullptr;
    auto* system = new (storage) PhysicsWorldSystem();
    g_physicsWorldSystem.store(system);
    return system;
}

void PhysicsWorldSystem::DestroyInstance()
{
    PhysicsWorldSystem* system = Get();
    if (system == nullptr)
        return;
    system->DestroySystem();
    system->~PhysicsWorldSystem();
    FreeMemory(system, sizeof(PhysicsWorldSystem), GetPhysicsHeap(PhysicsHeap::WorldSystem));
}

PhysicsWorldSystem::~PhysicsWorldSystem() = default;

bool PhysicsWorldSystem::InitializeSystem()
{
    if (m_shapeBuilder == nullptr) {
        m_shapeBuilder = ShapeBuilder::Create();
        if (m_shapeBuilder == nullptr)
            return false;
    }
    if (!m_stepRegistered) {
        FrameDelegate step;
        step.BindMember<PhysicsWorldSystem, &PhysicsWorldSystem::FrameMaintenanceStep>(this);
        m_stepRegistered = RegisterFrameStep(FrameStep::kPhysicsWorldSystemWorldStep, step);
    }
    return true;
}

void PhysicsWorldSystem::DestroyShapeBuilder()
{
    ShapeBuilder::Destroy(m_shapeBuilder);
    m_shapeBuilder = nullptr;
}

void PhysicsWorldSystem::DestroySystem()
{
    if (m_stepRegistered) {
        UnregisterFrameStep(FrameStep::kPhysicsWorldSystemWorldStep);
        m_stepRegistered = false;
    }
    if (m_worlds != nullptr)
        DestroyWorlds();
    DestroyShapeBuilder();
    CollectGarbage();
    std::lock_guard<std::mutex> hold(m_ownerLock);
    for (auto& map : m_bodyOwners)
        std::unordered_map<uint32_t, BodyOwnerRecord>().swap(map);
    PhysicsWorldSystem* self = this;
    g_physicsWorldSystem.compare_exchange_strong(self, nullptr);
}

Result PhysicsWorldSystem::Initialize()
{
    if (m_kindRegistered)
        return kResultOk;
    ResourceManager* resources = ResourceManager::Get();
    if (resources == nullptr)
        return kResultOk;
    const Result result = resources->RegisterKind(ResourceFactory::Make(&CreateCollisionResource), "pcb");
    m_kindRegistered = result >= 0;
    return result;
}

void PhysicsWorldSystem::LowerSteppingGate()
{
    if (m_steppingGate.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_steppingGate.notify_all();
}

void PhysicsWorldSystem::WaitForSteppingGate() const
{
    assert(!IsInsidePhysicsStep() && "the step's own work must not wait for the step");
    for (;;) {
        const uint32_t gate = m_steppingGate.load(std::memory_order_acquire);
        if (gate == 0)
            return;
        m_steppingGate.wait(gate, std::memory_order_acquire);
    }
}

bool PhysicsWorldSystem::SetOrigin(SceneNode* node, const Vector3& position, const Vector3& rotation)
{
    RaiseSteppingGate();
    m_originRotation = rotation;
    const Vector3 change = position - m_originPosition;
    if (node != m_originNode || !(change.Length() <= 1.1920929e-7f)) {
        const Vector3 oldPoint = NodeWorldTranslation(m_originNode) + m_originPosition;
        const Vector3 newPoint = NodeWorldTranslation(node) + position;
        const Vector3 shift = oldPoint - newPoint;
        m_originNode = node;
        m_originPosition = position;
        for (int32_t i = 0; i < PhysicsWorldPair::kWorldCount; ++i) {
            PhysicsWorldWriteAccess access(i);
            if (kit::World* world = access.GetWritableWorld())
                world->Shift(kit::Vec4(shift.x, shift.y, shift.z));
        }
        if (m_worlds != nullptr)
            m_worlds->pendingOriginShift = kit::Vec4(shift.x, shift.y, shift.z);
    }
    ComputeOriginTransform();
    LowerSteppingGate();
    return true;
}

void PhysicsWorldSystem::ComputeOriginTransform()
{
    const float sx = std::sin(m_originRotation.x * 0.5f), cx = std::cos(m_originRotation.x * 0.5f);
    const float sy = std::sin(m_originRotation.y * 0.5f), cy = std::cos(m_originRotation.y * 0.5f);
    const float sz = std::sin(m_originRotation.z * 0.5f), cz = std::cos(m_originRotation.z * 0.5f);
    kit::Quat q(sx * cy * cz + cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                cx * cy * cz - sx * sy * sz);
    if (std::fabs(std::sqrt(q.Dot(q)) - 1.0f) > 0.001f)
        q = q.Normalized();
    const kit::Mat44 r = kit::Mat44::FromRotation(q);
    Matrix44 local = Matrix44::Identity();
    for (int row = 0; row < 3; ++row) {
        local.m[row][0] = r.rows[row].x;
        local.m[row][1] = r.rows[row].y;
        local.m[row][2] = r.rows[row].z;
    }
    local.m[3][0] = m_originPosition.x;
    local.m[3][1] = m_originPosition.y;
    local.m[3][2] = m_originPosition.z;
    if (m_originNode != nullptr) {
        Matrix44 world;
        m_originNode->GetWorldMatrix(&world);
        Matrix44::MultiplyAffine(&local, local, world);
        local.m[0][3] = local.m[1][3] = local.m[2][3] = 0.0f;
        local.m[3][3] = 1.0f;
    }
    m_originTransform = local;
}

void PhysicsWorldSystem::GetOrigin(SceneNode** node, Vector3* position, Vector3* rotation) const
{
    if (node != nullptr)
        *node = m_originNode;
    if (position != nullptr)
        *position = m_originPosition;
    if (rotation != nullptr)
        *rotation = m_originRotation;
}

PhysicsBodyInterface* PhysicsWorldSystem::CreateBodyInterface()
{
    auto* body = NewWith<PhysicsBodyInterface>(GetPhysicsHeap(PhysicsHeap::World), 16, this, m_shapeBuilder);
    if (body != nullptr)
        CountBodyInterface(1);
    return body;
}

void PhysicsWorldSystem::ReleaseBodyInterface(PhysicsBodyInterface** body)
{
    if (body == nullptr || *body == nullptr)
        return;
    CountBodyInterface(-1);
    DeleteWith(*body, GetPhysicsHeap(PhysicsHeap::World));
    *body = nullptr;
}

bool PhysicsWorldSystem::CreateWorlds(const PhysicsWorldConfig& config)
{
    if (m_worlds != nullptr)
        return false;
    PhysicsWorldPair* pair = PhysicsWorldPair::Create(config);
    if (pair == nullptr)
        return false;
    PhysicsWorldContext* context = PhysicsWorldContext::Create(pair->GetWorld(0), config.contextSize);
    if (context == nullptr) {
        PhysicsWorldPair::Destroy(pair);
        return false;
    }
    m_worlds = pair;
    m_worldContext = context;
    OnWorld0Created();
    return true;
}

float PhysicsWorldSystem::StepTimeOf(const DeltaTimer* timer)
{
    const double seconds = timer != nullptr ? timer->DeltaSeconds() : 0.0;
    if (!(seconds >= kSmallestStep))
        return kSmallestStep;
    return seconds > kLargestStep ? kLargestStep : static_cast<float>(seconds);
}

bool PhysicsWorldSystem::Step()
{
    PhysicsTaskRunner* runner = PhysicsTaskRunner::Get();
    if (m_worlds == nullptr || runner == nullptr)
        return false;
    // The game's pools start after the physics start-up: the first step takes the game pool.
    if (runner->Pool() == nullptr && g_gameJobSystem != nullptr)
        runner->AttachPool(g_gameJobSystem->GamePool());
    RaiseSteppingGate();
    m_worlds->Step(StepTimeOf(m_frameTimer.load(std::memory_order_acquire)), *runner);
    LowerSteppingGate();
    return true;
}

void PhysicsWorldSystem::UpdateBroadPhase(int32_t world)
{
    PhysicsWorldWriteAccess first(0);
    PhysicsWorldWriteAccess second(1);
    kit::World* target = world == 0 ? first.GetWritableWorld() : second.GetWritableWorld();
    if (target != nullptr)
        target->UpdateBroadPhase();
}

void PhysicsWorldSystem::UpdateBroadPhase0() { UpdateBroadPhase(0); }
void PhysicsWorldSystem::UpdateBroadPhase1() { UpdateBroadPhase(1); }

void PhysicsWorldSystem::SyncWorlds()
{
    PhysicsWorldWriteAccess first(0);
    PhysicsWorldWriteAccess second(1);
}

void PhysicsWorldSystem::DestroyWorlds()
{
    m_originPosition = {};
    m_originRotation = {};
    m_originNode = nullptr;
    ComputeOriginTransform();
    {
        std::lock_guard<std::mutex> hold(m_ownerLock);
        m_bodyOwners[0].clear();
        m_bodyOwners[1].clear();
    }
    if (m_worlds != nullptr)
        OnWorldsDestroying();
    PhysicsWorldContext::Destroy(m_worldContext);
    m_worldContext = nullptr;
    PhysicsWorldPair* pair = m_worlds;
    m_worlds = nullptr;
    PhysicsWorldPair::Destroy(pair);
    DestroyShapeBuilder();
}

bool PhysicsWorldSystem::InstallBodyModifier(int32_t kind)
{
    return m_worlds != nullptr && m_worlds->InstallBodyModifier(kind);
}

bool PhysicsWorldSystem::RemoveBodyModifier(int32_t kind)
{
    return m_worlds != nullptr && m_worlds->RemoveBodyModifier(kind);
}

void PhysicsWorldSystem::CollectGarbage()
{
    if (m_shapeBuilder != nullptr)
        m_shapeBuilder->ReleaseUnused();
    // The kit frees unused shapes itself when their last reference goes; the write access
    // still orders this after every running query.
    for (int32_t i = 0; i < PhysicsWorldPair::kWorldCount; ++i)
        PhysicsWorldWriteAccess access(i);
    std::lock_guard<std::mutex> hold(m_ownerLock);
    for (auto& map : m_bodyOwners)
        if (map.empty())
            std::unordered_map<uint32_t, BodyOwnerRecord>().swap(map);
}

bool PhysicsWorldSystem::HasLiveObjects()
{
    {
        std::lock_guard<std::mutex> hold(m_ownerLock);
        if (!m_bodyOwners[0].empty() || !m_bodyOwners[1].empty())
            return true;
    }
    for (int32_t i = 0; i < PhysicsWorldPair::kWorldCount; ++i) {
        PhysicsWorldReadAccess access(i);
        if (const kit::Reader* reader = access.GetReader())
            if (reader->BodyCount() > 0)
                return true;
    }
    if (LiveResources() > 0 || LiveBodyInterfaces() > 0)
        return true;
    return m_shapeBuilder != nullptr && m_shapeBuilder->HoldsAnything();
}

void PhysicsWorldSystem::RunFrameMaintenance()
{
    if (PhysicsModule* module = PhysicsModule::Get())
        module->CollectKitGarbage(kMaintenanceBlocks);
}

void PhysicsWorldSystem::FrameMaintenanceStep(DeltaTimer& timer)
{
    SetFrameTimer(&timer);
    RunFrameMaintenance();
}

bool GetPhysicsOriginTransform(Matrix44* out)
{
    PhysicsWorldSystem* system = PhysicsWorldSystem::Get();
    *out = system != nullptr ? system->GetOriginTransform() : Matrix44::Identity();
    return true;
}

bool PhysicsWorldSystem::SetLayerCallback(BodyLayerCallback callback)
{
    if (m_worlds != nullptr)
        m_worlds->Layers().SetCallback(callback);
    return true;
}

bool PhysicsWorldSystem::InsertBodyOwner(int32_t world, uint32_t bodyId, const BodyOwnerRecord& record)
{
    if (world != 0 && world != 1)
        return false;
    std::lock_guard<std::mutex> hold(m_ownerLock);
    return m_bodyOwners[world].insert_or_assign(bodyId, record).second;
}

bool PhysicsWorldSystem::FindBodyOwner(int32_t world, uint32_t bodyId, BodyOwnerRecord* out) const
{
    if (world != 0 && world != 1)
        return false;
    std::lock_guard<std::mutex> hold(m_ownerLock);
    auto it = m_bodyOwners[world].find(bodyId);
    if (it == m_bodyOwners[world].end())
        return false;
    *out = it->second;
    return true;
}

bool PhysicsWorldSystem::RemoveBodyOwner(int32_t world, uint32_t bodyId)
{
    if (world != 0 && world != 1)
        return false;
    std::lock_guard<std::mutex> hold(m_ownerLock);
    return m_bodyOwners[world].erase(bodyId) != 0;
}

size_t PhysicsWorldSystem::BodyOwnerCount(int32_t world) const
{
    if (world != 0 && world != 1)
        return 0;
    std::lock_guard<std::mutex> hold(m_ownerLock);
    return m_bodyOwners[world].size();
}
