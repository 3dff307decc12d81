#include "entity/components/CharacterComponentManagers.h"

#include <cstring>
#include <new>

#include "data/resource/ResourceRequestSet.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/components/CharacterAbilityComponentManager.h"
#include "data/tables/DataTableManager.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterCalls.h"
#include "entity/components/CharacterComponentSide.h"
#include "entity/components/CharacterNavigationSource.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/components/CharacterAttachedObjectLinks.h"
#include "entity/components/FollowerLightCharacterBridge.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"

namespace {

constexpr uint32_t kBodyCategory = 7;
constexpr uint32_t kBodyRow = 9;
constexpr uint32_t kCharacterRow = 13;

ComponentManager* MakeCharacterBodyManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) CharacterBodyComponentManager(info);
}

ComponentManager* MakeCharacterManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) CharacterComponentManager(info);
}

// The sibling types of every character: the character itself, type 9, its attached objects and
// its body; and the navigation agent with type 43 for those that walk.
constexpr ComponentTypeIndex kCharacterSiblingTypes[] = {14, 9, 7, 10};
constexpr ComponentTypeIndex kWalkerTypes[] = {19, 43};
// Character-row column 1: kinds 7 and 8 stand still (no navigation agent).
constexpr uint32_t kCharacterKindColumn = 1;

// The definition rows that name a character variant, with the columns of the (model id, variant)
// pair in each.
struct VariantSource {
    OriginRowSlot slot;
    uint32_t idColumn;
    uint32_t variantColumn;
};
constexpr VariantSource kVariantSources[] = {
    {kRowTable26, 3, 4},
    {kRowTable37, 2, 3},
    {kRowTable28, 1, 2},
};
// The variant row's file-name list: the offset of its text fields (column 26) and their count
// (column 27). Longer lists than any variant has are taken as damaged and not followed.
constexpr uint32_t kNameListOffsetColumn = 26;
constexpr uint32_t kNameListCountColumn = 27;
constexpr uint32_t kMaxVariantFiles = 64;
// The combat side of the player's characters.
constexpr uint32_t kPlayerSide = 1;

// The variant table's bound on any one record: no field or text of a row reaches past it.
uint64_t VariantRecordBound()
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kCharacterVariantTable) : nullptr;
    return table != nullptr ? table->LargestRecord() : 0;
}

// Text field `index` of the row's list at byte `listOffset` (each field a 32-bit offset from the
// record start); null for a field or text outside the record bound, or one without its end.
const char* VariantFileName(const DataRow* row, uint32_t listOffset, uint32_t index, uint64_t bound)
{
    const uint64_t fieldAt = uint64_t(listOffset) + 4u * uint64_t(index);
    if (fieldAt + 4 > bound) {
        return nullptr;
    }
    const auto* record = static_cast<const uint8_t*>(row->GetData());
    int32_t textOffset = 0;
    std::memcpy(&textOffset, record + fieldAt, sizeof(textOffset));
    if (textOffset <= 0 || static_cast<uint64_t>(textOffset) >= bound) {
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(record + textOffset);
    return memchr(text, '\0', bound - static_cast<uint64_t>(textOffset)) != nullptr ? text : nullptr;
}

}  // namespace

void CharacterBodyComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                          const OriginRows& rows)
{
    if (request.GetKind() == kBodyCategory || rows.Get(kRowTable28) != nullptr || rows.Get(kRowTable368) != nullptr) {
        mask.Set(g_componentTypeIndex<CharacterBodyComponent>);
    }
}

void CharacterBodyComponentManager::SyncFromEntityPhase(const DeltaTimer& timer)
{
    DispatchPostedCall<CharacterBodySyncCall>(reinterpret_cast<void* const*>(GetLiveList().Data()), GetLiveList().Size(), timer);
}

void CharacterBodyComponentManager::PrePhysicsPhase(const DeltaTimer& timer)
{
    DispatchPostedCall<CharacterBodyPrePhysicsCall>(reinterpret_cast<void* const*>(GetLiveList().Data()), GetLiveList().Size(),
                                                    timer);
}

void CharacterBodyComponentManager::PostPhysicsPhase(const DeltaTimer& timer)
{
    DispatchPostedCall<CharacterBodyPostPhysicsCall>(reinterpret_cast<void* const*>(GetLiveList().Data()), GetLiveList().Size(),
                                                     timer);
}

