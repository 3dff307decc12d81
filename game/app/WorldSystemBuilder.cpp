#include "game/app/WorldSystemBuilder.h"

#include <cstring>
#include <new>

#include "data/resource/Resource.h"
#include "data/resource/ResourceFactory.h"
#include "data/resource/MapDataKinds.h"
#include "data/resource/ResourceManager.h"
#include "render/movie/MovieRegistry.h"
#include "game/app/GameLoop.h"
#include "game/world/WorldObject.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "ui/UiStartUp.h"
#include "ai/AiGroupRegistry.h"
#include "ai/AiMoveTaskSystem.h"
#include "ai/AiQueryDirector.h"
#include "ai/AiUpdateScheduler.h"
#include "ai/CombatSlotManager.h"
#include "ai/EqsSlotRegistry.h"
#include "ai/EqsSystem.h"
#include "data/resource/CharacterLoaderCache.h"
#include "data/resource/ResourceCache.h"
#include "data/resource/ResourceRequestList.h"
#include "entity/core/EntityAnchor.h"
#include "entity/core/EntityHandleRegistry.h"
#include "entity/character/CharacterModelComponentClasses.h"
#include "ai/AiCombatComponentManager.h"
#include "entity/components/AchievementDefinitionSource.h"
#include "entity/components/AnimationComponentManager.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/components/CharacterSoundComponent.h"
#include "entity/components/ChildEntityComponent.h"
#include "entity/components/MagicSlotComponent.h"
#include "entity/components/SoundEmitterComponent.h"
#include "entity/core/EntityManager.h"
#include "entity/model/ModelExtensionSystem.h"
#include "entity/model/ModelSetResource.h"
#include "entity/model/MotionClockSystem.h"
#include "entity/scene/ScriptServices.h"
#include "entity/scene/SequenceCommands.h"
#include "game/app/GameServiceListeners.h"
#include "game/app/GraphicsPresetBridge.h"
#include "game/app/PracticeStageBridge.h"
#include "game/services/GraphicsPresetTargets.h"
#include "game/app/PlayerServiceBindings.h"
#include "game/app/TriggerVolumeBindings.h"
#include "game/app/AddOnContentManager.h"
#include "game/app/BlockingTaskGate.h"
#include "game/services/CharacterSkinSystem.h"
#include "game/services/CommandSequenceSystem.h"
#include "game/services/EquipmentManager.h"
#include "game/services/GraphicsPresetSystem.h"
#include "game/services/PracticeStageSystem.h"
#include "game/services/TargetPointManager.h"
#include "game/app/ReservedWorldSystem.h"
#include "gameplay/AbilityLevels.h"
#include "gameplay/AttachedObjectSystem.h"
#include "gameplay/BattleParameterSystemA.h"
#include "gameplay/BattleParameterSystemB.h"
#include "gameplay/CameraManager.h"
#include "gameplay/CharacterStatePool.h"
#include "gameplay/CombatSupportSystem.h"
#include "gameplay/DamageSystem.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/GameConditionManager.h"
#include "gameplay/HitDetectionSystem.h"
#include "gameplay/HitManager.h"
#include "gameplay/LeaderMovementParameters.h"
#include "gameplay/MagicManager.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerCameraSupportSystem.h"
#include "gameplay/PlayerController.h"
#include "gameplay/SlowMotionController.h"
#include "gameplay/SlowMotionSupportSystem.h"
#include "gameplay/StatusEffectSystem.h"
#include "nav/AiMovementSystem.h"
#include "nav/NavigationSystem.h"
#include "online/ActivityReporter.h"
#include "physics/CollisionQueryManager.h"
#include "physics/TriggerVolumeSystem.h"
#include "render/EnvironmentParameterStore.h"
#include "render/GraphicsExtensionHolder.h"
#include "render/GraphicsParameterManager.h"
#include "save/GameData.h"
#include "sound/SoundDirector.h"
#include "story/BattleResultManager.h"
#include "story/CharacterClipFactory.h"
#include "story/CharacterEffectClipFactory.h"
#include "story/EventActionSystem.h"
#include "story/EntityEventObjectManager.h"
#include "story/EventBus.h"
#include "story/EventClipFactory.h"
#include "story/EventDirector.h"
#include "story/FaceAnimationSystem.h"
#include "story/FlowComponentPool.h"
#include "story/InteractionManager.h"
#include "story/InteractionPointSystem.h"
#include "story/ItemInventory.h"
#include "story/PartyTalkManager.h"
#include "story/PlayRecordManager.h"
#include "story/PlayStatistics.h"
#include "story/ProgressConditionListener.h"
#include "story/ProgressQueue.h"
#include "story/QuestManager.h"
#include "story/QuestObjectiveSystem.h"
#include "story/ReservedGameDataListener.h"
#include "story/ScoreManager.h"
#include "story/ScriptSystem.h"
#include "story/StageModeSystem.h"
#include "story/StageRules.h"
#include "story/StageSelectSystem.h"
#include "story/TalkInstanceSystem.h"
#include "story/TalkManager.h"
#include "story/TimelineIdListRegistry.h"
#include "story/TimelineTypeContext.h"
#include "ui/GameMapDisplaySystem.h"
#include "ui/UiFlowManager.h"
#include "vfx/EffectManager.h"
#include "vfx/EffectPresetSystem.h"
#include "world/AmbientSpawnerSystem.h"
#include "world/DeferredRequestQueueSystem.h"
#include "world/DeferredRequestWorker.h"
#include "world/InteractiveObjectManager.h"
#include "world/MapManager.h"
#include "world/MapResourceSystem.h"
#include "world/PlacedObjectEventRelay.h"
#include "world/PlacedObjectRegistry.h"
#include "world/PlacedObjectWorldSystemA.h"
#include "world/PlacedObjectWorldSystemD.h"
#include "world/StageManager.h"
#include "world/StreamingLodSystem.h"
#include "world/WorldMapSystem.h"
#include "world/WorldSectorGrid.h"
#include "world/WorldStreamingSystem.h"

