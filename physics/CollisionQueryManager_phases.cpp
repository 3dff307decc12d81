// The collision query manager's frame phases: the dirty and queued deferred bodies synced before
// the physics step, distance activation on the background job, and the bounded release drain.
#include "physics/CollisionQueryManager.h"

#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/JobWorkerPool.h"
#include "physics/CharacterProxy.h"
#include "physics/MultiPartBody.h"
#include "platform/scene/SceneNode.h"

#include <algorithm>

namespace {

constexpr float kSmallestRadius = 1.1920929e-7f;
// Queued bodies made in every drain before the budget is looked at.
constexpr uint32_t kCreationsBeforeBudget = 100;
// The creation budget of a frame in play.
constexpr auto kCreationBudget = std::chrono::microseconds(2000);

}  // namespace

void CollisionQueryManager::RegisterFrameSteps()
{
    if (m_stepsRegistered)
        return;
    FrameDelegate step;
    step.BindMember<CollisionQueryManager, &CollisionQueryManager::SetBoundedReleaseStep>(this);
    RegisterFrameStep(FrameStep::kCollisionQueryManagerStep8, step);
    step.BindMember<CollisionQueryManager, &CollisionQueryManager::SyncObjectsStep>(this);
    RegisterFrameStep(FrameStep::kCollisionQueryManagerStep2, step);
    step.BindMember<CollisionQueryManager, &CollisionQueryManager::DrainCreationQueueStep>(this);
    RegisterFrameStep(FrameStep::kCollisionQueryManagerStep3, step);
    step.BindMember<CollisionQueryManager, &CollisionQueryManager::ReadBackObjectsStep>(this);
    RegisterFrameStep(FrameStep::kCollisionQueryManagerStep4, step);
    step.BindMember<CollisionQueryManager, &CollisionQueryManager::DrainReleaseQueueStep>(this);
    RegisterFrameStep(FrameStep::kCollisionQueryManagerStep7, step);
    step.BindMember<CollisionQueryManager, &CollisionQueryManager::RegisterQueuedHierarchiesStep>(this);
    RegisterFrameStep(FrameStep::kCollisionQueryManagerStep5, step);
    step.BindMember<CollisionQueryManager, &CollisionQueryManager::SyncHierarchiesStep>(this);
    RegisterFrameStep(FrameStep::kCollisionQueryManagerStep6, step);
    m_stepsRegistered = true;
}

void CollisionQueryManager::UnregisterFrameSteps()
{
    if (!m_stepsRegistered)
        return;
    for (FrameStep step : {FrameStep::kCollisionQueryManagerStep8, FrameStep::kCollisionQueryManagerStep2,
                           FrameStep::kCollisionQueryManagerStep3, FrameStep::kCollisionQueryManagerStep4,
                           FrameStep::kCollisionQueryManagerStep7,
                           FrameStep::kCollisionQueryManagerStep5, FrameStep::kCollisionQueryManagerStep6})
        UnregisterFrameStep(step);
    m_stepsRegistered = false;
}

void CollisionQueryManager::DrainCreationQueueStep(DeltaTimer&)
{
    DrainCreationQueue(std::chrono::steady_clock::now() + kCreationBudget);
}

void CollisionQueryManager::SyncObjects()
{
    if (IsSuspended())
        return;
    m_proxies.ForEach([this](CollisionBody* proxy) { static_cast<CharacterProxy*>(proxy)->Sync(m_runner); });
    SyncDirtyBodies();
    SyncMultiPartBodies();
}

void CollisionQueryManager::SyncDirtyBodies()
{
    std::lock_guard<std::recursive_mutex> hold(m_dirtyLock);
    for (size_t i = 0; i < m_dirty.size(); ++i)
        m_dirty[i]->Sync(m_runner, false);
    for (DeferredBody* body : m_dirty)
        body->SetListIndex(-1);
    m_dirty.clear();
}

void CollisionQueryManager::SyncMultiPartBodies()
{
    m_multiParts.ForEach([this](CollisionBody* body) { static_cast<MultiPartBody*>(body)->Sync(m_runner); });
}

void CollisionQueryManager::ReadBackObjects()
{
    if (IsSuspended())
        return;
    m_proxies.ForEach([this](CollisionBody* proxy) { static_cast<CharacterProxy*>(proxy)->ReadBack(m_runner); });
    m_multiParts.ForEach([this](CollisionBody* body) { static_cast<MultiPartBody*>(body)->ReadBack(m_runner); });
}