CharacterComponent* CharacterComponentManager::FindForEntity(EntityId id)
{
    ComponentManager* manager =
        g_entityManager != nullptr ? g_entityManager->GetComponentManager(g_componentTypeIndex<CharacterComponent>) : nullptr;
    return manager != nullptr ? static_cast<CharacterComponent*>(manager->FindComponent(id)) : nullptr;
}

CharacterComponentManager::~CharacterComponentManager()
{
    UnregisterFrameSteps();
}

bool CharacterComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    RegisterFrameSteps();
    return true;
}

void CharacterComponentManager::Release()
{
    UnregisterFrameSteps();
    PooledComponentManager::Release();
}

void CharacterComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    const DataRow* character = rows.Get(kRowTable26);
    const DataRow* object = rows.Get(kRowTable37);
    if (character == nullptr && object == nullptr) {
        return;
    }
    for (ComponentTypeIndex type : kCharacterSiblingTypes) {
        mask.Set(type);
    }
    const uint32_t kind = RowWord(character, kCharacterKindColumn);
    if ((character != nullptr && kind != 7 && kind != 8) || object != nullptr) {
        for (ComponentTypeIndex type : kWalkerTypes) {
            mask.Set(type);
        }
    }
}

bool CharacterComponentManager::CollectCharacterResources(const CharacterResourceKey&, const CharacterKeyContext& context,
                                                          ResourceRequestSet* request)
{
    if (request == nullptr) {
        return true;
    }
    for (const VariantSource& source : kVariantSources) {
        const DataRow* row = context.rows.Get(source.slot);
        const uint32_t modelId = RowWord(row, source.idColumn);
        if (row == nullptr || modelId == 0) {
            continue;
        }
        const DataRow* variant = FindCharacterVariantRow(modelId, RowWord(row, source.variantColumn));
        const uint32_t count = RowWord(variant, kNameListCountColumn);
        const uint32_t listOffset = RowWord(variant, kNameListOffsetColumn);
        if (variant == nullptr || count > kMaxVariantFiles || listOffset == 0) {
            continue;
        }
        const uint64_t bound = VariantRecordBound();
        for (uint32_t i = 0; i < count; ++i) {
            const char* name = VariantFileName(variant, listOffset, i, bound);
            if (name != nullptr && name[0] != '\0') {
                request->AddPath(name);
            }
        }
    }
    return true;
}

void CharacterComponentManager::OnEntityCreated(EntityManager&, Entity& entity, const EntityCreateInfo& request,
                                                const OriginRows& rows)
{
    if (CharacterComponent* character = Find(entity.GetId())) {
        character->OnEntityCreated(entity, request, rows);
    }
}

void CharacterComponentManager::OnBeforeActivation(EntityManager&, Entity& entity)
{
    if (CharacterComponent* character = Find(entity.GetId())) {
        character->OnBeforeActivation(0);
    }
}

CharacterCombatComponent* CharacterComponentManager::SetBattleLevelForSide(int32_t level)
{
    CharacterCombatComponent* last = nullptr;
    for (uint64_t i = 0; i < GetLiveList().Size(); ++i) {
        CharacterComponent* character = GetLive(i);
        CharacterCombatComponent* combat = character->attachment;
        if (combat == nullptr) {
            continue;
        }
        last = combat;
        if (combat->team == kPlayerSide && character->battleParameters != nullptr) {
            character->battleParameters->SetLevel(level);
        }
    }
    return last;
}

void RegisterCharacterComponentClasses()
{
    BindComponentClass(kBodyRow, &MakeCharacterBodyManager);
    BindComponentClass(kCharacterRow, &MakeCharacterManager);
    BindComponentClass(41, [](const ComponentTypeInfo& info) -> ComponentManager* {
        return new (std::nothrow) CharacterAbilityComponentManager(info);
    });
    SetCharacterSide(&CharacterComponentSide::Get());
    SetNavigationCharacterSource(&CharacterNavigationSource::Get());
    SetFollowerLightCharacterCalls(&FollowerLightCharacterBridge::Get());
    g_attachedObjectLinks = &CharacterAttachedObjectLinks::Get();
}
