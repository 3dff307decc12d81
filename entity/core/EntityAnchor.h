#pragma once
// EntityAnchor: puts entities on a moving base, such as a deck that sways. Applying an anchor row
// of data table 329 takes the base position from a placed-object part, re-parents the selected
// entities under the anchor's own scene node and sways that node around the base with three sine
// waves whose strength fades in and out; releasing gives every entity its own attach node back.
// Other systems ask whether an entity is anchored and convert positions through the sway.
// Observers (script objects) hear when an anchor starts, fades out, is released and is updated.
// One instance, created by the world-system builder and reached through g_entityAnchor from then
// until the builder's destroy pass. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "entity/core/EntityId.h"
#include "entity/core/EntityListener.h"
#include "game/world/WorldObject.h"
#include "platform/core/EasedValue.h"
#include "platform/scene/WorldPosition.h"
#include "world/StageListener.h"

class DeltaTimer;
class Entity;
class SceneNode;
struct DataRow;

// Hears an anchor's life; the update may stop the walk over the observers.
class EntityAnchorObserver {
public:
    virtual void OnAnchorStarted(uint32_t rowKey) { (void)rowKey; }
    virtual void OnAnchorFadeOutStarted(uint32_t rowKey) { (void)rowKey; }
    virtual void OnAnchorReleased(uint32_t rowKey) { (void)rowKey; }
    // True stops the observers after this one for this frame.
    virtual bool OnAnchorUpdate(uint32_t rowKey, const DeltaTimer& timer, float strength, const float rotation[3])
    {
        (void)rowKey, (void)timer, (void)strength, (void)rotation;
        return false;
    }

protected:
    ~EntityAnchorObserver() = default;
};

class EntityAnchor : public WorldObject<EntityAnchor>, public EntityListener, public StageListener {
public:
    // Flag bits.
    static constexpr uint32_t kFlagActive = 1u << 0;        // a row is applied and its base part was found
    static constexpr uint32_t kFlagCameraFollows = 1u << 1;
    static constexpr uint32_t kFlagCameraUpFollows = 1u << 2;
    static constexpr uint32_t kFlagSkipNewEntities = 1u << 3;
    static constexpr uint32_t kFlagRowApplied = 1u << 4;
    static constexpr uint32_t kFlagFadingOut = 1u << 5;     // release at the end of the fade
    static constexpr uint32_t kFlagSwaying = 1u << 6;

    static constexpr uint32_t kAnchorTable = 329;
    // Target-list entry kinds.
    static constexpr uint16_t kTargetPlacedObject = 55;
    static constexpr uint16_t kTargetGroup = 486;

    EntityAnchor();
    ~EntityAnchor() override;

    // Applies anchor row `rowId`; the row already applied changes nothing, another one releases
    // the first. A missing row or base part leaves the anchor inactive.
    void ApplyRow(uint32_t rowId, bool withParty);
    // Fades the sway out from its current strength; the anchor releases itself at the end.
    void StartFadeOut();
    void Release();
    // Re-parents the entity under the anchor; false when inactive or when it is anchored already.
    bool AnchorEntity(Entity& entity);
    bool IsAnchored(EntityId entity) const { return m_anchored.count(entity) != 0; }
    // Gives an anchored entity its own attach node back; false when it was not anchored.
    bool DetachEntity(EntityId entity);
    // A point relative to the base sector, moved by the sway.
    Vector3 TransformPoint(const WorldPosition& position) const;
    // The same point as a position on the base sector node.
    WorldPosition TransformPosition(const WorldPosition& position) const;

    // Frame steps: the sway (phase 333) and the transforms of the anchor node and its entities
    // (phase 335).
    void Update(DeltaTimer& timer);
    void ApplyTransforms(DeltaTimer& timer);

    void AddObserver(EntityAnchorObserver* observer);
    void RemoveObserver(EntityAnchorObserver* observer);

    // Makes the anchor node, registers the frame steps and the entity and stage listeners.
    bool Initialize() override;
    void Shutdown() override;

    void OnEntityCreated(Entity& entity, const EntityCreateInfo& request) override;
    void OnBeforeDestruction(Entity& entity) override;
    void OnStageLeft() override;

    bool IsActive() const { return (m_flags & kFlagActive) != 0; }
    uint32_t GetFlags() const { return m_flags; }
    // The sway strength now: the fade's value while it runs, else 1.
    float GetStrength() const;
    const float* GetSwayRotation() const { return m_rotation; }
    SceneNode* GetAnchorNode() const { return m_node; }
    const WorldPosition& GetBasePosition() const { return m_base; }
    uint32_t GetAnchoredCount() const { return static_cast<uint32_t>(m_anchored.size()); }
    uint32_t GetRowKey() const;

private:
    bool MatchesRow(uint32_t layoutId) const;
    void AnchorTargets();
    void Unanchor(EntityId entity, SceneNode* node);
    bool FadeRunning() const;

    std::map<EntityId, SceneNode*> m_anchored;
    WorldPosition m_base;
    float m_translation[3] = {};
    float m_rotation[3] = {};
    float m_scale = 1.0f;
    uint32_t m_flags = kFlagCameraFollows;
    SceneNode* m_node = nullptr;
    const DataRow* m_row = nullptr;
    EasedValue m_fade;
    float m_time = 0.0f;
    float m_amplitude[3] = {};
    float m_frequency[3] = {};
    float m_phase[3] = {};
    std::vector<EntityAnchorObserver*> m_observers;
    bool m_listening = false;
};

extern EntityAnchor* g_entityAnchor;
