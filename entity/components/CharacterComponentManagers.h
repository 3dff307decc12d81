#pragma once
// The managers of the character components: the character body (type 10, needed by entities of
// category 7 and by those built with a row of data table 28 or 368) and the character component
// (type 14). RegisterCharacterComponentClasses binds them to their rows before an entity manager
// is made (the game assembly at start-up, tests in their set-up).
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/PooledComponentManager.h"

class CharacterCombatComponent;
class DeltaTimer;
class ResourceRequestSet;
struct CharacterKeyContext;
struct CharacterResourceKey;

class CharacterBodyComponentManager final : public PooledComponentManager<CharacterBodyComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;

    // The three frame phases, in this order within the frame, each posted over the live list.
    void SyncFromEntityPhase(const DeltaTimer& timer);
    void PrePhysicsPhase(const DeltaTimer& timer);
    void PostPhysicsPhase(const DeltaTimer& timer);
};

// Besides the pool, it declares the sibling types a character needs, names the variant files to
// load with a character, forwards the entity hooks to the component and runs the twelve per-frame
// passes over its live list, which it attaches to their frame steps while it is initialised.
class CharacterComponentManager final : public PooledComponentManager<CharacterComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    ~CharacterComponentManager() override;

    bool Initialize() override;
    void Release() override;
    // The character component of an entity through the entity manager's manager of type 14;
    // null when there is none.
    static CharacterComponent* FindForEntity(EntityId id);
    // Types 14, 9, 7 and 10 for anything built from a character or object row; 19 and 43 too
    // unless the character row's column 1 is 7 or 8 (an object row always gets them).
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // The files of the variant rows that the key's definition rows name.
    bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                   ResourceRequestSet* request) override;
    void OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                         const OriginRows& rows) override;
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;
    void OnAfterActivation(EntityManager& manager, Entity& entity) override;
    // Every live character of side 1 (the player's) with battle parameters takes the level
    // (clamped to the level table); the combat component visited last, or null.
    CharacterCombatComponent* SetBattleLevelForSide(int32_t level);

    // The passes, in frame order (each walks the live list in order; the character's own frame
    // time is the phase's scaled by its entity's time scale).
    void PushSmallObjectsPass(DeltaTimer& timer);      // job: not suspended, flag bit 45
    void BeginFramePass(DeltaTimer& timer);            // main
    void BattleParametersPass(DeltaTimer& timer);      // main: not suspended, with battle parameters
    void DeferredRequestsPass(DeltaTimer& timer);      // main
    void VolumeContactsPass(DeltaTimer& timer);        // job: posted over the list
    void PushOutPass(DeltaTimer& timer);               // main: posted, then applied in list order
    void AirAndVerticalMotionPass(DeltaTimer& timer);  // main
    void GroundStatePass(DeltaTimer& timer);           // main: not suspended
    void ReactionsAndSurfacePass(DeltaTimer& timer);   // job: not suspended
    void FootContactTrackingPass(DeltaTimer& timer);   // job: posted over the list
    void FootContactEffectsPass(DeltaTimer& timer);    // job
    void GroundProbePass(DeltaTimer& timer);           // job: posted over the list

private:
    void RegisterFrameSteps();
    void UnregisterFrameSteps();
    bool m_stepsRegistered = false;
};

void RegisterCharacterComponentClasses();
