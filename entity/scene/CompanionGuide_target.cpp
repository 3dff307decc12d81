// The companion guide's view of its target: where it is, how far the leader is from it, how
// squarely the camera faces it, and the nearest quest objective.
#include "entity/scene/CompanionGuide.h"

#include <cmath>

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "gameplay/CameraManager.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "story/QuestManager.h"

namespace {

bool EntityPosition(uint32_t entityId, Vector3* out)
{
    Entity* entity = entityId != 0 && g_entityManager != nullptr ? g_entityManager->FindEntity(EntityId(entityId)) : nullptr;
    if (entity == nullptr) {
        return false;
    }
    WorldPosition position;
    entity->GetWorldPosition(&position);
    *out = position.GetAbsolutePosition();
    return true;
}

bool StoredPosition(uint32_t layoutId, Vector3* out)
{
    const PlacedObjectPart* part = layoutId != GuideSettings::kInvalidId && layoutId != 0 && g_placedObjectRegistry != nullptr
                                       ? g_placedObjectRegistry->FindPartChecked(layoutId)
                                       : nullptr;
    if (part == nullptr) {
        return false;
    }
    *out = part->position.GetAbsolutePosition();
    return true;
}

// The spawned entity's position of a placed object (main layer), else its stored position.
bool ObjectPosition(uint32_t layoutId, Vector3* out)
{
    const uint32_t entityId = g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindEntityId(0, layoutId) : 0;
    return EntityPosition(entityId, out) || StoredPosition(layoutId, out);
}


}  // namespace

bool CompanionGuide::TargetPosition(Vector3* out) const
{
    const uint32_t objective = m_nearestObjective != 0 ? m_nearestObjective
                               : m_settings.targetKind == 1 ? m_settings.targetLayoutId
                                                            : 0;
    if (objective != 0 && objective != GuideSettings::kInvalidId) {
        return ObjectPosition(objective, out);
    }
    if (m_settings.secondTargetLayoutId != GuideSettings::kInvalidId) {
        return StoredPosition(m_settings.secondTargetLayoutId, out);
    }
    if (!StoredPosition(m_settings.targetLayoutId, out)) {
        return false;
    }
    out->y += 1.5f;
    return true;
}

float CompanionGuide::DistanceToTarget() const
{
    Vector3 target;
    Vector3 leader;
    if (!TargetPosition(&target) || g_partySystem == nullptr || !EntityPosition(g_partySystem->GetLeaderId(), &leader)) {
        return 0.0f;
    }
    return std::sqrt((leader - target).LengthSquared());
}

float CompanionGuide::CameraFacing() const
{
    Vector3 target;
    Camera* camera = g_cameraManager != nullptr ? g_cameraManager->FindCamera(0) : nullptr;
    if (!m_lookOn || camera == nullptr || !TargetPosition(&target)) {
        return -1.0f;
    }
    Vector3 forward;
    Vector3 side;
    Vector3 up;
    camera->GetAxes(&forward, &side, &up);
    const Vector3 eye = camera->look.eye.GetAbsolutePosition();
    const Vector3 toTarget{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    const float length = std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
    if (length <= 0.0f) {
        return 1.0f;
    }
    return (forward.x * toTarget.x + forward.y * toTarget.y + forward.z * toTarget.z) / length;
}

uint32_t CompanionGuide::FindNearestObjective() const
{
    Vector3 player;
    if (g_questManager == nullptr || g_playerController == nullptr ||
        !EntityPosition(g_playerController->controlledEntityId, &player)) {
        return 0;
    }
    uint32_t nearest = 0;
    float nearestDistance = 0.0f;
    for (uint32_t layoutId : g_questManager->objectives) {
        Vector3 position;
        if (layoutId == 0 || !ObjectPosition(layoutId, &position)) {
            continue;
        }
        const float distance = (player - position).LengthSquared();
        if (nearest == 0 || distance < nearestDistance) {
            nearest = layoutId;
            nearestDistance = distance;
        }
    }
    return nearest;
}