namespace {

GameServiceListeners g_gameServiceListeners;
GraphicsPresetBridge g_graphicsPresetBridge;
PracticeStageBridge g_practiceStageBridge;

template <class T, T** Global>
bool CreateRow()
{
    if (*Global != nullptr) {
        return false;
    }
    T* object = CreateWorldObject<T>();
    if (object == nullptr) {
        *Global = nullptr;
        return false;
    }
    *Global = object;
    return true;
}

template <class T, T** Global>
WorldSystem* GetRow()
{
    return *Global;
}

template <class T, T** Global>
void DestroyRow(uint32_t flags)
{
    DestroyWorldObject(*Global, flags);
}

template <class T, T** Global>
constexpr WorldObjectRow WorldRow(uint32_t row, const char* name)
{
    return WorldObjectRow{row, name, &CreateRow<T, Global>, &GetRow<T, Global>, &DestroyRow<T, Global>};
}

constexpr WorldObjectRow kSystemRows[] = {
    WorldRow<ResourceCache, &g_resourceCache>(4, "ResourceCache"),
    WorldRow<ResourceRequestList, &g_resourceRequestList>(5, "ResourceRequestList"),
    WorldRow<CharacterLoaderCache, &g_characterLoaderCache>(6, "CharacterLoaderCache"),
    WorldRow<BlockingTaskGate, &g_blockingTaskGate>(7, "BlockingTaskGate"),
    WorldRow<TimelineIdListRegistry, &g_timelineIdListRegistry>(8, "TimelineIdListRegistry"),
    WorldRow<SoundDirector, &g_soundDirector>(9, "SoundDirector"),
    WorldRow<GraphicsParameterManager, &g_graphicsParameterManager>(10, "GraphicsParameterManager"),
    WorldRow<EffectManager, &g_effectManager>(11, "EffectManager"),
    WorldRow<EffectPresetSystem, &g_effectPresetSystem>(12, "EffectPresetSystem"),
    WorldRow<EnvironmentParameterStore, &g_environmentParameterStore>(13, "EnvironmentParameterStore"),
    WorldRow<GraphicsExtensionHolder, &g_graphicsExtensionHolder>(14, "GraphicsExtensionHolder"),
    WorldRow<CollisionQueryManager, &g_collisionQueryManager>(15, "CollisionQueryManager"),
    WorldRow<UiFlowManager, &g_uiFlowManager>(16, "UiFlowManager"),
    WorldRow<TriggerVolumeSystem, &g_triggerVolumeSystem>(17, "TriggerVolumeSystem"),
    WorldRow<EventBus, &g_eventBus>(18, "EventBus"),
    WorldRow<EntityManager, &g_entityManager>(19, "EntityManager"),
    WorldRow<EventDirector, &g_eventDirector>(20, "EventDirector"),
    WorldRow<WorldStreamingSystem, &g_worldStreamingSystem>(21, "WorldStreamingSystem"),
    WorldRow<NavigationSystem, &g_navigationSystem>(22, "NavigationSystem"),
    WorldRow<PlacedObjectRegistry, &g_placedObjectRegistry>(23, "PlacedObjectRegistry"),
    WorldRow<WorldSectorGrid, &g_worldSectorGrid>(24, "WorldSectorGrid"),
    WorldRow<MapResourceSystem, &g_mapResourceSystem>(25, "MapResourceSystem"),
    WorldRow<StreamingLodSystem, &g_streamingLodSystem>(26, "StreamingLodSystem"),
    WorldRow<PlacedObjectWorldSystemA, &g_placedObjectWorldSystemA>(27, "PlacedObjectWorldSystemA"),
    WorldRow<MotionClockSystem, &g_motionClockSystem>(28, "MotionClockSystem"),
    WorldRow<TargetPointManager, &g_targetPointManager>(29, "TargetPointManager"),
    WorldRow<EqsSystem, &g_eqsSystem>(30, "EqsSystem"),
    WorldRow<GameData, &g_gameData>(31, "GameData"),
    WorldRow<CameraManager, &g_cameraManager>(32, "CameraManager"),
    WorldRow<EntityAnchor, &g_entityAnchor>(33, "EntityAnchor"),
    WorldRow<PlayerController, &g_playerController>(34, "PlayerController"),
    WorldRow<FeatureRestrictions, &g_featureRestrictions>(35, "FeatureRestrictions"),
    WorldRow<EquipmentManager, &g_equipmentManager>(36, "EquipmentManager"),
    WorldRow<ItemInventory, &g_itemInventory>(37, "ItemInventory"),
    WorldRow<SlowMotionController, &g_slowMotionController>(38, "SlowMotionController"),
    WorldRow<HitDetectionSystem, &g_hitDetectionSystem>(39, "HitDetectionSystem"),
    WorldRow<CombatSupportSystem, &g_combatSupportSystem>(40, "CombatSupportSystem"),
    WorldRow<DamageSystem, &g_damageSystem>(41, "DamageSystem"),
    WorldRow<HitManager, &g_hitManager>(42, "HitManager"),
    WorldRow<AbilityLevels, &g_abilityLevels>(43, "AbilityLevels"),
    WorldRow<PlayStatistics, &g_playStatistics>(44, "PlayStatistics"),
    WorldRow<AttachedObjectSystem, &g_attachedObjectSystem>(45, "AttachedObjectSystem"),
    WorldRow<TalkInstanceSystem, &g_talkInstanceSystem>(46, "TalkInstanceSystem"),
    WorldRow<EventActionSystem, &g_eventActionSystem>(47, "EventActionSystem"),
    WorldRow<PartyTalkManager, &g_partyTalkManager>(48, "PartyTalkManager"),
    WorldRow<TalkManager, &g_talkManager>(49, "TalkManager"),
    WorldRow<InteractionManager, &g_interactionManager>(50, "InteractionManager"),
    WorldRow<CommandSequenceSystem, &g_commandSequenceSystem>(51, "CommandSequenceSystem"),
    WorldRow<ModelExtensionSystem, &g_modelExtensionSystem>(52, "ModelExtensionSystem"),
    WorldRow<PartySystem, &g_partySystem>(53, "PartySystem"),
    WorldRow<GameConditionManager, &g_gameConditionManager>(54, "GameConditionManager"),
    WorldRow<ReservedWorldSystem, &g_reservedWorldSystem>(55, "ReservedWorldSystem"),
    WorldRow<StageManager, &g_stageManager>(56, "StageManager"),
    WorldRow<MagicManager, &g_magicManager>(57, "MagicManager"),
    WorldRow<FaceAnimationSystem, &g_faceAnimationSystem>(58, "FaceAnimationSystem"),
    WorldRow<TimelineTypeContext, &g_characterTimelineContext>(59, "TimelineTypeContext"),
    WorldRow<TimelineTypeContext, &g_characterEffectTimelineContext>(60, "TimelineTypeContext"),
    WorldRow<TimelineTypeContext, &g_eventTimelineContext>(61, "TimelineTypeContext"),
    WorldRow<EntityHandleRegistry, &g_entityHandleRegistry>(62, "EntityHandleRegistry"),
    WorldRow<CharacterStatePool, &g_characterStatePool>(63, "CharacterStatePool"),
    WorldRow<AiGroupRegistry, &g_aiGroupRegistry>(64, "AiGroupRegistry"),
    WorldRow<CombatSlotManager, &g_combatSlotManager>(65, "CombatSlotManager"),
    WorldRow<InteractiveObjectManager, &g_interactiveObjectManager>(66, "InteractiveObjectManager"),
    WorldRow<InteractionPointSystem, &g_interactionPointSystem>(67, "InteractionPointSystem"),
    WorldRow<QuestManager, &g_questManager>(68, "QuestManager"),
    WorldRow<QuestObjectiveSystem, &g_questObjectiveSystem>(69, "QuestObjectiveSystem"),
    WorldRow<AiQueryDirector, &g_aiQueryDirector>(70, "AiQueryDirector"),
    WorldRow<FlowComponentPool, &g_flowComponentPool>(71, "FlowComponentPool"),
    WorldRow<AiUpdateScheduler, &g_aiUpdateScheduler>(72, "AiUpdateScheduler"),
    WorldRow<AiMovementSystem, &g_aiMovementSystem>(73, "AiMovementSystem"),
    WorldRow<CharacterClipFactory, &g_characterClipFactory>(74, "CharacterClipFactory"),
    WorldRow<CharacterEffectClipFactory, &g_characterEffectClipFactory>(75, "CharacterEffectClipFactory"),
    WorldRow<EventClipFactory, &g_eventClipFactory>(76, "EventClipFactory"),
    WorldRow<WorldMapSystem, &g_worldMapSystem>(77, "WorldMapSystem"),
    WorldRow<GameMapDisplaySystem, &g_gameMapDisplaySystem>(78, "GameMapDisplaySystem"),
    WorldRow<BattleParameterSystemB, &g_battleParameterSystemB>(79, "BattleParameterSystemB"),
    WorldRow<BattleParameterSystemA, &g_battleParameterSystemA>(80, "BattleParameterSystemA"),
    WorldRow<StatusEffectSystem, &g_statusEffectSystem>(81, "StatusEffectSystem"),
    WorldRow<EqsSlotRegistry, &g_eqsSlotRegistry>(82, "EqsSlotRegistry"),
    WorldRow<ScriptSystem, &g_scriptSystem>(83, "ScriptSystem"),
    WorldRow<DeferredRequestWorker, &g_deferredRequestWorker>(84, "DeferredRequestWorker"),
    WorldRow<MapManager, &g_mapManager>(85, "MapManager"),
    WorldRow<AiMoveTaskSystem, &g_aiMoveTaskSystem>(86, "AiMoveTaskSystem"),
    WorldRow<AmbientSpawnerSystem, &g_ambientSpawnerSystem>(87, "AmbientSpawnerSystem"),
    WorldRow<DeferredRequestQueueSystem, &g_deferredRequestQueueSystem>(88, "DeferredRequestQueueSystem"),
    WorldRow<BattleResultManager, &g_battleResultManager>(89, "BattleResultManager"),
    WorldRow<LeaderMovementParameters, &g_leaderMovementParameters>(90, "LeaderMovementParameters"),
    WorldRow<ActivityReporter, &g_activityReporter>(91, "ActivityReporter"),
    WorldRow<ProgressQueue, &g_progressQueue>(92, "ProgressQueue"),
    WorldRow<PracticeStageSystem, &g_practiceStageSystem>(93, "PracticeStageSystem"),
    WorldRow<PlayRecordManager, &g_playRecordManager>(94, "PlayRecordManager"),
    WorldRow<StageSelectSystem, &g_stageSelectSystem>(95, "StageSelectSystem"),
    WorldRow<SlowMotionSupportSystem, &g_slowMotionSupportSystem>(96, "SlowMotionSupportSystem"),
    WorldRow<PlacedObjectWorldSystemD, &g_placedObjectWorldSystemD>(97, "PlacedObjectWorldSystemD"),
    WorldRow<StageRules, &g_stageRules>(98, "StageRules"),
    WorldRow<StageModeSystem, &g_stageModeSystem>(99, "StageModeSystem"),
    WorldRow<PlacedObjectEventRelay, &g_placedObjectEventRelay>(100, "PlacedObjectEventRelay"),
    WorldRow<ScoreManager, &g_scoreManager>(101, "ScoreManager"),
    WorldRow<CharacterSkinSystem, &g_characterSkinSystem>(102, "CharacterSkinSystem"),
    WorldRow<ReservedGameDataListener, &g_reservedGameDataListener>(103, "ReservedGameDataListener"),
    WorldRow<AddOnContentManager, &g_addOnContentManager>(104, "AddOnContentManager"),
    WorldRow<ProgressConditionListener, &g_progressConditionListener>(105, "ProgressConditionListener"),
    WorldRow<PlayerCameraSupportSystem, &g_playerCameraSupportSystem>(106, "PlayerCameraSupportSystem"),
    WorldRow<GraphicsPresetSystem, &g_graphicsPresetSystem>(107, "GraphicsPresetSystem"),
    WorldRow<AchievementDefinitionSource, &g_achievementDefinitionSource>(108, "AchievementDefinitionSource"),
    WorldRow<EntityEventObjectManager, &g_entityEventObjectManager>(109, "EntityEventObjectManager"),
};

static_assert(sizeof(kSystemRows) / sizeof(kSystemRows[0]) ==
              WorldSystemBuilder::kLastRow - WorldSystemBuilder::kFirstSystemRow + 1);

constexpr const char* kResourceKinds[WorldSystemBuilder::kResourceKindCount] = {
    "mpb", "vatb", "ssb", "tnb", "vglb", "veb", "epb", "srb", "psb", "mgb", "emcb",
};

// The resource of the map and world kinds until their subsystems give each kind its own class.
Resource* CreateWorldFileResource(void*, void*)
{
    return new (std::nothrow) Resource();
}

}  // namespace

