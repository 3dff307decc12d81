#include "entity/core/EntityAnchor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/tables/DataRow.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "world/MapManager.h"
#include "world/PlacedObjectRegistry.h"

EntityAnchor* g_entityAnchor = nullptr;

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// Words of an anchor row.
constexpr uint32_t kWordTargetOffset = 1;
constexpr uint32_t kWordTargetCount = 2;
constexpr uint32_t kWordBaseLayoutId = 3;
constexpr uint32_t kWordFadeIn = 4;
constexpr uint32_t kWordFadeOut = 5;
constexpr uint32_t kWordAmplitude = 6;
constexpr uint32_t kWordFrequency = 9;
constexpr uint32_t kWordPhase = 12;
// The target list lies after the row's fifteen words; a list reaching past 64 KiB of the record or
// longer than this is taken as a broken row and read as empty.
constexpr uint32_t kFirstTargetOffset = 15 * 4;
constexpr uint32_t kMaxTargets = 256;
constexpr uint32_t kMaxTargetEnd = 64 * 1024;

struct AnchorTarget {
    uint16_t kind;
    uint32_t id;
};

// The row's target entries (8 bytes each: 16-bit kind, 32-bit id at byte 4).
std::vector<AnchorTarget> ReadTargets(const DataRow* row)
{
    std::vector<AnchorTarget> targets;
    const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    if (data == nullptr) {
        return targets;
    }
    const uint32_t offset = RowWord(row, kWordTargetOffset);
    const uint32_t count = RowWord(row, kWordTargetCount);
    if (count == 0 || count > kMaxTargets || offset < kFirstTargetOffset || offset > kMaxTargetEnd - 8 * count) {
        return targets;
    }
    targets.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        AnchorTarget target{};
        std::memcpy(&target.kind, data + offset + 8 * i, sizeof(target.kind));
        std::memcpy(&target.id, data + offset + 8 * i + 4, sizeof(target.id));
        targets.push_back(target);
    }
    return targets;
}

Entity* FindAnchorEntity(EntityId id)
{
    return g_entityManager != nullptr ? g_entityManager->FindEntity(id) : nullptr;
}

}  // namespace

EntityAnchor::EntityAnchor()
{
    categoryMask = 1023;
    worldMask = 1;
    m_fade.curve = EasedValue::kSmoothstep;
}

EntityAnchor::~EntityAnchor()
{
    Shutdown();
    g_entityAnchor = nullptr;
}

bool EntityAnchor::Initialize()
{
    if (m_node == nullptr && SceneNodePool::Get() != nullptr) {
        m_node = SceneNodePool::Get()->CreateNode(0);
    }
    FrameDelegate delegate;
    delegate.BindMember<EntityAnchor, &EntityAnchor::Update>(this);
    RegisterFrameStep(FrameStep::kEntityAnchorStep2, delegate);
    delegate.BindMember<EntityAnchor, &EntityAnchor::ApplyTransforms>(this);
    RegisterFrameStep(FrameStep::kEntityAnchorStep1, delegate);
    if (!m_listening) {
        if (g_entityManager != nullptr) {
            g_entityManager->AddEntityListener(this);
        }
        if (g_mapManager != nullptr) {
            g_mapManager->AddListener(this);
        }
        m_listening = true;
    }
    return true;
}

void EntityAnchor::Shutdown()
{
    Release();
    if (m_listening) {
        if (g_entityManager != nullptr) {
            g_entityManager->RemoveEntityListener(this);
        }
        if (g_mapManager != nullptr) {
            g_mapManager->RemoveListener(this);
        }
        m_listening = false;
    }
    for (FrameStep step : {FrameStep::kEntityAnchorStep2, FrameStep::kEntityAnchorStep1}) {
        const FrameDelegate* bound = FindFrameStep(step);
        if (bound != nullptr && bound->Target() == this) {
            UnregisterFrameStep(step);
        }
    }
    if (m_node != nullptr) {
        m_node->Release();
        m_node = nullptr;
    }
}

uint32_t EntityAnchor::GetRowKey() const
{
    uint32_t key = 0;
    return m_row != nullptr && m_row->GetKey(&key) ? key : 0;
}

bool EntityAnchor::FadeRunning() const
{
    return m_fade.duration > 0.0f && m_fade.elapsed < m_fade.duration;
}

float EntityAnchor::GetStrength() const
{
    if (FadeRunning()) {
        return m_fade.Evaluate();
    }
    // A finished fade-out stays at its end until the release, so that its last frame does not
    // jump back to the full sway.
    return (m_flags & kFlagFadingOut) != 0 ? m_fade.end : 1.0f;
}

