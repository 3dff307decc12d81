#pragma once
// EntityHandle: a shared, reference-counted name of one entity that gameplay code keeps across
// frames instead of an Entity pointer. It finds the entity lazily and caches it and up to 26 of
// its components (one fixed slot per typed getter); once the entity is being destroyed it answers
// null, and at the next merge of the EntityHandleRegistry its id becomes 0. The id never changes
// to another entity. Handles are blocks of the registry's handle pool and are made only by
// EntityHandleRegistry::AcquireHandle; hold them through EntityHandleRef.
//
// Threads: queries, AddRef and Release from any thread. The caches are filled without a lock (two
// threads filling one slot store the same answer); the reset runs on the main thread at the merge.
#include <atomic>
#include <cstdint>

#include "entity/core/EntityId.h"
#include "platform/core/RefCountedObject.h"

class ActionRequestComponent;
class AiCombatComponent;
class AiGroupComponent;
class AnimationComponent;
class AttachedObjectComponent;
class CharacterCombatComponent;
class BehaviourModuleComponent;
class CharacterBodyComponent;
class CharacterComponent;
class CharacterStateComponent;
class CharacterStatusComponent;
class ChildEntityComponent;
class Component;
class DetailLevelComponent;
class VolumeSensorComponent;
class ComponentType22;
class BodyLayerSwitchComponent;
class CharacterAbilityComponent;
class ComponentType49;
class CharacterRenderObjectComponent;
class EffectComponent;
class Entity;
class EntityLinkComponent;
class FadeComponent;
class LocatorComponent;
class MagicSlotComponent;
class ModelComponent;
class NavigationAgentComponent;
struct WorldPosition;

class EntityHandle final : public RefCountedObject {
public:
    static constexpr uint32_t kCacheSlotCount = 26;
    static constexpr uint32_t kFlagGone = 1;

    explicit EntityHandle(EntityId id) : m_id(id) {}

    TORVALE_DECLARE_RUNTIME_TYPE();

    EntityId GetId() const { return m_id.load(std::memory_order_acquire); }
    bool IsGone() const { return (m_state.load(std::memory_order_acquire) & kFlagGone) != 0; }

    // The entity, or null: for id 0, once the entity is being destroyed, and while it does not
    // exist yet (asked again next time).
    Entity* GetEntity();

    // The component of the slot's type, or null. A null answer is kept only once the entity has
    // been found ready; before that the manager is asked again, so components made later are seen.
    Component* GetCachedComponent(uint32_t slot);

    CharacterCombatComponent* GetCharacterCombatComponent();
    CharacterComponent* GetCharacterComponent();
    CharacterStateComponent* GetCharacterStateComponent();
    ActionRequestComponent* GetActionRequestComponent();
    ChildEntityComponent* GetChildEntityComponent();
    ComponentType49* GetComponentOfType49();
    AnimationComponent* GetAnimationComponent();
    AttachedObjectComponent* GetAttachedObjectComponent();
    CharacterBodyComponent* GetCharacterBodyComponent();
    AiCombatComponent* GetAiCombatComponent();
    AiGroupComponent* GetAiGroupComponent();
    NavigationAgentComponent* GetNavigationAgentComponent();
    CharacterStatusComponent* GetCharacterStatusComponent();
    BodyLayerSwitchComponent* GetBodyLayerSwitchComponent();
    EffectComponent* GetEffectComponent();
    ModelComponent* GetModelComponent();
    BehaviourModuleComponent* GetBehaviourModuleComponent();
    MagicSlotComponent* GetMagicSlotComponent();
    EntityLinkComponent* GetEntityLinkComponent();
    CharacterAbilityComponent* GetComponentOfType42();
    ComponentType22* GetComponentOfType22();
    LocatorComponent* GetLocatorComponent();
    FadeComponent* GetFadeComponent();
    DetailLevelComponent* GetComponentOfType13();
    VolumeSensorComponent* GetComponentOfType16();
    CharacterRenderObjectComponent* GetComponentOfType53();

    // Entity-derived queries; each answers its default when there is no entity.
    void GetWorldPosition(WorldPosition* out);  // default: no sector node, (0, 0, 0)
    void GetRotation(float out[3]);   // untouched without entity
    void GetForward(float out[3]);    // (0, 0, 0) without entity
    void GetFlatForward(float out[3]); // (0, 0, 0) without entity
    // Time-scale factor 3 of the entity and of the entities linked to it.
    void SetLinkedTimeScale(float scale);
    uint32_t GetDataRowId();          // row id of a character-row entity, else 0
    uint64_t GetSpawnerHandle();      // 0 without entity

private:
    friend class EntityHandleRegistry;

    void Destroy() override;
    void MarkGone() { m_state.fetch_or(kFlagGone, std::memory_order_acq_rel); }
    // Main thread, at the merge: id 0 and every cache cleared; the gone bit stays.
    void Reset();

    std::atomic<EntityId> m_id;
    std::atomic<uint32_t> m_state{0};
    std::atomic<uint64_t> m_fetched[2] = {};
    std::atomic<Entity*> m_entity{nullptr};
    std::atomic<Component*> m_slots[kCacheSlotCount] = {};
};
