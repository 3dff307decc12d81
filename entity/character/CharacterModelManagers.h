#pragma once
// The managers of the character model subsystem's components that hook entity construction:
// combat (type 31), status (type 36), the object body (type 37) and the character pack (type 1).
// Each is the pooled manager of its class with the hooks its components need; the combat
// manager also hears game event 2012 (revival) and the stage being left, the object body
// manager the stage being entered and left. Main thread, except the passes' posted calls.
#include <cstdint>
#include <map>
#include <vector>

class DeltaTimer;

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/BodyLayerSwitchComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterPackComponent.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/core/PooledComponentManager.h"
#include "entity/core/CharacterResourceKey.h"
#include "game/jobs/PostedCall.h"
#include "gameplay/MagicDependencies.h"
#include "story/GameEvent.h"
#include "world/StageListener.h"

class CharacterCombatComponentManager final : public PooledComponentManager<CharacterCombatComponent>,
                                               public GameEventListener,
                                               public StageListener {
public:
    static constexpr uint32_t kReviveEvent = 2012;

    using PooledComponentManager::PooledComponentManager;
    ~CharacterCombatComponentManager() override;

    // The pool, then the event bus and map manager listeners (when those exist).
    bool Initialize() override;
    void Release() override;
    // Nested collections deeper than this (a chain of dependencies) are cut, reported once.
    static constexpr uint32_t kMaxDependencyDepth = 32;

    // A resource row that names a magic dependency: its dependency file joins the request and,
    // for a set kept in the character resource cache, the character sets its list names (other
    // than the key's own) are acquired. A set being collected is never acquired from inside its
    // own collection, so dependencies that name each other do not recurse.
    bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                   ResourceRequestSet* request) override;
    // False while one of the sets acquired for the key is not loaded.
    bool AreCharacterResourcesReady(const CharacterResourceKey& key, const CharacterKeyContext& context) override;
    // Gives back exactly the sets acquired for the key.
    void ReleaseCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context) override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // Sets the component up from the character row and gives it the magic dependency resource
    // its resource row names.
    void OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                         const OriginRows& rows) override;
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;

    // The character sets acquired for a key's dependencies (empty when none).
    DependencyList GetAcquiredDependencies(const CharacterResourceKey& key) const;

    // The update pass: the player's controlled character first, then every other component in
    // list order, each with the frame time scaled by its entity's time scale.
    void UpdatePass(DeltaTimer& timer);
    // The frame's second pass: every component's restriction and presentation refresh.
    void RefreshPass(DeltaTimer& timer);

    // Event 2012 revives the component of the entity named by the event's fourth parameter.
    void OnGameEvent(const GameEvent& event) override;
    // Just before the stage is left every damage receiver is cleared.
    void OnStageNotification12() override;

private:
    void RemoveListeners();
    bool m_listening = false;
    bool m_stepRegistered = false;
    bool m_refreshRegistered = false;
    std::map<CharacterResourceKey, DependencyList> m_acquired;
    std::vector<uint32_t> m_collecting;
    bool m_depthReported = false;
};

class CharacterStatusComponentManager final : public PooledComponentManager<CharacterStatusComponent> {
public:
    static constexpr uint32_t kMaxGroup = 16;
    // Option bit: dependent bodies are shown again before activation.
    static constexpr uint8_t kOptionShowDependentBodies = 0x2;

    using PooledComponentManager::PooledComponentManager;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                         const OriginRows& rows) override;
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;

    // Copies up to `max` live components of that definition id; returns how many.
    uint32_t FindByDefinitionId(uint32_t definitionId, CharacterStatusComponent** out, uint32_t max) const;
    // The other live components (at most 16) whose definition rows carry the group value of the
    // entity's component; 0 without a group value.
    uint32_t FindSameGroup(uint32_t entityId, CharacterStatusComponent** out) const;

    uint8_t options = 0;
};

// The behaviour-module components: required by characters of kind 1 or 9; before activation
// each binds its targeting to the character's combat component.
class BehaviourModuleComponentManager final : public PooledComponentManager<BehaviourModuleComponent> {
public:
    using PooledComponentManager::PooledComponentManager;

    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;
};

class BodyLayerSwitchComponentManager final : public PooledComponentManager<BodyLayerSwitchComponent>,
                                              public StageListener {
public:
    using PooledComponentManager::PooledComponentManager;
    ~BodyLayerSwitchComponentManager() override;

    bool Initialize() override;
    void Release() override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;

    void OnStageEntered() override { m_stageActive = 1; }
    void OnMapLoadStep15() override { m_stageActive = 0; }
    bool IsStageActive() const { return m_stageActive != 0; }

    // The grounding pass: every object body takes the stage byte and is grounded once per stage.
    void GroundingPass();
    // The same as the body of the manager's frame job.
    void GroundingPassStep(DeltaTimer& timer);

private:
    bool m_listening = false;
    bool m_stepRegistered = false;
    uint8_t m_stageActive = 0;
};

// The posted call of the grounding pass: one object body per item.
class ObjectGroundingCall final : public PostedCall {
public:
    explicit ObjectGroundingCall(bool stageActive) : m_stageActive(stageActive) {}
    void RunOne(void* const* slot) override;

private:
    bool m_stageActive;
};

class CharacterPackComponentManager final : public PooledComponentManager<CharacterPackComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // Adds the pack of the key's model to the files the entity waits for.
    bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                   ResourceRequestSet* request) override;
};