const WorldObjectRow* WorldSystemBuilder::SystemRows()
{
    return kSystemRows;
}

uint32_t WorldSystemBuilder::SystemRowCount()
{
    return static_cast<uint32_t>(sizeof(kSystemRows) / sizeof(kSystemRows[0]));
}

const char* const* WorldSystemBuilder::ResourceKindExtensions()
{
    return kResourceKinds;
}

void WorldSystemBuilder::Notify(WorldBuildObserver::Event event, const WorldObjectRow& row) const
{
    if (m_observer != nullptr) {
        m_observer->OnWorldEvent(event, row.row, row.name);
    }
}

void WorldSystemBuilder::RegisterResourceKinds()
{
    ResourceManager* manager = ResourceManager::Get();
    if (manager == nullptr) {
        return;
    }
    for (const char* extension : kResourceKinds) {
        ResourceFactory factory = MapDataKindFactory(extension);
        if (std::strcmp(extension, "ssb") == 0) {
            factory = ResourceFactory::Make(&CreateSsbResource);
        }
        (void)manager->RegisterKind(factory.IsEmpty() ? ResourceFactory::Make(&CreateWorldFileResource) : factory,
                                    extension);
    }
}

void WorldSystemBuilder::UseSharedAllocator()
{
    // World objects come from the memory manager's third shared heap once the platform runs one;
    // an interface installed already (tests) stays.
    if (world_object_detail::g_installedAllocator != nullptr) {
        return;
    }
    MemoryManager* memory = GetMemoryManager();
    HeapAllocator* heap = memory != nullptr ? memory->GetLargeSharedAllocator() : nullptr;
    if (heap != nullptr) {
        SetWorldObjectAllocator(heap->GetRef());
        m_installedSharedAllocator = true;
    }
}

