#include "entity/character/EventObjectHolderComponentManager.h"

#include "data/tables/DataRow.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/OriginRows.h"
#include "render/RenderParameterValue.h"

namespace {

// The parameter the fade-in event brings to 1.0: slot 20 of target 1, over a second, curve 4.
constexpr uint32_t kFadeSlot = 20;
constexpr float kFadeValue = 1.0f;
constexpr float kFadeSeconds = 1.0f;
constexpr int32_t kFadeCurve = 4;
constexpr uint32_t kFadeTarget = 1;
// The kind word of the character row: dependent bodies (7 and 8) get no event objects.
constexpr uint32_t kCharacterKindWord = 1;

}  // namespace

bool EventObjectHolderComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    m_bus.Start();
    return true;
}

void EventObjectHolderComponentManager::Release()
{
    m_bus.Stop();
    PooledComponentManager::Release();
}

void EventObjectHolderComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                              const OriginRows& rows)
{
    (void)request;
    const DataRow* character = rows.Get(kRowTable26);
    if (character == nullptr || character->GetData() == nullptr) {
        return;
    }
    const uint32_t kind = RowWord(character, kCharacterKindWord);
    if (kind != 7 && kind != 8) {
        mask.Set(g_componentTypeIndex<EventObjectHolderComponent>);
    }
}

void EventObjectHolderComponentManager::OnGameEvent(const GameEvent& event)
{
    EventObjectHolderComponent* holder = Find(static_cast<EntityId>(event.GetParam4()));
    if (holder == nullptr) {
        return;
    }
    switch (event.GetEventId()) {
    case kCreateEvent:
    case kCreateAgainEvent:
        holder->CreateObject(event, this);
        break;
    case kReleaseEvent:
        holder->ReleaseObject();
        break;
    case kFadeInEvent:
        if (ModelComponent* model = holder->GetEntity() != nullptr ? holder->GetEntity()->Get<ModelComponent>() : nullptr) {
            model->SetParameter(kFadeSlot, RenderParameterValue::Plain(kFadeValue), kFadeSeconds, kFadeCurve, kFadeTarget,
                                false);
        }
        break;
    default:
        break;
    }
}