void EntityAnchor::ApplyRow(uint32_t rowId, bool withParty)
{
    (void)withParty;  // the party joins once the party system lists its members
    const DataRow* row = FindTableRow(kAnchorTable, rowId);
    if (m_row != nullptr && row == m_row) {
        return;
    }
    Release();
    if (row == nullptr) {
        return;
    }
    const PlacedObjectPart* part =
        g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindPartChecked(RowWord(row, kWordBaseLayoutId)) : nullptr;
    if (part == nullptr) {
        return;
    }
    m_row = row;
    m_flags |= kFlagActive;
    m_base = part->position;
    AnchorTargets();

    m_flags |= kFlagCameraFollows | kFlagSwaying;
    m_flags &= ~(kFlagCameraUpFollows | kFlagSkipNewEntities);
    m_fade.curve = EasedValue::kSmoothstep;
    m_fade.start = 0.0f;
    m_fade.end = 1.0f;
    m_fade.duration = RowFloat(row, kWordFadeIn);
    m_fade.elapsed = 0.0f;
    m_time = 0.0f;
    for (uint32_t axis = 0; axis < 3; ++axis) {
        m_amplitude[axis] = RowFloat(row, kWordAmplitude + axis);
        m_frequency[axis] = RowFloat(row, kWordFrequency + axis);
        m_phase[axis] = RowFloat(row, kWordPhase + axis) * kDegreesToRadians;
    }
    m_flags |= kFlagRowApplied;
    const uint32_t key = GetRowKey();
    for (EntityAnchorObserver* observer : m_observers) {
        observer->OnAnchorStarted(key);
    }
}

void EntityAnchor::AnchorTargets()
{
    if (g_placedObjectRegistry == nullptr) {
        return;
    }
    const PlacedObjectRegistry& registry = *g_placedObjectRegistry;
    for (const AnchorTarget& target : ReadTargets(m_row)) {
        std::vector<uint32_t> layoutIds;
        if (target.kind == kTargetGroup) {
            if (const std::vector<uint32_t>* members = registry.FindGroup(target.id)) {
                layoutIds = *members;
            }
        } else {
            layoutIds.push_back(target.id);
        }
        for (uint32_t layoutId : layoutIds) {
            if (Entity* entity = FindAnchorEntity(registry.FindEntityId(PlacedObjectRegistry::kMainLayer, layoutId))) {
                AnchorEntity(*entity);
            }
        }
    }
}

bool EntityAnchor::AnchorEntity(Entity& entity)
{
    if (!IsActive() || IsAnchored(entity.GetId()) || SceneNodePool::Get() == nullptr) {
        return false;
    }
    SceneNode* node = SceneNodePool::Get()->CreateNode(0);
    if (node == nullptr) {
        return false;
    }
    if (SceneNode* own = entity.GetSceneNode()) {
        node->SetLocalTransform(own->GetPosition(), own->GetRotation(), own->GetScale());
        if (SceneNode* parent = own->GetParent()) {
            AttachSceneNode(parent, node);
        }
    }
    node->SetParentKeepWorld(m_node);
    m_anchored.emplace(entity.GetId(), node);
    entity.SetAttachNode(node);
    return true;
}

bool EntityAnchor::DetachEntity(EntityId entity)
{
    auto it = m_anchored.find(entity);
    if (it == m_anchored.end()) {
        return false;
    }
    SceneNode* node = it->second;
    m_anchored.erase(it);
    Unanchor(entity, node);
    return true;
}

void EntityAnchor::Unanchor(EntityId id, SceneNode* node)
{
    if (Entity* entity = FindAnchorEntity(id)) {
        entity->SetAttachNode(nullptr);
    }
    if (node != nullptr) {
        node->Detach();
        node->Release();
    }
}

void EntityAnchor::Release()
{
    if (m_row != nullptr) {
        const uint32_t key = GetRowKey();
        for (EntityAnchorObserver* observer : m_observers) {
            observer->OnAnchorReleased(key);
        }
    }
    while (!m_anchored.empty()) {
        auto first = m_anchored.begin();
        const EntityId id = first->first;
        SceneNode* node = first->second;
        m_anchored.erase(first);
        Unanchor(id, node);
    }
    m_base = WorldPosition();
    m_row = nullptr;
    m_flags &= ~(kFlagActive | kFlagRowApplied | kFlagFadingOut);
}

