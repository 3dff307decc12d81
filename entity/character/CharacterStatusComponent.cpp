#include "entity/character/CharacterStatusComponent.h"

#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterModeListener.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/CombatLookups.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/OriginRows.h"
#include "gameplay/CombatFollowSystem.h"

namespace {

constexpr uint32_t kDefinitionTable = 26;
constexpr uint32_t kModeTable = 223;
constexpr uint32_t kStatusTable = 345;
constexpr uint32_t kStatusOriginKind = 1;
// Definition row (data table 26) bytes.
constexpr uint32_t kDefinitionKindAt = 4;
constexpr uint32_t kDefinitionRadiusAt = 44;
constexpr uint32_t kDefinitionViewAngleAt = 48;
constexpr uint32_t kDefinitionDefaultModeAt = 76;
constexpr uint32_t kDefinitionModeListAt = 80;
constexpr uint32_t kDefinitionHandlerKindAt = 88;
constexpr uint32_t kDefinitionSecondRadiusAt = 108;
constexpr uint32_t kDefinitionModelValueAt = 184;
// The character model row's value, taken when the definition row gives none.
constexpr uint32_t kModelRowValueAt = 140;
constexpr uint32_t kDefinitionNameAt = 220;
constexpr uint32_t kDefinitionFlagAt = 240;
// Mode row (data table 223) bytes.
constexpr uint32_t kModeRadiusAt = 8;
constexpr uint32_t kModeViewAngleAt = 12;
constexpr uint32_t kModeValueAt = 16;
constexpr uint32_t kModeSecondRadiusAt = 24;
// Status row (data table 345) byte whose value goes to the character's control flag bit 37.
constexpr uint32_t kStatusFlagAt = 21;
constexpr uint32_t kStatusControlFlag = 37;
constexpr uint32_t kFadeChannel = 1;
constexpr float kFadeInSeconds = 0.25f;


const DataTable* DefinitionTable()
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kDefinitionTable) : nullptr;
    return table != nullptr && table->IsUsable() ? table : nullptr;
}

// The definition row's text whose offset stands at byte `at`, read only inside the table's bytes.
const char* DefinitionText(const DataRow* definition, uint32_t at)
{
    const DataTable* table = DefinitionTable();
    return definition != nullptr && table != nullptr ? definition->GetText(at, *table) : "";
}

// The definition row's list of mode row ids, bounded by the table's bytes.
DataRowList ModeList(const DataRow* definition)
{
    const DataTable* table = DefinitionTable();
    return definition != nullptr && table != nullptr ? definition->GetList(kDefinitionModeListAt, 4, *table) : DataRowList();
}

uint32_t RowKey(const DataRow* row)
{
    uint32_t key = 0;
    return row != nullptr && row->GetKey(&key) ? key : 0;
}

}  // namespace

CharacterStatusComponent::~CharacterStatusComponent()
{
    if (m_namedResource != nullptr) {
        m_namedResource->Release();
    }
}

bool CharacterStatusComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity;
    if (entity == nullptr || OriginKind(entity->GetOriginId()) != kStatusOriginKind) {
        return false;
    }
    m_definitionId = OriginRowId(entity->GetOriginId());
    m_definitionRow = FindTableRow(kDefinitionTable, m_definitionId);
    characterKind = RowWord(m_definitionRow, kDefinitionKindAt / 4);
    m_handlerKind = RowWord(m_definitionRow, kDefinitionHandlerKindAt / 4);
    const char* name = DefinitionText(m_definitionRow, kDefinitionNameAt);
    if (name[0] != '\0' && g_resourceCache != nullptr) {
        Resource* found = g_resourceCache->Find(name);
        if (m_namedResource != nullptr) {
            m_namedResource->Release();
        }
        m_namedResource = found;
    }
    if (auto* states = Entity::GetCharacterStateComponent(entity)) {
        if (m_handlerKind == kFollowerHandlerKind) {
            m_extraHandler = CharacterStateComponent::CreateHandler(3);
            states->AddHandler(m_extraHandler.get());
            if (g_combatFollowSystem != nullptr) {
                g_combatFollowSystem->SetFollowed(entity->GetId());
            }
        }
        states->AddHandler(&m_handler);
    }
    return true;
}

void CharacterStatusComponent::Shutdown(Entity* entity)
{
    if (auto* states = Entity::GetCharacterStateComponent(entity)) {
        if (m_extraHandler != nullptr) {
            states->RemoveHandler(m_extraHandler.get());
        }
        states->RemoveHandler(&m_handler);
    }
    // The follow system lets go of this character only: another leader may have taken over.
    if (m_handlerKind == kFollowerHandlerKind && g_combatFollowSystem != nullptr && entity != nullptr &&
        g_combatFollowSystem->GetFollowedId() == entity->GetId()) {
        g_combatFollowSystem->ForgetFollowed();
    }
    m_extraHandler.reset();
    if (m_namedResource != nullptr) {
        m_namedResource->Release();
        m_namedResource = nullptr;
    }
}

