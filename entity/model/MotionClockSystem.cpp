#include "entity/model/MotionClockSystem.h"

#include <algorithm>
#include <cmath>

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/model/ModelSetNode.h"
#include "entity/model/ProceduralMotion.h"
#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStepRegistry.h"
#include "gameplay/PlayerController.h"
#include "physics/CollisionBody.h"
#include "physics/ShapeDesc.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/WorldPosition.h"

MotionClockSystem* g_motionClockSystem = nullptr;

namespace motion_clock {

// The larger horizontal half extent of a body's shape (the radius for round shapes).
float HorizontalHalfExtent(const ShapeDesc& shape)
{
    switch (shape.kind) {
    case ShapeDescKind::Box: return std::max(shape.params.box.halfExtents[0], shape.params.box.halfExtents[2]);
    case ShapeDescKind::Sphere: return shape.params.sphere.radius;
    case ShapeDescKind::Capsule: return shape.params.capsule.radius;
    case ShapeDescKind::Cylinder: return shape.params.cylinder.radius;
    default: return 0.0f;
    }
}

void UnbindStep(FrameStep step, const void* owner)
{
    const FrameDelegate* bound = FindFrameStep(step);
    if (bound != nullptr && bound->Target() == owner) {
        UnregisterFrameStep(step);
    }
}

}  // namespace motion_clock

MotionClockSystem::~MotionClockSystem()
{
    motion_clock::UnbindStep(FrameStep::kMotionClockUpdateMotions, this);
    motion_clock::UnbindStep(FrameStep::kMotionClockUpdateDistanceBodies, this);
    for (uint32_t i = 0; i < m_batch.GetCount(); ++i) {
        m_batch.GetMotion(i)->clockSystem = nullptr;
    }
    m_batch.Clear();
    for (ProceduralMotion* motion = m_first; motion != nullptr;) {
        ProceduralMotion* next = motion->next;
        motion->previous = motion->next = nullptr;
        motion->clockSystem = nullptr;
        motion = next;
    }
    g_motionClockSystem = nullptr;
}

bool MotionClockSystem::Initialize()
{
    FrameDelegate motions;
    motions.BindMember<MotionClockSystem, &MotionClockSystem::UpdateMotions>(this);
    FrameDelegate bodies;
    bodies.BindMember<MotionClockSystem, &MotionClockSystem::UpdateDistanceBodies>(this);
    // A step bound already (a second system in tests) keeps its owner.
    (void)RegisterFrameStep(FrameStep::kMotionClockUpdateMotions, motions);
    (void)RegisterFrameStep(FrameStep::kMotionClockUpdateDistanceBodies, bodies);
    return true;
}

void MotionClockSystem::AddMotion(ProceduralMotion* motion)
{
    if (motion == nullptr || motion->clockSystem != nullptr || motion->previous != nullptr || motion->next != nullptr ||
        motion == m_first) {
        return;
    }
    Append(motion);
    motion->clockSystem = this;
    ++m_motionCount;
}

void MotionClockSystem::RemoveMotion(ProceduralMotion* motion)
{
    if (motion == nullptr || motion->clockSystem != this) {
        return;
    }
    if (motion->batchIndex >= 0) {
        m_batch.Remove(motion);
    } else {
        Unlink(motion);
    }
    motion->clockSystem = nullptr;
    --m_motionCount;
}

void MotionClockSystem::TakeFromBatch(ProceduralMotion* motion)
{
    if (motion == nullptr || motion->clockSystem != this || motion->batchIndex < 0) {
        return;
    }
    m_batch.Remove(motion);
    Append(motion);
}

void MotionClockSystem::Append(ProceduralMotion* motion)
{
    motion->previous = m_last;
    motion->next = nullptr;
    (m_last != nullptr ? m_last->next : m_first) = motion;
    m_last = motion;
}

void MotionClockSystem::Unlink(ProceduralMotion* motion)
{
    (motion->previous != nullptr ? motion->previous->next : m_first) = motion->next;
    (motion->next != nullptr ? motion->next->previous : m_last) = motion->previous;
    motion->previous = motion->next = nullptr;
}

void MotionClockSystem::UpdateMotions(DeltaTimer& frame)
{
    const auto seconds = static_cast<float>(frame.DeltaSeconds());
    m_batch.Run(seconds, m_clock);
    for (ProceduralMotion* motion = m_first; motion != nullptr;) {
        ProceduralMotion* next = motion->next;
        motion->Run(seconds, m_clock);
        LoopingChannel channel;
        if (motion->IsSteady() && motion->GetLoopingChannel(&channel)) {
            Unlink(motion);
            m_batch.Add(motion, motion->GetTarget()->GetMotionNode(), channel);
        }
        motion = next;
    }
    m_clock += seconds;
    if (m_clock >= kClockWrap) {
        m_clock -= kClockWrap;
    }
}

void MotionClockSystem::UpdateDistanceBodies(DeltaTimer&)
{
    if (m_distanceBodies.empty() || g_playerController == nullptr || g_entityManager == nullptr) {
        return;
    }
    const Entity* character = g_entityManager->FindEntity(g_playerController->controlledEntityId);
    if (character == nullptr) {
        return;
    }
    WorldPosition position;
    character->GetWorldPosition(&position);
    for (CollisionBody* body : m_distanceBodies) {
        const float d = 2.0f * motion_clock::HorizontalHalfExtent(body->GetShape());
        Vector3 between;
        WorldPosition::Difference(&between, position, body->GetWorldPosition());
        const float t = std::sqrt(between.x * between.x + between.y * between.y + between.z * between.z);
        body->SetLayerEnabled(0, d > t - d);
    }
}

void MotionClockSystem::AddDistanceBody(CollisionBody* body)
{
    if (body != nullptr) {
        m_distanceBodies.push_back(body);
    }
}

void MotionClockSystem::RemoveDistanceBody(CollisionBody* body)
{
    m_distanceBodies.erase(std::remove(m_distanceBodies.begin(), m_distanceBodies.end(), body), m_distanceBodies.end());
}

void MotionClockSystem::AddBuildListener(ModelSetBuildListener* listener)
{
    if (listener != nullptr) {
        m_listeners.push_back(listener);
    }
}

void MotionClockSystem::RemoveBuildListener(ModelSetBuildListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void MotionClockSystem::NotifyBuilt(uint32_t entityId)
{
    const std::vector<ModelSetBuildListener*> listeners = m_listeners;
    for (ModelSetBuildListener* listener : listeners) {
        listener->OnModelSetBuilt(entityId);
    }
}
