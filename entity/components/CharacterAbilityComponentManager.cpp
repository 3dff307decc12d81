#include "entity/components/CharacterAbilityComponentManager.h"

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/core/CharacterResourceCache.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "gameplay/PlayerAbilitySets.h"
#include "gameplay/PlayerController.h"

namespace {

constexpr uint32_t kPlayerKindColumn = 1;
constexpr uint32_t kPartyGroupColumn = 17;
constexpr uint32_t kPartyTable = 144;

CharacterResourceCache* SharedCache()
{
    return g_entityManager != nullptr ? &g_entityManager->GetCharacterResourceCache() : nullptr;
}

void AcquireShared(uint32_t originId)
{
    if (CharacterResourceCache* cache = SharedCache()) {
        cache->Acquire(CharacterResourceKey{originId, 0, 0});
    }
}

bool IsSharedLoaded(uint32_t originId)
{
    CharacterResourceCache* cache = SharedCache();
    return cache == nullptr || cache->IsLoaded(CharacterResourceKey{originId, 0, 0}, false);
}

void ReleaseShared(uint32_t originId)
{
    if (CharacterResourceCache* cache = SharedCache()) {
        cache->Release(CharacterResourceKey{originId, 0, 0}, false);
    }
}

// Calls `call` with every present ability-set slot of the player (0 to 10), unlocked ones only
// when asked; false stops the walk.
template <class Call>
bool ForEachPlayerSlot(bool unlockedOnly, Call call)
{
    if (g_playerController == nullptr) {
        return true;
    }
    PlayerAbilitySets& sets = g_playerController->abilitySets;
    for (uint32_t i = 0; i < PlayerAbilitySets::kMaxSets; ++i) {
        const AbilitySet* set = sets.GetSlot(i);
        if (set == nullptr || (unlockedOnly && !IsAbilitySetUnlocked(set->GetTypeId()))) {
            continue;
        }
        if (!call(*set)) {
            return false;
        }
    }
    return true;
}

// Builds the ability set the character row names (column 47) for the length of one call; a row
// naming none passes.
template <class Call>
bool WithRowAbilitySet(const DataRow* character, Call call)
{
    const uint32_t group = RowWord(character, CharacterAbilityComponentManager::kAbilitySetColumn);
    if (group == 0) {
        return true;
    }
    CharacterAbilitySet set;
    set.Build(group);
    return call(set);
}

}  // namespace

bool CharacterAbilityComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    SetAbilityResourceHooks(AbilityResourceHooks{&AcquireShared, &IsSharedLoaded, &ReleaseShared});
    return true;
}

bool CharacterAbilityComponentManager::IsPlayerRow(const DataRow* characterRow)
{
    if (characterRow == nullptr || characterRow->GetData() == nullptr || RowWord(characterRow, kPlayerKindColumn) != 1) {
        return false;
    }
    const uint32_t group = RowWord(characterRow, kPartyGroupColumn);
    const DataTable* party = FindUsableTable(kPartyTable);
    if (group == 0 || party == nullptr) {
        return false;
    }
    const uint32_t count = party->CountGroupRows(group);
    for (uint32_t i = 0; i < count; ++i) {
        const DataRow* row = party->FindGroupRow(group, i);
        const uint32_t kind = RowWord(row, 1);
        if (RowWord(row, 2) != 0 && (kind == 32 || kind == 33)) {
            return true;
        }
    }
    return false;
}

void CharacterAbilityComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                             const OriginRows& rows)
{
    (void)request;
    if (RowWord(CharacterRowOf(rows), kAbilitySetColumn) != 0) {
        mask.Set(g_componentTypeIndex<CharacterAbilityComponent>);
    }
}

void CharacterAbilityComponentManager::OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                                                       const OriginRows& rows)
{
    (void)manager, (void)request;
    if (CharacterAbilityComponent* component = Find(entity.GetId())) {
        component->Attach(RowWord(CharacterRowOf(rows), kAbilitySetColumn), entity);
    }
}

void CharacterAbilityComponentManager::OnBeforeDestruction(EntityManager& manager, Entity& entity)
{
    (void)manager;
    const auto* status = dynamic_cast<const CharacterStatusComponent*>(
        entity.GetComponent(g_componentTypeIndex<CharacterStatusComponent>));
    if (status == nullptr || (status->characterKind != 7 && status->characterKind != 8)) {
        return;
    }
    for (Component* component : GetLiveList()) {
        ComponentAs<CharacterAbilityComponent>(component)->GetSet().OnEntityDying(entity.GetId());
    }
}

bool CharacterAbilityComponentManager::CollectCharacterResources(const CharacterResourceKey& key,
                                                                 const CharacterKeyContext& context,
                                                                 ResourceRequestSet* request)
{
    (void)request;
    if (context.preload == 0) {
        return true;
    }
    const DataRow* character = CharacterRowOf(context.rows);
    WithRowAbilitySet(character, [](CharacterAbilitySet& set) {
        set.RequestResources();
        return true;
    });
    if (key.option == 0 && g_playerController != nullptr && IsPlayerRow(character)) {
        if (g_playerController->abilitySetRequestCount == 0) {
            ForEachPlayerSlot(true, [](const AbilitySet& set) {
                set.RequestResources();
                return true;
            });
        }
        ++g_playerController->abilitySetRequestCount;
    }
    return true;
}

bool CharacterAbilityComponentManager::AreCharacterResourcesReady(const CharacterResourceKey& key,
                                                                  const CharacterKeyContext& context)
{
    if (context.preload == 0) {
        return true;
    }
    const DataRow* character = CharacterRowOf(context.rows);
    if (!WithRowAbilitySet(character, [](CharacterAbilitySet& set) { return set.AreResourcesReady(); })) {
        return false;
    }
    if (key.option == 0 && IsPlayerRow(character)) {
        return ForEachPlayerSlot(true, [](const AbilitySet& set) { return set.AreResourcesReady(); });
    }
    return true;
}

void CharacterAbilityComponentManager::ReleaseCharacterResources(const CharacterResourceKey& key,
                                                                 const CharacterKeyContext& context)
{
    if (context.preload == 0) {
        return;
    }
    const DataRow* character = CharacterRowOf(context.rows);
    WithRowAbilitySet(character, [](CharacterAbilitySet& set) {
        set.ReleaseResources();
        return true;
    });
    if (key.option != 0 || g_playerController == nullptr || !IsPlayerRow(character)) {
        return;
    }
    uint32_t& count = g_playerController->abilitySetRequestCount;
    if (count == 0) {
        return;
    }
    if (count == 1) {
        ForEachPlayerSlot(false, [](const AbilitySet& set) {
            set.ReleaseResources();
            return true;
        });
    }
    --count;
}

void CharacterAbilityComponentManager::UpdatePass(DeltaTimer& timer)
{
    for (Component* component : GetLiveList()) {
        ComponentAs<CharacterAbilityComponent>(component)->GetSet().Update(
            static_cast<float>(ScaledForEntity(timer, *component).DeltaSeconds()));
    }
}
