#include "entity/character/CharacterModelManagers.h"

#include <algorithm>

#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/resource/ResourceRequestSet.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "game/loop/FrameStepRegistry.h"
#include "gameplay/PlayerController.h"
#include "story/EventBus.h"
#include "world/MapManager.h"

namespace {

// Character row (data table 26) bytes the managers read.
constexpr uint32_t kRowKindAt = 4;
constexpr uint32_t kRowStatusAt = 100;
constexpr uint32_t kRowRenderModelAt = 192;
constexpr uint32_t kRowGroupAt = 288;
// Resource row (the character variant row, data table 482): the offset of the magic dependency
// name.
constexpr uint32_t kResourceDependencyNameAt = 88;

const DataRow* CharacterRow(const OriginRows& rows)
{
    const DataRow* row = rows.Get(kRowTable26);
    return row != nullptr && row->GetData() != nullptr ? row : nullptr;
}

const DataRow* ObjectRow(const OriginRows& rows)
{
    const DataRow* row = rows.Get(kRowTable37);
    return row != nullptr && row->GetData() != nullptr ? row : nullptr;
}


bool IsDependentBodyKind(uint32_t kind)
{
    return kind == 7 || kind == 8;
}

// The magic dependency name of a resource row, read only inside its table's bytes; "" for none.
const char* DependencyName(const DataRow* resourceRow)
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kCharacterVariantTable) : nullptr;
    if (resourceRow == nullptr || table == nullptr || !table->IsUsable()) {
        return "";
    }
    return resourceRow->GetText(kResourceDependencyNameAt, *table);
}

CharacterResourceKey DependencyKeyOf(uint32_t originId)
{
    return CharacterResourceKey{originId, 0, 0};
}

}  // namespace

// The combat component manager.

CharacterCombatComponentManager::~CharacterCombatComponentManager() { RemoveListeners(); }

bool CharacterCombatComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    if (g_eventBus != nullptr) {
        g_eventBus->AddListener(this);
    }
    if (g_mapManager != nullptr) {
        g_mapManager->AddListener(this);
    }
    m_listening = true;
    FrameDelegate update;
    update.BindMember<CharacterCombatComponentManager, &CharacterCombatComponentManager::UpdatePass>(this);
    m_stepRegistered = RegisterFrameStep(FrameStep::kComponentType31ManagerStep1, update);
    FrameDelegate refresh;
    refresh.BindMember<CharacterCombatComponentManager, &CharacterCombatComponentManager::RefreshPass>(this);
    m_refreshRegistered = RegisterFrameStep(FrameStep::kComponentType31ManagerStep2, refresh);
    return true;
}

void CharacterCombatComponentManager::RefreshPass(DeltaTimer&)
{
    for (Component* component : GetLiveList()) {
        auto* combat = ComponentAs<CharacterCombatComponent>(component);
        combat->RefreshRestrictions();
        combat->RefreshPresentation();
    }
}

void CharacterCombatComponentManager::UpdatePass(DeltaTimer& timer)
{
    const uint32_t playerId = g_playerController != nullptr ? g_playerController->controlledEntityId : 0;
    CharacterCombatComponent* player = playerId != 0 ? Find(playerId) : nullptr;
    // The frame's global time (ticks of 1/300000 s), for the timers that ignore time scales.
    const float unscaled = static_cast<float>(timer.delta) / 300000.0f;
    if (player != nullptr) {
        player->Update(static_cast<float>(ScaledForEntity(timer, *player).DeltaSeconds()), unscaled);
    }
    for (Component* component : GetLiveList()) {
        if (component != player) {
            ComponentAs<CharacterCombatComponent>(component)->Update(
                static_cast<float>(ScaledForEntity(timer, *component).DeltaSeconds()), unscaled);
        }
    }
}

void CharacterCombatComponentManager::RemoveListeners()
{
    if (!m_listening) {
        return;
    }
    if (g_mapManager != nullptr) {
        g_mapManager->RemoveListener(this);
    }
    if (g_eventBus != nullptr) {
        g_eventBus->RemoveListener(this);
    }
    m_listening = false;
}

