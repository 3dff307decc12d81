#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/RigidBodyComponent.h"
#include "platform/scene/SceneNode.h"

void ModelSetComponent::OnTransformNodeChanged(SceneNode* node)
{
    SceneNode* root = m_tree != nullptr ? m_tree->GetRootSceneNode() : nullptr;
    if (root == nullptr || node == nullptr) {
        return;
    }
    const float* position = root->GetPosition();
    const float kept[3] = {position[0], position[1], position[2]};
    AttachSceneNode(node, root);
    root->SetPosition(kept);
}

SpawnedObjectRecord* ModelSetComponent::AddSpawnedObject(EntityId entityId, const WorldPosition& placement,
                                                        const BoundingBox& box, const void* userPointer)
{
    SpawnedObjectRecord record;
    record.entityId = entityId;
    record.placement = placement;
    record.userPointer = userPointer;
    BoundingSphere::FromBox(&record.sphere, box);
    m_spawned.push_back(record);
    return &m_spawned.back();
}

bool ModelSetComponent::GetSpawnedObjectsBounds(BoundingSphere* out) const
{
    const Entity* entity = GetEntity();
    if (m_spawned.empty() || entity == nullptr) {
        return false;
    }
    WorldPosition own;
    entity->GetWorldPosition(&own);
    bool first = true;
    for (SpawnedObjectRecord& record : m_spawned) {
        if (const Entity* spawned = g_entityManager != nullptr ? g_entityManager->FindEntity(record.entityId) : nullptr) {
            spawned->GetWorldPosition(&record.placement);
        }
        Vector3 offset;
        WorldPosition::Difference(&offset, own, record.placement);
        BoundingSphere sphere = record.sphere;
        sphere.centre = Vector3{sphere.centre.x + offset.x, sphere.centre.y + offset.y, sphere.centre.z + offset.z};
        if (first) {
            *out = sphere;
            first = false;
        } else {
            out->Merge(sphere);
        }
    }
    return true;
}

void ModelSetComponent::DestroySpawnedObjects()
{
    std::vector<SpawnedObjectRecord> records;
    records.swap(m_spawned);
    for (const SpawnedObjectRecord& record : records) {
        if (g_entityManager == nullptr) {
            continue;
        }
        if (Entity* spawned = g_entityManager->FindEntity(record.entityId)) {
            if (RigidBodyComponent* bodies = spawned->Get<RigidBodyComponent>()) {
                bodies->RemoveAllBodies();
            }
        }
        g_entityManager->DestroyEntity(record.entityId);
    }
}
