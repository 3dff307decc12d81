#include "physics/CollisionQueryManager.h"

#include "game/loop/GameFrameClock.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionBody.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsQueryInterface.h"
#include "physics/PhysicsWorldPair.h"
#include "physics/ShapeDesc.h"
#include "platform/core/Result.h"
#include "platform/scene/SceneNode.h"
#include "world/WorldSectorGrid.h"

#include <cmath>
#include <new>

CollisionQueryManager* g_collisionQueryManager = nullptr;
Vector3 g_physicsOriginPosition;

namespace {

// Pool set-up: block size, objects in the first run, growth runs, fixed growth, list reserve.
struct CollisionPoolSetup {
    size_t blockSize;
    uint32_t first;
    uint32_t growth;
    bool fixedGrowth;
    uint32_t list;
};

constexpr size_t kHolderBlockSize = sizeof(BodyInterfaceHolder);
constexpr Result kResultNoHolderBlock = ResultCode(0x96020000);

constexpr CollisionPoolSetup kCollisionPools[CollisionQueryManager::kPoolCount] = {
    {kHolderBlockSize, 3072, 128, false, 0},
    {CollisionQueryManager::kObjectBlockSize, 256, 32, false, 256},
    {CollisionQueryManager::kObjectBlockSize, 32768, 1024, false, 32768},
    {CollisionQueryManager::kObjectBlockSize, 32768, 8192, true, 32768},
    {CollisionQueryManager::kMultiPartBlockSize, 256, 64, false, 256},
};

// Hold flag 9 of the game frame clock, for the physics world system's owner callback.
bool CollisionWorldHeld() { return g_gameFrameClock != nullptr && g_gameFrameClock->IsHeld(9); }

// The body layer of a body made by a collision object: its broad-phase cell.
void CollisionBodyCell(const uint64_t* owner, uint32_t* layer)
{
    const auto* body = owner != nullptr ? reinterpret_cast<const CollisionBody*>(static_cast<uintptr_t>(*owner)) : nullptr;
    if (body == nullptr)
        return;
    const int32_t kind = static_cast<int32_t>(body->GetShape().kind);
    const Vector3 at = body->GetWorldPosition().GetAbsolutePosition();
    *layer = BroadPhaseCellOf(kind, at.x, at.z, CollisionQueryManager::kCellSize);
}

}  // namespace

uint32_t BroadPhaseCellOf(int32_t shapeKind, float x, float z, float cellSize)
{
    if (shapeKind == 7 || shapeKind == 8 || shapeKind == 11)
        return 6;
    const float o = 6.0f * cellSize + 0.5f;
    const auto ix = static_cast<int64_t>(std::trunc((o + x) / cellSize));
    const auto iz = static_cast<int64_t>(std::trunc((o + z) / cellSize));
    const int64_t cx = ((ix % 11) + 11) % 11;
    const int64_t cz = ((iz % 11) + 11) % 11;
    return static_cast<uint32_t>(7 + cx + 11 * cz);
}

Vector3 CollisionQueryRunner::ToPhysicsSpace(const WorldPosition& position) const
{
    const Vector3 sector = NodeWorldTranslation(position.sector);
    const Vector3 origin = NodeWorldTranslation(originNode);
    return {sector.x - origin.x + position.local.x - originOffset.x,
            sector.y - origin.y + position.local.y - originOffset.y,
            sector.z - origin.z + position.local.z - originOffset.z};
}

WorldPosition CollisionQueryRunner::FromPhysicsSpace(const Vector3& point, bool rebase) const
{
    WorldPosition out;
    out.sector = originNode;
    out.local = {point.x + originOffset.x, point.y + originOffset.y, point.z + originOffset.z};
    WorldPosition rebased;
    if (rebase && g_worldSectorGrid != nullptr && g_worldSectorGrid->RebaseWorldPosition(&rebased, 0, out))
        return rebased;
    return out;
}

CollisionQueryManager::CollisionQueryManager() = default;

CollisionQueryManager::~CollisionQueryManager()
{
    if (IsSettleJobRunning())
        m_settleJob.Wait();
    UnregisterFrameSteps();
    if (m_runner.query != nullptr && m_runner.query == GetPhysicsQueryInterface())
        m_runner.query->DestroyWorlds();
    if (g_mapLoadCollision == this)
        g_mapLoadCollision = nullptr;
    g_collisionQueryManager = nullptr;
}