void CharacterCombatComponentManager::Release()
{
    if (m_stepRegistered) {
        const FrameDelegate* bound = FindFrameStep(FrameStep::kComponentType31ManagerStep1);
        if (bound != nullptr && bound->Target() == this) {
            UnregisterFrameStep(FrameStep::kComponentType31ManagerStep1);
        }
        m_stepRegistered = false;
    }
    if (m_refreshRegistered) {
        const FrameDelegate* bound = FindFrameStep(FrameStep::kComponentType31ManagerStep2);
        if (bound != nullptr && bound->Target() == this) {
            UnregisterFrameStep(FrameStep::kComponentType31ManagerStep2);
        }
        m_refreshRegistered = false;
    }
    RemoveListeners();
    PooledComponentManager::Release();
}

bool CharacterCombatComponentManager::CollectCharacterResources(const CharacterResourceKey& key,
                                                                const CharacterKeyContext& context,
                                                                ResourceRequestSet* request)
{
    const char* name = DependencyName(context.rows.Get(kRowCharacterVariant));
    if (name[0] == '\0') {
        return true;
    }
    ResourcePath path;
    if (request != nullptr && Succeeded(MakeDependencyPath(path, name))) {
        request->AddPath(path.Text());
    }
    if (context.preload == 0 || context.manager == nullptr || m_acquired.count(key) != 0) {
        return true;
    }
    if (m_collecting.size() >= kMaxDependencyDepth) {
        if (!m_depthReported) {
            m_depthReported = true;
            ReportResultFormat("CharacterCombatComponentManager", nullptr, kResultDependencyFileDamaged, kLevelError,
                               "magic dependencies nested deeper than %u at %s", kMaxDependencyDepth, name);
        }
        return true;
    }
    DependencyList listed;
    ReadDependencyList(name, &listed);
    DependencyList acquired;
    m_collecting.push_back(key.originId);
    CharacterResourceCache& cache = context.manager->GetCharacterResourceCache();
    for (uint32_t i = 0; i < listed.count; ++i) {
        const uint32_t id = listed.keys[i];
        const bool collecting = std::find(m_collecting.begin(), m_collecting.end(), id) != m_collecting.end();
        if (id == key.originId || collecting) {
            continue;
        }
        cache.Acquire(DependencyKeyOf(id));
        acquired.keys[acquired.count++] = id;
    }
    m_collecting.pop_back();
    m_acquired[key] = acquired;
    return true;
}

bool CharacterCombatComponentManager::AreCharacterResourcesReady(const CharacterResourceKey& key,
                                                                 const CharacterKeyContext& context)
{
    auto it = m_acquired.find(key);
    if (it == m_acquired.end() || context.manager == nullptr) {
        return true;
    }
    // A copy: asking a set whether it is loaded may ask these hooks of its own dependencies.
    const DependencyList acquired = it->second;
    CharacterResourceCache& cache = context.manager->GetCharacterResourceCache();
    for (uint32_t i = 0; i < acquired.count; ++i) {
        if (!cache.IsLoaded(DependencyKeyOf(acquired.keys[i]), false)) {
            return false;
        }
    }
    return true;
}

void CharacterCombatComponentManager::ReleaseCharacterResources(const CharacterResourceKey& key,
                                                                const CharacterKeyContext& context)
{
    auto it = m_acquired.find(key);
    if (it == m_acquired.end()) {
        return;
    }
    // Taken out first: each release may release further sets through these hooks.
    const DependencyList acquired = it->second;
    m_acquired.erase(it);
    if (context.manager == nullptr) {
        return;
    }
    CharacterResourceCache& cache = context.manager->GetCharacterResourceCache();
    for (uint32_t i = 0; i < acquired.count; ++i) {
        cache.Release(DependencyKeyOf(acquired.keys[i]), false);
    }
}

