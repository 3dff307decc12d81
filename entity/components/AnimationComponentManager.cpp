#include "entity/components/AnimationComponentManager.h"

#include <cstring>
#include <new>

#include "data/resource/CharacterFileSet.h"
#include "data/resource/CharacterLoaderCache.h"
#include "entity/character/CharacterResourceLoader.h"
#include "entity/character/DetailLevelComponent.h"
#include "entity/components/AnimationCalls.h"
#include "entity/core/CharacterPreparation.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "game/jobs/GameJobSystem.h"
#include "game/services/CharacterSkinSystem.h"
#include "game/loop/FrameStepRegistry.h"
#include "physics/CharacterPhysicsScheduler.h"
#include "physics/PhysicsModule.h"
#include "platform/core/DeltaTimer.h"
#include "story/CharacterAnimationBinding.h"

namespace animation_manager {

constexpr uint32_t kAnimationRow = 3;
constexpr uint32_t kDescribedSourceOriginId = 9;

uint32_t Word(const DataRow* row, uint32_t at) { return RowWord(row, at / 4); }

const DataRow* PresentRow(const OriginRows& rows, OriginRowSlot slot)
{
    return rows.Get(slot);
}

bool Skipped(const AnimationComponent& component)
{
    const Entity* entity = component.GetEntity();
    const CharacterAnimationBinding* binding = component.GetBinding();
    return entity == nullptr || binding == nullptr || (binding->flags & CharacterAnimationBinding::kFlagDisabled) != 0 ||
           entity->IsBeingRemoved();
}

template <void (AnimationComponentManager::*Step)(DeltaTimer&)>
void RunAnimationStep(void* manager, DeltaTimer& timer)
{
    (static_cast<AnimationComponentManager*>(manager)->*Step)(timer);
}

template <void (AnimationComponentManager::*Step)(DeltaTimer&)>
void AttachAnimationStep(AnimationComponentManager* manager, FrameStep step, bool job)
{
    FrameDelegate delegate;
    if (job) {
        delegate.BindMember<AnimationComponentManager, Step>(manager);
    } else {
        delegate.BindObjectFunction(manager, &RunAnimationStep<Step>);
    }
    RegisterFrameStep(step, delegate);
}

constexpr FrameStep kAnimationSteps[] = {
    FrameStep::kAnimationComponentManagerStep1,  FrameStep::kAnimationComponentManagerStep2,
    FrameStep::kAnimationComponentManagerStep3,  FrameStep::kAnimationComponentManagerStep4,
    FrameStep::kAnimationComponentManagerStep5,  FrameStep::kAnimationComponentManagerStep6,
    FrameStep::kAnimationComponentManagerStep7,  FrameStep::kAnimationComponentManagerStep8,
    FrameStep::kAnimationComponentManagerStep9,  FrameStep::kAnimationComponentManagerStep10,
    FrameStep::kAnimationComponentManagerStep11, FrameStep::kAnimationComponentManagerStep12,
    FrameStep::kAnimationComponentManagerStep13, FrameStep::kAnimationComponentManagerStep14,
};

ComponentManager* MakeAnimationManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) AnimationComponentManager(info);
}

}  // namespace animation_manager

using namespace animation_manager;

std::span<const FrameStep> AnimationComponentManager::FrameSteps()
{
    return kAnimationSteps;
}

AnimationComponentManager::~AnimationComponentManager()
{
    UnregisterFrameSteps();
    if (m_skinSystem != nullptr) {
        m_skinSystem->RemoveSkinListener(this);
    }
}

bool AnimationComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    RegisterFrameSteps();
    if (g_characterSkinSystem != nullptr && m_skinSystem == nullptr) {
        m_skinSystem = g_characterSkinSystem;
        m_skinSystem->AddSkinListener(this);
    }
    return true;
}

void AnimationComponentManager::Release()
{
    if (m_skinSystem != nullptr) {
        m_skinSystem->RemoveSkinListener(this);
        m_skinSystem = nullptr;
    }
    UnregisterFrameSteps();
    PooledComponentManager::Release();
}

void AnimationComponentManager::RegisterFrameSteps()
{
    using M = AnimationComponentManager;
    constexpr bool kJob = true;
    constexpr bool kCall = false;
    AttachAnimationStep<&M::PostTimelineEvents>(this, FrameStep::kAnimationComponentManagerStep1, kCall);
    AttachAnimationStep<&M::AdvanceTimelines>(this, FrameStep::kAnimationComponentManagerStep2, kCall);
    AttachAnimationStep<&M::FinishTimelines>(this, FrameStep::kAnimationComponentManagerStep3, kCall);
    AttachAnimationStep<&M::PostTimelineSteps>(this, FrameStep::kAnimationComponentManagerStep4, kCall);
    AttachAnimationStep<&M::WaitBackgroundJobs>(this, FrameStep::kAnimationComponentManagerStep5, kCall);
    AttachAnimationStep<&M::SampleLighting>(this, FrameStep::kAnimationComponentManagerStep6, kJob);
    AttachAnimationStep<&M::PostUpdates>(this, FrameStep::kAnimationComponentManagerStep7, kCall);
    AttachAnimationStep<&M::PostPositionSync>(this, FrameStep::kAnimationComponentManagerStep8, kCall);
    AttachAnimationStep<&M::ReleaseBatches>(this, FrameStep::kAnimationComponentManagerStep9, kCall);
    AttachAnimationStep<&M::ReadPhysicsStates>(this, FrameStep::kAnimationComponentManagerStep10, kCall);
    AttachAnimationStep<&M::RunPhysicsStages>(this, FrameStep::kAnimationComponentManagerStep11, kCall);
    AttachAnimationStep<&M::FinishInstantiation>(this, FrameStep::kAnimationComponentManagerStep12, kCall);
    AttachAnimationStep<&M::FinishPhysicsFrame>(this, FrameStep::kAnimationComponentManagerStep13, kCall);
    AttachAnimationStep<&M::PlaceSceneNodes>(this, FrameStep::kAnimationComponentManagerStep14, kJob);
    m_stepsRegistered = true;
}

