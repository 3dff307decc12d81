#pragma once
// AnimationComponentManager: the manager of the animation components (type 4): a pool of 512
// (growth 16) for characters and objects of categories 0-3 and 7-9. It requests a character's
// files while the entity is made (the character's file set, kept in the CharacterLoaderCache
// when asked), pulls the model, locator and detail-level components in with its own, and runs
// the fourteen frame steps that interleave the timeline players with the stages of the
// character physics scheduler. Main thread, except the posted steps (one component per item on
// the game's workers) and the two parallel jobs.
#include <cstdint>
#include <span>

#include "entity/components/AnimationComponent.h"
#include "entity/core/PooledComponentManager.h"
#include "game/services/PartyCharacterService.h"

class DeltaTimer;
enum class FrameStep : uint16_t;
class ResourceRequestSet;

// Also the party character service's listener: the files of a described character go to the
// service's request (registered from Initialize to Release).
class AnimationComponentManager final : public PooledComponentManager<AnimationComponent>, public PartyCharacterListener {
public:
    using PooledComponentManager::PooledComponentManager;
    ~AnimationComponentManager() override;

    bool Initialize() override;
    void Release() override;
    // The key's file set: the cached one, else built from the definition rows (and cached when
    // the rows ask to keep it); its files go to the request. False when the set cannot be built.
    bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                   ResourceRequestSet* request) override;
    void ReleaseCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context) override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void OnBeforeDestruction(EntityManager& manager, Entity& entity) override;
    // The files of a described character go to the request; nothing when a row is missing.
    void RequestDescribedCharacter(const DescribedCharacter& description, ResourceRequestSet* request) override;

    // The fourteen frame steps the manager attaches, in frame order.
    static std::span<const FrameStep> FrameSteps();

    // The frame steps, in frame order.
    void PostTimelineEvents(DeltaTimer& timer);
    void AdvanceTimelines(DeltaTimer& timer);
    void FinishTimelines(DeltaTimer& timer);
    void PostTimelineSteps(DeltaTimer& timer);
    void WaitBackgroundJobs(DeltaTimer& timer);
    void SampleLighting(DeltaTimer& timer);
    void PostUpdates(DeltaTimer& timer);
    void PostPositionSync(DeltaTimer& timer);
    void ReleaseBatches(DeltaTimer& timer);
    void ReadPhysicsStates(DeltaTimer& timer);
    void RunPhysicsStages(DeltaTimer& timer);
    void FinishInstantiation(DeltaTimer& timer);
    void FinishPhysicsFrame(DeltaTimer& timer);
    void PlaceSceneNodes(DeltaTimer& timer);

    bool WasTimeAdvanced() const { return m_timeAdvanced; }

private:
    void RegisterFrameSteps();
    void UnregisterFrameSteps();
    bool m_timeAdvanced = false;
    bool m_stepsRegistered = false;
    // The service the manager listens to, while it does.
    PartyCharacterService* m_partyService = nullptr;
};

// Binds the animation component's manager to its row before an entity manager is made.
void RegisterAnimationComponentClasses();