DependencyList CharacterCombatComponentManager::GetAcquiredDependencies(const CharacterResourceKey& key) const
{
    auto it = m_acquired.find(key);
    return it != m_acquired.end() ? it->second : DependencyList();
}

void CharacterCombatComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    if (CharacterRow(rows) != nullptr) {
        mask.Set(g_componentTypeIndex<CharacterCombatComponent>);
        mask.Set(g_componentTypeIndex<AnimationComponent>);
        mask.Set(g_componentTypeIndex<AttachedObjectComponent>);
        mask.Set(g_componentTypeIndex<EffectComponent>);
    }
}

void CharacterCombatComponentManager::OnEntityCreated(EntityManager&, Entity& entity, const EntityCreateInfo& request,
                                                      const OriginRows& rows)
{
    const DataRow* row = CharacterRow(rows);
    CharacterCombatComponent* combat = Find(entity.GetId());
    if (row == nullptr || combat == nullptr) {
        return;
    }
    combat->Setup(row, IsDependentBodyKind(RowWord(row, kRowKindAt / 4)), request);
    const char* name = DependencyName(rows.Get(kRowCharacterVariant));
    if (name[0] != '\0' && g_resourceCache != nullptr) {
        combat->SetMagicDependency(g_resourceCache->Find(name));
    }
}

void CharacterCombatComponentManager::OnBeforeActivation(EntityManager&, Entity& entity)
{
    if (CharacterCombatComponent* combat = Find(entity.GetId())) {
        combat->OnBeforeActivation();
    }
}

void CharacterCombatComponentManager::OnGameEvent(const GameEvent& event)
{
    if (event.GetEventId() != kReviveEvent) {
        return;
    }
    if (CharacterCombatComponent* combat = Find(static_cast<EntityId>(event.GetParam4()))) {
        combat->Revive();
    }
}

void CharacterCombatComponentManager::OnStageNotification12()
{
    for (Component* component : GetLiveList()) {
        ComponentAs<CharacterCombatComponent>(component)->GetDamageReceiver().Clear();
    }
}

// The status component manager.

void CharacterStatusComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    const DataRow* row = CharacterRow(rows);
    if (row == nullptr) {
        return;
    }
    mask.Set(g_componentTypeIndex<CharacterStatusComponent>);
    mask.Set(g_componentTypeIndex<CharacterCombatComponent>);
    if (RowByte(row, kRowRenderModelAt) != 0) {
        mask.Set(g_componentTypeIndex<AttachedRenderModelComponent>);
    }
}

void CharacterStatusComponentManager::OnEntityCreated(EntityManager&, Entity& entity, const EntityCreateInfo& request,
                                                      const OriginRows& rows)
{
    const DataRow* row = CharacterRow(rows);
    CharacterStatusComponent* status = Find(entity.GetId());
    if (row == nullptr || status == nullptr) {
        return;
    }
    const bool kindFades = status->characterKind == 2 || status->characterKind == 3 || status->IsDefinitionFlagSet();
    status->fadeInOnActivation = !request.HasFlag(BodyLayerSwitchComponent::kCreateNoFadeIn) && kindFades ? 1 : 0;
    status->SetStatusRow(RowWord(row, kRowStatusAt / 4));
}

void CharacterStatusComponentManager::OnBeforeActivation(EntityManager&, Entity& entity)
{
    if (CharacterStatusComponent* status = Find(entity.GetId())) {
        status->ApplyDefinitionRow(status->GetDefinitionRow());
        if ((options & kOptionShowDependentBodies) != 0) {
            status->SetDependentBodyShown(true);
        }
    }
}

uint32_t CharacterStatusComponentManager::FindByDefinitionId(uint32_t definitionId, CharacterStatusComponent** out,
                                                             uint32_t max) const
{
    uint32_t count = 0;
    for (Component* component : GetLiveList()) {
        auto* status = ComponentAs<CharacterStatusComponent>(component);
        if (count < max && status->GetDefinitionId() == definitionId) {
            out[count++] = status;
        }
    }
    return count;
}