void AnimationComponentManager::UnregisterFrameSteps()
{
    if (!m_stepsRegistered) {
        return;
    }
    for (FrameStep step : kAnimationSteps) {
        UnregisterFrameStep(step);
    }
    m_stepsRegistered = false;
}

bool AnimationComponentManager::CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                                          ResourceRequestSet* request)
{
    const bool option = key.option != 0;
    if (g_characterLoaderCache != nullptr) {
        if (const CharacterFileSet* found = g_characterLoaderCache->Find(key, false)) {
            CharacterFileSet::AddToRequestList(*found, request, option);
            return true;
        }
    }
    auto* set = new (std::nothrow) CharacterFileSet;
    if (set == nullptr) {
        return false;
    }
    set->Clear();
    const auto override = static_cast<int32_t>(key.timelineSetOverride);
    const OriginRows& rows = context.rows;
    bool ok = true;
    if (const DataRow* row = PresentRow(rows, kRowTable26)) {
        const CharacterResourceLoader loader = CharacterResourceLoader::FromCharacter(Word(row, 12), Word(row, 16));
        ok = ok && loader.RequestWeaponTimelines(Word(row, 20), Word(row, 24), override, !option, set);
    }
    if (const DataRow* row = PresentRow(rows, kRowTable37)) {
        const CharacterResourceLoader loader =
            CharacterResourceLoader::FromCharacter(Word(row, 8), Word(row, 12), Word(row, 80), Word(row, 84));
        ok = ok && loader.RequestModelFiles(true, !option, override, set);
    }
    const struct {
        OriginRowSlot slot;
        bool withAnimations;
    } others[] = {{kRowTable28, false}, {kRowTable368, false}, {kRowTable457, !option}, {kRowTable540, !option}};
    for (const auto& other : others) {
        if (const DataRow* row = PresentRow(rows, other.slot)) {
            const CharacterResourceLoader loader = CharacterResourceLoader::FromCharacter(Word(row, 4), Word(row, 8));
            ok = ok && loader.RequestModelFiles(false, other.withAnimations, override, set);
        }
    }
    // Without any definition row there is no character to request.
    ok = ok && set->variantRow != nullptr;
    if (ok) {
        // The set is kept for as long as the key's shared resources: the component binds the
        // same names later, and ReleaseCharacterResources lets it go with them.
        const CharacterFileSet* stored = g_characterLoaderCache != nullptr ? g_characterLoaderCache->FindOrInsert(key, *set) : set;
        CharacterFileSet::AddToRequestList(*stored, request, option);
    }
    delete set;
    return ok;
}

void AnimationComponentManager::ReleaseCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext&)
{
    if (g_characterLoaderCache != nullptr) {
        g_characterLoaderCache->Erase(key);
    }
}

void AnimationComponentManager::RequestDescribedCharacter(const SkinKey& description, ResourceRequestSet* request)
{
    CharacterFileSet set;
    set.Clear();
    const CharacterResourceLoader loader = CharacterResourceLoader::FromCharacter(
        description.characterId, description.variantId, description.modelId, description.modelSubId);
    const uint32_t rowId = OriginRowId(description.originId);
    bool ok = false;
    switch (OriginKind(description.originId)) {
    case 1:
        if (const DataRow* row = FindTableRow(26, rowId)) {
            ok = loader.RequestWeaponTimelines(Word(row, 20), Word(row, 24), 0, false, &set);
        }
        break;
    case 2: ok = FindTableRow(37, rowId) != nullptr && loader.RequestModelFiles(true, false, 0, &set); break;
    case 3: ok = FindTableRow(28, rowId) != nullptr && loader.RequestModelFiles(false, false, 0, &set); break;
    case 9: ok = FindTableRow(540, rowId) != nullptr && loader.RequestModelFiles(false, false, 0, &set); break;
    default: break;
    }
    if (ok) {
        CharacterFileSet::AddToRequestList(set, request, false);
    }
}

void AnimationComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows)
{
    constexpr OriginRowSlot kCharacterSlots[] = {kRowTable26, kRowTable37, kRowTable28, kRowTable457, kRowTable368, kRowTable540};
    for (OriginRowSlot slot : kCharacterSlots) {
        if (rows.Get(slot) != nullptr) {
            mask.Set(g_componentTypeIndex<AnimationComponent>);
        }
    }
    if (request.originId == kDescribedSourceOriginId) {
        mask.Set(g_componentTypeIndex<AnimationComponent>);
    }
    if (mask.Test(g_componentTypeIndex<AnimationComponent>)) {
        mask.Set(g_componentTypeIndex<ModelComponent>);
        mask.Set(g_componentTypeIndex<LocatorComponent>);
        mask.Set(g_componentTypeIndex<DetailLevelComponent>);
    }
}

void AnimationComponentManager::OnBeforeDestruction(EntityManager&, Entity& entity)
{
    if (AnimationComponent* component = Find(entity.GetId())) {
        component->Detach();
    }
}

// The frame steps.

void AnimationComponentManager::PostTimelineEvents(DeltaTimer&)
{
    DispatchComponentPass<AnimationTimelineEventCall>(GetLiveList());
}

void AnimationComponentManager::AdvanceTimelines(DeltaTimer& timer)
{
    for (uint64_t i = 0; i < GetLiveList().Size(); ++i) {
        AnimationComponent& component = *GetLive(i);
        DeltaTimer scaled = timer;
        if (component.GetEntity() != nullptr) {
            component.GetEntity()->GetTimeScale(scaled);
        }
        CharacterTimelinePlayer& player = component.GetTimelinePlayer();
        if (Skipped(component) || player.paused != 0) {
            continue;
        }
        player.ResolvePose(0);
        const double dt = (player.playFlags & CharacterTimelinePlayer::kFrozenFlag) != 0
                              ? 0.0
                              : scaled.DeltaSeconds() * static_cast<double>(player.speed);
        player.StartPendingAction();
        player.AdvanceTracks(dt > 0.0 ? dt : 0.0);
    }
}

void AnimationComponentManager::FinishTimelines(DeltaTimer&)
{
    for (uint64_t i = 0; i < GetLiveList().Size(); ++i) {
        AnimationComponent& component = *GetLive(i);
        if (!Skipped(component) && component.GetTimelinePlayer().paused == 0) {
            component.GetTimelinePlayer().FinishTracks();
        }
    }
}

void AnimationComponentManager::PostTimelineSteps(DeltaTimer& timer)
{
    DispatchComponentPass<AnimationTimelineStepCall>(GetLiveList(), timer);
}

void AnimationComponentManager::WaitBackgroundJobs(DeltaTimer&)
{
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->WaitBackgroundJobs();
    }
}

void AnimationComponentManager::SampleLighting(DeltaTimer&)
{
    for (uint64_t i = 0; i < GetLiveList().Size(); ++i) {
        GetLive(i)->SampleLighting();
    }
}

void AnimationComponentManager::PostUpdates(DeltaTimer& timer)
{
    const double dt = timer.DeltaSeconds();
    m_timeAdvanced = dt > 0.0;
    DispatchComponentPass<AnimationUpdateCall>(GetLiveList(), timer);
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->PassTimeStep(static_cast<float>(dt > 0.0 ? dt : 0.0));
        g_characterPhysicsScheduler->StartOn(g_gameJobSystem != nullptr ? g_gameJobSystem->GamePool() : nullptr);
    }
}

void AnimationComponentManager::PostPositionSync(DeltaTimer&)
{
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->AllowBatches();
    }
    DispatchComponentPass<AnimationPositionSyncCall>(GetLiveList());
}

void AnimationComponentManager::ReleaseBatches(DeltaTimer&)
{
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->ReleaseBatches();
    }
}

void AnimationComponentManager::ReadPhysicsStates(DeltaTimer&)
{
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->WaitChains();
    }
    for (uint64_t i = 0; i < GetLiveList().Size(); ++i) {
        GetLive(i)->ReadPhysicsState(m_timeAdvanced);
    }
}

void AnimationComponentManager::RunPhysicsStages(DeltaTimer&)
{
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->WaitFrame();
        g_characterPhysicsScheduler->StartInstantiation();
    }
}

void AnimationComponentManager::FinishInstantiation(DeltaTimer&)
{
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->FinishInstantiation();
    }
}

void AnimationComponentManager::FinishPhysicsFrame(DeltaTimer&)
{
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->HelpIndependent();
        g_characterPhysicsScheduler->WaitPumps();
        g_characterPhysicsScheduler->EndFrame();
    }
    if (PhysicsModule* module = PhysicsModule::Get()) {
        module->FlushMemoryStatistics();
    }
}

void AnimationComponentManager::PlaceSceneNodes(DeltaTimer&)
{
    for (uint64_t i = 0; i < GetLiveList().Size(); ++i) {
        GetLive(i)->PlaceSceneNode();
    }
}

void RegisterAnimationComponentClasses()
{
    BindComponentClass(kAnimationRow, &MakeAnimationManager);
    // Queued characters get their binding made ahead of the entity by the same set-up.
    EntityCharacterPreparation::SetBindingSetup(&AnimationComponent::PrepareCharacterBinding);
}