void EntityAnchor::StartFadeOut()
{
    if (m_row == nullptr) {
        return;
    }
    const float from = FadeRunning() ? GetStrength() : 1.0f;
    m_fade.start = from;
    m_fade.end = 0.0f;
    m_fade.duration = RowFloat(m_row, kWordFadeOut);
    m_fade.elapsed = 0.0f;
    m_flags |= kFlagFadingOut;
    const uint32_t key = GetRowKey();
    for (EntityAnchorObserver* observer : m_observers) {
        observer->OnAnchorFadeOutStarted(key);
    }
}

void EntityAnchor::Update(DeltaTimer& timer)
{
    if ((m_flags & (kFlagActive | kFlagSwaying)) != (kFlagActive | kFlagSwaying)) {
        return;
    }
    const float dt = static_cast<float>(timer.DeltaSeconds());
    m_time += dt;
    const float strength = GetStrength();
    for (uint32_t axis = 0; axis < 3; ++axis) {
        m_rotation[axis] = strength * m_amplitude[axis] * std::sin(m_time * m_frequency[axis] + m_phase[axis]);
    }
    const uint32_t key = GetRowKey();
    for (EntityAnchorObserver* observer : m_observers) {
        if (observer->OnAnchorUpdate(key, timer, strength, m_rotation)) {
            break;
        }
    }
    if (FadeRunning()) {
        m_fade.elapsed += dt;
    } else if ((m_flags & kFlagFadingOut) != 0) {
        Release();
    }
}

void EntityAnchor::ApplyTransforms(DeltaTimer&)
{
    if (!IsActive() || m_node == nullptr) {
        return;
    }
    if (m_base.sector != nullptr) {
        if (m_node->GetParent() != m_base.sector) {
            AttachSceneNode(m_base.sector, m_node);
        }
    } else if (m_node->GetParent() != nullptr) {
        m_node->Detach();
    }
    const float position[3] = {m_base.local.x + m_translation[0], m_base.local.y + m_translation[1],
                               m_base.local.z + m_translation[2]};
    m_node->SetLocalTransform(position, m_rotation, m_scale);
    // Effects and the main camera follow the sway once they exist.
    for (const auto& [id, node] : m_anchored) {
        const Entity* entity = FindAnchorEntity(id);
        if (entity == nullptr || entity->GetSceneNode() == nullptr) {
            continue;
        }
        const SceneNode* own = entity->GetSceneNode();
        WorldPosition world;
        entity->GetWorldPosition(&world);
        Vector3 relative;
        WorldPosition::Difference(&relative, m_base, world);
        const float local[3] = {relative.x, relative.y, relative.z};
        node->SetLocalTransform(local, own->GetRotation(), own->GetScale());
    }
}

Vector3 EntityAnchor::TransformPoint(const WorldPosition& position) const
{
    Vector3 point;
    WorldPosition::Difference(&point, m_base, position);
    Matrix44 sway;
    Matrix44::FromTranslationRotationScale(&sway, m_translation, m_rotation, m_scale);
    Matrix44::TransformPointInPlace(&point, sway);
    return point + m_base.local;
}

WorldPosition EntityAnchor::TransformPosition(const WorldPosition& position) const
{
    WorldPosition out;
    out.sector = m_base.sector;
    out.sectorWord = m_base.sectorWord;
    out.local = TransformPoint(position);
    return out;
}

void EntityAnchor::AddObserver(EntityAnchorObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
        m_observers.push_back(observer);
    }
}

void EntityAnchor::RemoveObserver(EntityAnchorObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

bool EntityAnchor::MatchesRow(uint32_t layoutId) const
{
    if (layoutId == 0) {
        return true;
    }
    for (const AnchorTarget& target : ReadTargets(m_row)) {
        if (target.kind == kTargetPlacedObject && target.id == layoutId) {
            return true;
        }
        if (target.kind == kTargetGroup && g_placedObjectRegistry != nullptr) {
            const std::vector<uint32_t>* members = g_placedObjectRegistry->FindGroup(target.id);
            if (members != nullptr && std::find(members->begin(), members->end(), layoutId) != members->end()) {
                return true;
            }
        }
    }
    return false;
}

void EntityAnchor::OnEntityCreated(Entity& entity, const EntityCreateInfo&)
{
    if (IsActive() && (m_flags & kFlagSkipNewEntities) == 0 && MatchesRow(entity.layoutId)) {
        AnchorEntity(entity);
    }
}

void EntityAnchor::OnBeforeDestruction(Entity& entity)
{
    auto it = m_anchored.find(entity.GetId());
    if (it == m_anchored.end()) {
        return;
    }
    SceneNode* node = it->second;
    m_anchored.erase(it);
    entity.SetAttachNode(nullptr);
    if (node != nullptr) {
        node->Detach();
        node->Release();
    }
}

void EntityAnchor::OnStageLeft()
{
    Release();
}