void CharacterStatusComponent::SetDependentBodyShown(bool shown)
{
    if (characterKind != 7 && characterKind != 8) {
        return;
    }
    auto* model = GetEntity() != nullptr ? GetEntity()->Get<ModelComponent>() : nullptr;
    if (model == nullptr) {
        return;
    }
    if (shown) {
        model->RegisterInstances();
        model->stateBits |= ModelComponent::kStateShownInScene;
    } else {
        model->stateBits &= ~ModelComponent::kStateShownInScene;
        model->WithdrawInstances();
    }
}

void CharacterStatusComponent::ApplyDefinitionRow(const DataRow* row)
{
    const auto defaultMode = static_cast<int32_t>(RowWord(row, kDefinitionDefaultModeAt / 4));
    if (defaultMode >= 0) {
        SetMode(defaultMode, true);
    }
    if (fadeInOnActivation != 0 && GetEntity() != nullptr) {
        if (auto* fade = GetEntity()->Get<FadeComponent>()) {
            fade->SetChannelAlpha(kFadeChannel, 0.0f);
            fade->FadeInChannel(kFadeChannel, kFadeInSeconds);
        }
    }
}

void CharacterStatusComponent::SetMode(int32_t index, bool quiet)
{
    if (index == m_modeIndex) {
        return;
    }
    Entity* entity = GetEntity();
    const CharacterSide* character = entity != nullptr ? GetCharacterSide(*entity) : nullptr;
    auto* combat = entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
    if (character == nullptr || combat == nullptr || Entity::GetCharacterStateComponent(entity) == nullptr ||
        OriginKind(entity->GetOriginId()) != kStatusOriginKind || m_definitionRow == nullptr) {
        return;
    }
    // An index that is not listed (or names no mode row) changes nothing, the mode row included.
    const DataRow* mode = nullptr;
    if (index >= 0) {
        // A list that leaves the table's bytes reads as empty, so no index is listed.
        const DataRowList modes = ModeList(m_definitionRow);
        if (static_cast<uint32_t>(index) >= modes.count) {
            return;
        }
        mode = FindTableRow(kModeTable, modes.WordAt(static_cast<uint32_t>(index)));
        if (mode == nullptr) {
            return;
        }
    }
    const uint32_t oldModeRow = RowKey(m_modeRow);
    m_modeRow = mode;
    if (mode == nullptr) {
        character->SetModeValue(*entity, 1, quiet);
        combat->engageViewAngle = RowFloat(m_definitionRow, kDefinitionViewAngleAt / 4);
        combat->engageRadius = RowFloat(m_definitionRow, kDefinitionRadiusAt / 4);
        combat->secondEngageRadius = RowFloat(m_definitionRow, kDefinitionSecondRadiusAt / 4);
    } else {
        character->SetModeValue(*entity, static_cast<int32_t>(RowWord(mode, kModeValueAt / 4)), quiet);
        combat->engageViewAngle = RowFloat(mode, kModeViewAngleAt / 4);
        combat->engageRadius = RowFloat(mode, kModeRadiusAt / 4);
        combat->secondEngageRadius = RowFloat(mode, kModeSecondRadiusAt / 4);
    }
    const uint32_t newModeRow = RowKey(mode);
    if (!quiet && m_modeListener != nullptr) {
        m_modeListener->OnModeChanged(oldModeRow, newModeRow);
    }
    m_modeIndex = index;
}

bool CharacterStatusComponent::SetModeById(uint32_t modeRowId)
{
    const DataRowList modes = ModeList(m_definitionRow);
    for (uint32_t i = 0; i < modes.count; ++i) {
        if (modes.WordAt(i) == modeRowId) {
            SetMode(static_cast<int32_t>(i), false);
            return true;
        }
    }
    return false;
}

void CharacterStatusComponent::SetStatusRow(uint32_t id)
{
    m_statusRow = FindTableRow(kStatusTable, id);
    if (Entity* entity = GetEntity()) {
        if (const CharacterSide* character = GetCharacterSide(*entity)) {
            character->SetControlFlag(*entity, kStatusControlFlag, RowByte(m_statusRow, kStatusFlagAt) != 0);
        }
    }
}

uint32_t CharacterStatusComponent::GetModelValue() const
{
    const uint32_t value = RowWord(m_definitionRow, kDefinitionModelValueAt / 4);
    return value != 0 ? value : RowWord(combat_lookups::ModelRowOf(GetEntity()), kModelRowValueAt / 4);
}

bool CharacterStatusComponent::IsDefinitionFlagSet() const
{
    return RowByte(m_definitionRow, kDefinitionFlagAt) == 1;
}

bool CharacterStatusComponent::GetStoredPosition(WorldPosition* out) const
{
    if (m_positionValid == 0) {
        return false;
    }
    *out = m_storedPosition;
    return true;
}

void CharacterStatusComponent::SetStoredPosition(const WorldPosition& position)
{
    m_storedPosition = position;
    m_positionValid = 1;
}

bool CharacterStatusComponent::GetSpawnRecord(uint32_t index, CharacterSpawnRecord* out) const
{
    if (index > 1) {
        return false;
    }
    *out = spawnRecords[index];
    return true;
}

void CharacterStatusComponent::SetModeListener(CharacterModeListener* listener)
{
    m_modeListener = listener;
}