bool WorldSystemBuilder::CreateFrontObjects()
{
    UseSharedAllocator();
    // Rows 1 and 2 are no world systems: the passes never see them.
    static constexpr WorldObjectRow kMovieRow{1, "MovieRegistry", nullptr, nullptr, nullptr};
    static constexpr WorldObjectRow kUiRow{2, "UiStartUp", nullptr, nullptr, nullptr};
    // The movie list may exist from an earlier build; without it only movies are lost.
    if (g_movieRegistry == nullptr && CreateRow<MovieRegistry, &g_movieRegistry>()) {
        Notify(WorldBuildObserver::Event::kCreate, kMovieRow);
        // Without a renderer (no frame draws yet) the players are only stepped, never shown.
        (void)g_movieRegistry->RegisterRenderHook();
    }
    RegisterResourceKinds();
    if (!CreateRow<UiStartUp, &g_uiStartUp>()) {
        return false;
    }
    Notify(WorldBuildObserver::Event::kCreate, kUiRow);
    return true;
}

bool WorldSystemBuilder::CreateWorldSystems(GameLoop& loop)
{
    // The entity manager's component set takes the bound classes when it is made.
    RegisterCharacterComponentClasses();
    RegisterCharacterModelComponentClasses();
    RegisterAnimationComponentClasses();
    RegisterCharacterSoundComponentClasses();
    RegisterSoundEmitterComponentClasses();
    RegisterMagicSlotComponentClasses();
    RegisterChildEntityComponentClasses();
    RegisterAiComponentClasses();
    for (const WorldObjectRow& row : kSystemRows) {
        if (!row.create()) {
            return false;
        }
        Notify(WorldBuildObserver::Event::kCreate, row);
        loop.AddWorldSystem(row.get());
    }
    g_addOnContentManager->SetPlatformState(m_platformState);
    // The shared services below the subsystems hear the stage and the events through the
    // assembly; the command sequences get their world commands from the entity layer.
    g_gameServiceListeners.Attach();
    g_graphicsPresetTargets = &g_graphicsPresetBridge;
    g_practiceStageWorld = &g_practiceStageBridge;
    // The skin system and the equipment manager reach the world through the assembly.
    g_playerServiceBindings.Install();
    TriggerVolumeBindings::Install();
    RegisterSequenceCommands();
    // The script system's shared services come from the entity layer above it.
    MemoryManager* memory = GetMemoryManager();
    HeapAllocator* shared = memory != nullptr ? memory->GetDefaultSharedAllocator() : nullptr;
    return InstallScriptServices(*g_scriptSystem, shared != nullptr ? shared->GetRef() : GetWorldObjectAllocator());
}