uint32_t CollisionQueryManager::DrainCreationQueue(Deadline deadline)
{
    if (IsSuspended())
        return 0;
    uint32_t taken = 0;
    std::lock_guard<std::mutex> hold(m_creationLock);
    while (!m_creationQueue.empty()) {
        if (deadline && taken > kCreationsBeforeBudget && std::chrono::steady_clock::now() > *deadline)
            break;
        DeferredBody* body = m_creationQueue.front();
        m_creationQueue.pop_front();
        body->SetFlags(body->GetFlags() & ~DeferredBody::kQueued);
        body->Sync(m_runner, false);
        ++taken;
    }
    return taken;
}

void CollisionQueryManager::Settle()
{
    const bool suspended = IsSuspended();
    SetSuspended(false);
    SyncDirtyBodies();
    SyncMultiPartBodies();
    DrainCreationQueue(std::nullopt);
    SetSuspended(suspended);
    DeltaTimer timer;
    timer.Start();
    SyncHierarchies(timer);
    if (m_runner.query != nullptr)
        m_runner.query->UpdateBroadPhase0();
}

void CollisionQueryManager::RunSettleJob()
{
    Settle();
    m_settling.store(false, std::memory_order_release);
}

void CollisionQueryManager::StartSettleJob()
{
    if (m_settling.exchange(true, std::memory_order_acq_rel))
        return;  // one settle job at a time
    if (m_settlePool != nullptr) {
        m_settleJob.Rearm();
        m_settleJob.SetFunction(Callable<void()>::FromMethod<CollisionQueryManager, &CollisionQueryManager::RunSettleJob>(this));
        if (m_settlePool->Push(&m_settleJob))
            return;
    }
    RunSettleJob();
}

// The jobs after the frame's gameplay leave the objects alone while the settle job has them.
void CollisionQueryManager::RegisterQueuedHierarchiesStep(DeltaTimer&)
{
    if (!IsSettleJobRunning())
        RegisterQueuedHierarchies();
}

void CollisionQueryManager::SyncHierarchiesStep(DeltaTimer& timer)
{
    if (!IsSettleJobRunning())
        SyncHierarchies(timer);
}

void CollisionQueryManager::DrainReleaseQueueStep(DeltaTimer&)
{
    if (!IsSettleJobRunning())
        DrainReleaseQueue();
}

void CollisionQueryManager::AddToActivationList(DeferredBody* body)
{
    if (m_activationRadius < kSmallestRadius || body == nullptr)
        return;
    std::lock_guard<std::mutex> hold(m_activationLock);
    if ((body->GetFlags() & DeferredBody::kInActivationList) != 0)
        return;
    body->SetFlags(body->GetFlags() | DeferredBody::kInActivationList);
    m_activation.push_back(body);
}

void CollisionQueryManager::RemoveFromActivationList(DeferredBody* body)
{
    if ((body->GetFlags() & DeferredBody::kInActivationList) == 0)
        return;
    std::lock_guard<std::mutex> hold(m_activationLock);
    body->SetFlags(body->GetFlags() & ~DeferredBody::kInActivationList);
    const auto at = std::find(m_activation.begin(), m_activation.end(), body);
    if (at != m_activation.end()) {
        *at = m_activation.back();
        m_activation.pop_back();
    }
}

uint32_t CollisionQueryManager::GetActivationListLength() const
{
    std::lock_guard<std::mutex> hold(m_activationLock);
    return static_cast<uint32_t>(m_activation.size());
}

void CollisionQueryManager::UpdateActivation()
{
    const float r = m_activationRadius;
    if (r < kSmallestRadius)
        return;
    const Vector3 focusSector = NodeWorldTranslation(m_focus.sector);
    std::lock_guard<std::mutex> hold(m_activationLock);
    for (DeferredBody* body : m_activation) {
        if ((body->GetActivationFlags() & CollisionBody::kDetachedFromOwner) != 0)
            continue;
        const WorldPosition& at = body->GetWorldPosition();
        const Vector3 sector = NodeWorldTranslation(at.sector);
        const float dx = (sector.x - focusSector.x) + (at.local.x - m_focus.local.x);
        const float dy = (sector.y - focusSector.y) + (at.local.y - m_focus.local.y);
        const float dz = (sector.z - focusSector.z) + (at.local.z - m_focus.local.z);
        const bool inside = r * r > dx * dx + dy * dy + dz * dz;
        if (inside != body->IsLayerEnabled(kActivationLayer))
            body->SetLayerEnabled(kActivationLayer, inside);
    }
}
