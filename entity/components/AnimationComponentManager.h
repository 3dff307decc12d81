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
#include "game/services/SkinListener.h"

class DeltaTimer;
enum class FrameStep : uint16_t;
class ResourceRequestSet;

class CharacterSkinSystem;

// Also a listener of the character skin system, the service that prepares characters outside
// entity creation: the files of a described character (a skin key: origin id, character id,
// variant and the two appearance keys) go to the service's request (registered from Initialize
// to Release); its other questions are answered "done".
class AnimationComponentManager final : public PooledComponentManager<AnimationComponent>, public SkinListener {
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
    void RequestDescribedCharacter(const SkinKey& description, ResourceRequestSet* request);

    // SkinListener.
    void PrepareSkin(const SkinKey& key, ResourceRequestSet* request) override { RequestDescribedCharacter(key, request); }
    void ReleaseSkin(const SkinKey&) override {}
    bool IsSkinLoaded(const SkinKey&) override { return true; }
    void AfterSlotChange(uint64_t, uint32_t) override {}
    void BeforeSlotChange(uint64_t, uint32_t) override {}
    bool IsIdle() override { return true; }
    bool IsSlotChangeDone(uint32_t) override { return true; }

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
    // The skin system the manager listens to, while it does.
    CharacterSkinSystem* m_skinSystem = nullptr;
};

// Binds the animation component's manager to its row before an entity manager is made.
void RegisterAnimationComponentClasses();
