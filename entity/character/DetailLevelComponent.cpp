#include "entity/character/DetailLevelComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/StandInComponents.h"
#include "world/StreamingLodSystem.h"

namespace {

constexpr uint32_t kEntityFlag200 = 0x200;

}  // namespace

DetailLevelComponent::~DetailLevelComponent()
{
    if (m_record != nullptr) {
        m_record->Release();
    }
}

uint32_t DetailLevelComponent::KindFlagOf(uint32_t originId)
{
    switch (OriginKind(originId)) {
    case 0: return OriginRowId(originId) == 3 ? DetailLevelRecord::kObjectRules : 0;
    case 1:
    case 2:
    case 3: return DetailLevelRecord::kCharacterRules;
    case 5: return DetailLevelRecord::kObjectRules;
    case 7: return DetailLevelRecord::kAlwaysVisible;
    default: return 0;
    }
}

bool DetailLevelComponent::Initialize(const ComponentBuildContext& context)
{
    if (g_streamingLodSystem == nullptr) {
        return true;
    }
    Entity* entity = context.entity;
    DetailLevelRecord* record = g_streamingLodSystem->CreateRecord(
        entity, entity->Get<FadeComponent>(), entity->Get<ModelComponent>(), entity->HasFlag(kEntityFlag200));
    if (record == nullptr) {
        return false;
    }
    if (m_record != nullptr) {
        m_record->Release();
    }
    m_record = record;
    record->flags |= KindFlagOf(entity->GetOriginId());
    return true;
}

void DetailLevelComponent::Shutdown(Entity*)
{
    if (m_record == nullptr || g_streamingLodSystem == nullptr) {
        return;
    }
    m_record->AddRef();
    g_streamingLodSystem->RemoveRecord(m_record);
    m_record->Release();
}