uint32_t CharacterStatusComponentManager::FindSameGroup(uint32_t entityId, CharacterStatusComponent** out) const
{
    const CharacterStatusComponent* self = Find(entityId);
    const uint32_t group = self != nullptr ? RowWord(self->GetDefinitionRow(), kRowGroupAt / 4) : 0;
    if (group == 0) {
        return 0;
    }
    uint32_t count = 0;
    for (Component* component : GetLiveList()) {
        auto* status = ComponentAs<CharacterStatusComponent>(component);
        if (count == kMaxGroup) {
            break;
        }
        if (status != self && RowWord(status->GetDefinitionRow(), kRowGroupAt / 4) == group) {
            out[count++] = status;
        }
    }
    return count;
}

// The object body manager.

BodyLayerSwitchComponentManager::~BodyLayerSwitchComponentManager()
{
    if (m_listening && g_mapManager != nullptr) {
        g_mapManager->RemoveListener(this);
    }
}

bool BodyLayerSwitchComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    if (g_mapManager != nullptr) {
        g_mapManager->AddListener(this);
    }
    m_listening = true;
    FrameDelegate body;
    body.BindMember<BodyLayerSwitchComponentManager, &BodyLayerSwitchComponentManager::GroundingPassStep>(this);
    m_stepRegistered = RegisterFrameStep(FrameStep::kComponentType37ManagerStep, body);
    return true;
}

void BodyLayerSwitchComponentManager::Release()
{
    if (m_stepRegistered) {
        const FrameDelegate* bound = FindFrameStep(FrameStep::kComponentType37ManagerStep);
        if (bound != nullptr && bound->Target() == this) {
            UnregisterFrameStep(FrameStep::kComponentType37ManagerStep);
        }
        m_stepRegistered = false;
    }
    if (m_listening && g_mapManager != nullptr) {
        g_mapManager->RemoveListener(this);
    }
    m_listening = false;
    PooledComponentManager::Release();
}

void BodyLayerSwitchComponentManager::GroundingPassStep(DeltaTimer&)
{
    GroundingPass();
}

void BodyLayerSwitchComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    if (ObjectRow(rows) != nullptr) {
        mask.Set(g_componentTypeIndex<BodyLayerSwitchComponent>);
    }
}

void BodyLayerSwitchComponentManager::OnBeforeActivation(EntityManager&, Entity& entity)
{
    if (BodyLayerSwitchComponent* body = Find(entity.GetId())) {
        body->OnBeforeActivation();
    }
}

void BodyLayerSwitchComponentManager::GroundingPass()
{
    DispatchComponentPass<ObjectGroundingCall>(GetLiveList(), m_stageActive != 0);
}

void ObjectGroundingCall::RunOne(void* const* slot)
{
    static_cast<BodyLayerSwitchComponent*>(static_cast<Component*>(*slot))->GroundingStep(m_stageActive);
}

// The character pack manager.

void CharacterPackComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    if (ResolvePackCharacterId(rows) != 0) {
        mask.Set(g_componentTypeIndex<CharacterPackComponent>);
    }
}

bool CharacterPackComponentManager::CollectCharacterResources(const CharacterResourceKey&, const CharacterKeyContext& context,
                                                              ResourceRequestSet* request)
{
    char path[CharacterPackComponent::kPathSize] = {};
    if (request != nullptr && BuildPackPath(ResolvePackModel(context.rows), path)) {
        request->AddPath(path);
    }
    return true;
}

void BehaviourModuleComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    const uint32_t kind = RowWord(CharacterRow(rows), kRowKindAt / 4);
    if (kind == 1 || kind == 9) {
        mask.Set(g_componentTypeIndex<BehaviourModuleComponent>);
    }
}

void BehaviourModuleComponentManager::OnBeforeActivation(EntityManager&, Entity& entity)
{
    if (BehaviourModuleComponent* modules = Find(entity.GetId())) {
        modules->BindTargeting();
    }
}
