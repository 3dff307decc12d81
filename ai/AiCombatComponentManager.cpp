#include "ai/AiCombatComponentManager.h"

#include <new>

#include "ai/AiCharacterSide.h"
#include "data/tables/DataRow.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "story/EventBus.h"

namespace {

constexpr uint32_t kAiCombatRow = 32;
// Character row (data table 26): a non-zero AI value at byte 52, and the side at byte 8 (3 never
// gets an AI).
constexpr uint32_t kAiValueAt = 52;
constexpr uint32_t kSideAt = 8;
constexpr uint32_t kSideWithoutAi = 3;

ComponentManager* MakeAiCombatManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) AiCombatComponentManager(info);
}

}  // namespace

bool AiCombatComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    m_bus.Start();
    return true;
}

void AiCombatComponentManager::Release()
{
    m_bus.Stop();
    PooledComponentManager::Release();
}

void AiCombatComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    const DataRow* character = rows.Get(kRowTable26);
    const DataRow* object = rows.Get(kRowTable37);
    const bool characterAi = character != nullptr && character->GetData() != nullptr &&
                             RowWord(character, kAiValueAt / 4) != 0 && RowWord(character, kSideAt / 4) != kSideWithoutAi;
    const bool objectAi = object != nullptr && object->GetData() != nullptr;
    if (!characterAi && !objectAi) {
        return;
    }
    mask.Set(g_componentTypeIndex<AiCombatComponent>);
    mask.Set(g_componentTypeIndex<ActionSourceComponent>);
    mask.Set(g_componentTypeIndex<ActionRequestComponent>);
    if (characterAi) {
        mask.Set(g_componentTypeIndex<CharacterCombatComponent>);
        mask.Set(g_componentTypeIndex<AiGroupComponent>);
    }
}

void AiCombatComponentManager::OnBeforeActivation(EntityManager&, Entity& entity)
{
    if (AiCombatComponent* ai = Find(entity.GetId())) {
        ai->OnActivation();
    }
}

void AiCombatComponentManager::OnGameEvent(const GameEvent& event)
{
    const uint32_t id = event.GetEventId();
    if (id == kAlertEvent) {
        for (Component* component : GetLiveList()) {
            auto* ai = ComponentAs<AiCombatComponent>(component);
            ai->flags = (ai->flags | AiCombatComponent::kFlagAlerted) & ~AiCombatComponent::kFlag40;
        }
        return;
    }
    if (id != kDefeatedEvent && id != kDefeatedQuietlyEvent) {
        return;
    }
    const auto entityId = static_cast<EntityId>(event.GetParam4());
    AiCombatComponent* ai = Find(entityId);
    Entity* entity = ai != nullptr ? ai->GetEntity() : nullptr;
    if (auto* agent = entity != nullptr ? entity->Get<NavigationAgentComponent>() : nullptr) {
        agent->SetAgentFlag(kDefeatAgentBit, false);
    }
}

void AiCombatComponentManager::FrameUpdate(DeltaTimer& timer)
{
    for (Component* component : GetLiveList()) {
        ComponentAs<AiCombatComponent>(component)->PreUpdate(ScaledForEntity(timer, *component));
    }
    DispatchComponentPass<AiCombatUpdateCall>(GetLiveList(), timer);
    for (Component* component : GetLiveList()) {
        auto* ai = ComponentAs<AiCombatComponent>(component);
        if ((ai->flags & AiCombatComponent::kFlagSerialUpdates) != 0) {
            ai->SerialUpdate(ScaledForEntity(timer, *component));
        }
        const Entity* entity = ai->GetEntity();
        for (uint32_t i = 0; i < ai->GetQueuedEventCount() && g_eventBus != nullptr && entity != nullptr; ++i) {
            GameEvent event;
            event.Add(GameEvent::kKindEventId, ai->GetQueuedEvent(i));
            event.AddEntityArguments(entity->GetId(), entity->layoutId, entity->placedObjectHandle);
            g_eventBus->Broadcast(event);
        }
        ai->ClearQueuedEvents();
    }
}

void AiCombatUpdateCall::RunOne(void* const* slot)
{
    auto* ai = static_cast<AiCombatComponent*>(static_cast<Component*>(*slot));
    ai->MainUpdate(ScaledForEntity(m_timer, *ai));
}

void RegisterAiComponentClasses()
{
    BindComponentClass(kAiCombatRow, &MakeAiCombatManager);
    SetCharacterAiSide(&AiCharacterSide::Get());
}