bool CollisionQueryManager::InitializePools()
{
    for (int32_t p = 0; p < kPoolCount; ++p) {
        const CollisionPoolSetup& s = kCollisionPools[p];
        m_pools[p].Release();
        if (!m_pools[p].Init(s.blockSize, s.first, s.growth, s.fixedGrowth, s.list))
            return false;
    }
    m_proxies.Reserve(kCollisionPools[kProxyPool].list);
    m_multiParts.Reserve(kCollisionPools[kMultiPartPool].list);
    return true;
}

bool CollisionQueryManager::Initialize()
{
    if (!InitializePools())
        return false;
    PhysicsQueryInterface* query = GetPhysicsQueryInterface();
    if (query == nullptr)
        return false;
    m_runner.query = query;
    const PhysicsWorldConfig config;  // extent 12800, gravity -9.81, 327680 bodies ...
    if (!query->CreateWorlds(config)) {
        m_runner.query = nullptr;
        return false;
    }
    query->SetLayerCallback(&CollisionBodyCell);
    PhysicsSystemCallback held;
    held.function = reinterpret_cast<void*>(&CollisionWorldHeld);
    query->SetCallback(held);
    RegisterFrameSteps();
    g_mapLoadCollision = this;
    return true;
}

bool CollisionQueryManager::ResetFocus()
{
    if (g_worldSectorGrid != nullptr) {
        const WorldPosition* focus = g_worldSectorGrid->GetFocusOverride();
        if (focus == nullptr)
            focus = g_worldSectorGrid->GetStreamingFocus(0);
        if (focus != nullptr)
            m_focus = *focus;
    }
    return true;
}

bool CollisionQueryManager::Start() { return ResetFocus(); }

void CollisionQueryManager::Shutdown()
{
    if (IsSettleJobRunning())
        m_settleJob.Wait();
    UnregisterFrameSteps();
    if (g_mapLoadCollision == this)
        g_mapLoadCollision = nullptr;
    // Every queued release goes now, whatever the frame's budget, and so do the objects that
    // waited for registration.
    m_boundedRelease = false;
    DrainReleaseQueue();
    for (std::vector<AttachedCollisionObject*>& queued : m_registrationLists) {
        std::vector<AttachedCollisionObject*> taken;
        taken.swap(queued);
        for (AttachedCollisionObject* object : taken)
            object->Release();
    }
    if (m_runner.query != nullptr)
        m_runner.query->SetLayerCallback(nullptr);
    m_proxies.Clear();
    m_multiParts.Clear();
    for (CollisionObjectPool& pool : m_pools)
        pool.Release();
    if (m_runner.query != nullptr)
        m_runner.query->DestroyWorlds();
    m_runner.query = nullptr;
}

void CollisionQueryManager::StepPhysics()
{
    PhysicsQueryInterface* query = m_runner.query;
    if (query == nullptr)
        return;
    const bool held = g_gameFrameClock != nullptr && (g_gameFrameClock->IsHeld(4) || g_gameFrameClock->IsHeld(5));
    if (m_focus.sector != nullptr) {
        query->SetOrigin(m_focus.sector, Vector3{}, Vector3{});
        query->GetOrigin(&m_runner.originNode, &m_runner.originOffset, &m_runner.originRotation);
        WorldPosition origin;
        origin.sector = m_runner.originNode;
        origin.local = m_runner.originOffset;
        g_physicsOriginPosition = origin.GetAbsolutePosition();
    }
    if (held)
        query->UpdateBroadPhase0();
    else
        query->Step();
}

void BodyInterfaceHolder::Destroy()
{
    PhysicsBodyInterface* body = m_body;
    if (m_query != nullptr && body != nullptr)
        m_query->ReleaseBodyInterface(&body);
    CollisionObjectPool* pool = m_pool;
    this->~BodyInterfaceHolder();
    pool->Free(this);
}

BodyInterfaceHolder* CollisionQueryManager::CreateBodyInterface()
{
    PhysicsQueryInterface* query = m_runner.query;
    PhysicsBodyInterface* body = query != nullptr ? query->CreateBodyInterface() : nullptr;
    if (body == nullptr)
        return nullptr;
    void* block = m_pools[kHolderPool].Allocate();
    if (block == nullptr) {
        ReportResult("", nullptr, kResultNoHolderBlock, kLevelError);
        query->ReleaseBodyInterface(&body);
        return nullptr;
    }
    return new (block) BodyInterfaceHolder(query, body, &m_pools[kHolderPool]);
}