bool WorldSystemBuilder::RunInitializePass()
{
    for (const WorldObjectRow& row : kSystemRows) {
        WorldSystem* system = row.get();
        if (system == nullptr) {
            continue;
        }
        Notify(WorldBuildObserver::Event::kInitialize, row);
        if (!system->Initialize()) {
            return false;
        }
    }
    return true;
}

bool WorldSystemBuilder::FinishStartUp()
{
    return g_uiStartUp != nullptr && g_uiStartUp->Initialize();
}

void WorldSystemBuilder::RunShutdownPass()
{
    g_gameServiceListeners.Detach();
    g_graphicsPresetTargets = nullptr;
    g_practiceStageWorld = nullptr;
    for (uint32_t i = SystemRowCount(); i-- > 0;) {
        if (WorldSystem* system = kSystemRows[i].get()) {
            Notify(WorldBuildObserver::Event::kShutdown, kSystemRows[i]);
            system->Shutdown();
        }
    }
    // The UI start-up object outlives the world systems, but the game data goes with them.
    if (g_uiStartUp != nullptr) {
        g_uiStartUp->StopListening();
    }
}

void WorldSystemBuilder::RunPostShutdownPass()
{
    for (uint32_t i = SystemRowCount(); i-- > 0;) {
        if (WorldSystem* system = kSystemRows[i].get()) {
            Notify(WorldBuildObserver::Event::kPostShutdown, kSystemRows[i]);
            system->PostShutdown();
        }
    }
}

void WorldSystemBuilder::RunDestroyPass()
{
    for (uint32_t i = SystemRowCount(); i-- > 0;) {
        if (kSystemRows[i].get() != nullptr) {
            Notify(WorldBuildObserver::Event::kDestroy, kSystemRows[i]);
            kSystemRows[i].destroy(kWorldObjectFree);
        }
    }
    g_playerServiceBindings.Uninstall();
    TriggerVolumeBindings::Uninstall();
}

void WorldSystemBuilder::DestroyFrontObjects()
{
    DestroyWorldObject(g_uiStartUp);
    DestroyWorldObject(g_movieRegistry);
    if (m_installedSharedAllocator) {
        SetWorldObjectAllocator(nullptr);
        m_installedSharedAllocator = false;
    }
}

void WorldSystemBuilder::OnDataTablesLoaded()
{
    if (g_addOnContentManager != nullptr) {
        g_addOnContentManager->RegisterContentPaths();
    }
}

void WorldSystemBuilder::OnDataTablesReady()
{
    if (g_addOnContentManager != nullptr) {
        g_addOnContentManager->OnDataTablesReady();
    }
}
