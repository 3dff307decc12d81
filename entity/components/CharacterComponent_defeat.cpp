// The defeat presentation, the character's voices and voice bank, and the name lookups of the
// user interface.
#include <cstdint>

#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/BodyLayerSwitchComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/NavigationAgentComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/util/XorShift128.h"
#include "gameplay/GameConditionManager.h"
#include "gameplay/SlowMotionController.h"
#include "physics/AttachedCollisionObject.h"
#include "render/RenderParameterValue.h"
#include "story/CharacterTimelinePlayer.h"
#include "story/TimelineRowRequest.h"

namespace character_defeat {

constexpr uint32_t kPresentationTable = 742;
constexpr uint32_t kVoiceTable = 583;
constexpr uint32_t kNameTable = 232;
constexpr uint32_t kNameCharacterTable = 26;
constexpr uint32_t kNameObjectTable = 37;
constexpr uint32_t kNameGroupTable = 718;
constexpr uint32_t kNameVariantTable = 482;
// Defeat presentation rows: the defaults, the variant row's column, the row's bytes and layers.
constexpr uint32_t kInstantCharacterRow = 1;
constexpr uint32_t kInstantObjectRow = 2;
constexpr uint32_t kDefeatCharacterRow = 3;
constexpr uint32_t kDefeatObjectRow = 4;
constexpr uint32_t kVariantPresentationColumn = 38;
constexpr uint32_t kFadeParameter20Byte = 44;
constexpr uint32_t kFadeParameter3Byte = 45;
constexpr uint32_t kKeptLayerColumns = 10;
constexpr uint32_t kMaxTimelineLayers = 64;
constexpr float kDefeatFadeSeconds = 3.0f;
constexpr uint32_t kDefeatRestrictionBit = 3;
constexpr uint32_t kDefeatGravityBlockBit = 3;
constexpr uint32_t kDefeatTimelineRow = 6;
constexpr uint32_t kModelRowKind43Byte = 181;
constexpr uint32_t kDefeatShapeLayer = 6;
constexpr uint32_t kMaxDefeatVolumes = 8;
constexpr uint64_t kNoProbeOrEffects = (uint64_t(1) << 39) | (uint64_t(1) << 40);
// Voice rows: the sound, and the bytes that allow the voice despite a pose or a drawn weapon.
constexpr uint32_t kVoiceSoundColumn = 1;
constexpr uint32_t kVoiceWithPose1Byte = 12;
constexpr uint32_t kVoiceWithPose3Byte = 13;
constexpr uint32_t kVoiceWithPose2Byte = 15;
constexpr uint32_t kVoiceWithWeaponByte = 16;
constexpr uint32_t kNoWeaponKind = 20;
constexpr uint32_t kAlternateVoiceModule = 49;
constexpr uint32_t kAlternateVoiceFlag = 0x2000;
constexpr uint32_t kAlternateVoiceOffset = 1000;
// Variant rows: the name list (offset and count); names past the fifth are never drawn.
constexpr uint32_t kNameListColumn = 26;
constexpr uint32_t kNameCountColumn = 27;
constexpr uint32_t kMaxDrawnNames = 5;

// The defeat on one entity: its effect sets stop and its model's parameters fade out.
void PresentDefeatOn(Entity* entity, bool instant, uint8_t fade20, uint8_t fade3)
{
    if (auto* effects = entity != nullptr ? entity->Get<EffectComponent>() : nullptr) {
        effects->StopAllEffectSets();
    }
    ModelComponent* model = entity != nullptr ? entity->Get<ModelComponent>() : nullptr;
    if (model == nullptr) {
        return;
    }
    const float seconds = instant ? 0.0f : kDefeatFadeSeconds;
    const RenderParameterValue zero{};
    if (fade20 != 0) {
        model->SetParameter(20, zero, seconds, 0, 0, false);
    }
    if (fade3 != 0) {
        model->SetParameter(3, zero, seconds, 0, 0, false);
    }
}

}  // namespace character_defeat

using namespace character_defeat;

void CharacterComponent::EnterDefeatedPresentation(bool instant)
{
    Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    const bool objectEntity = (flags & kCharacterRowValid) == 0 && (flags & kObjectRowValid) != 0;
    uint32_t rowId = objectEntity ? (instant ? kInstantObjectRow : kDefeatObjectRow) : (instant ? kInstantCharacterRow : kDefeatCharacterRow);
    const DataRow* variant = objectEntity ? FindCharacterVariantRow(RowWord(objectRow, 2), RowWord(objectRow, 3))
                                          : FindCharacterVariantRow(RowWord(characterRow, 3), RowWord(characterRow, 4));
    if (RowWord(variant, kVariantPresentationColumn) != 0) {
        rowId = RowWord(variant, kVariantPresentationColumn);
    }
    defeatPresentationRowId = rowId;
    const DataRow* row = FindTableRow(kPresentationTable, rowId);
    const uint8_t fade20 = row != nullptr ? RowByte(row, kFadeParameter20Byte) : 1;
    const uint8_t fade3 = row != nullptr ? RowByte(row, kFadeParameter3Byte) : 1;

    actionRestrictions.Set(kDefeatRestrictionBit, true);
    verticalMotion.gravity.SetBlockBit(kDefeatGravityBlockBit, false);

    PresentDefeatOn(entity, instant, fade20, fade3);
    if (model != nullptr && g_entityManager != nullptr) {
        for (uint32_t slot = 0; slot < 2; ++slot) {
            PresentDefeatOn(g_entityManager->FindEntity(model->GetChildEntityId(slot)), instant, fade20, fade3);
        }
    }
    if (entity != nullptr && RowByte(FindEntityVariantRow(*entity), kModelRowKind43Byte) != 0) {
        EnableAttachedKind43Collision();
    }
    if (navigationAgent != nullptr) {
        // The agent stops its goal and stays where the character fell.
        navigationAgent->flags |= NavigationAgentComponent::kUpdatesDisabled;
        navigationAgent->HoldPosition(true);
    }
    ApplyTimelineRowOnChain(TimelineRowRequest{kDefeatTimelineRow, 0});
    if ((flags & kSpawnPathHold) != 0) {
        flags &= ~kSpawnPathHold;
        SetCollisionDisableReason(false, kSpawnPathReason);
    }
    if (objectEntity && entity != nullptr) {
        // The switch component's layer is layer 13 of its bodies.
        if (auto* layers = entity->Get<BodyLayerSwitchComponent>()) {
            layers->SetLayerOn(false);
        }
    }
    SetAttachedShapeFlag(kDefeatShapeLayer, false);
    if (attachedObjects != nullptr) {
        for (int32_t kind : {15, 6}) {
            AttachedCollisionObject* found[kMaxDefeatVolumes] = {};
            const uint32_t count = attachedObjects->CollectObjectsByKind(kind, found, kMaxDefeatVolumes);
            for (uint32_t i = 0; i < count && i < kMaxDefeatVolumes; ++i) {
                found[i]->SetLayerEnabled(kDefeatShapeLayer, false);
            }
        }
    }
    if (timelinePlayer != nullptr) {
        uint64_t kept = 0;
        for (uint32_t column = 1; column <= kKeptLayerColumns; ++column) {
            const uint32_t layer = RowWord(row, column);
            if (layer != 0 && layer < kMaxTimelineLayers) {
                kept |= uint64_t(1) << layer;
            }
        }
        for (uint32_t layer = 0; layer < kMaxTimelineLayers; ++layer) {
            if ((kept >> layer & 1) == 0 && timelinePlayer->IsLayerOn(layer)) {
                timelinePlayer->SetLayerState(layer, false);
            }
        }
        // The layers carry no blend values of their own yet: the look closes without blending.
        slots.SetBlockingMask(false, 0, -1.0f, 0);
    }
    flags |= kNoProbeOrEffects;
}

bool CharacterComponent::PlayCharacterSound(uint32_t voiceRowId)
{
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    const DataRow* row = voiceRowId != 0 ? FindTableRow(kVoiceTable, voiceRowId) : nullptr;
    if (row == nullptr || entity == nullptr) {
        return false;
    }
    if (g_slowMotionController != nullptr && (g_slowMotionController->active || g_slowMotionController->value != 0.0f)) {
        return false;
    }
    const uint32_t weaponKind = attachment != nullptr && attachment->drawnWeaponKind != kNoWeaponKind
                                    ? attachment->drawnWeaponKind
                                    : 0;
    const struct Refusal {
        bool holds;
        uint32_t allowByte;
    } refusals[] = {
        {weaponKind > 1, kVoiceWithWeaponByte},
        {poseRequestReasons[1] != 0, kVoiceWithPose1Byte},
        {poseRequestReasons[2] != 0, kVoiceWithPose2Byte},
        {poseRequestReasons[3] != 0, kVoiceWithPose3Byte},
    };
    for (const Refusal& refusal : refusals) {
        if (refusal.holds && RowByte(row, refusal.allowByte) == 0) {
            return false;
        }
    }
    uint32_t soundId = RowWord(row, kVoiceSoundColumn);
    const auto* modules = entity->Get<BehaviourModuleComponent>();
    if ((modules != nullptr && modules->HasModule(kAlternateVoiceModule)) ||
        (attachment != nullptr && attachment->HasFlag(kAlternateVoiceFlag))) {
        soundId += kAlternateVoiceOffset;
    }
    soundLoops.PlayVoice(soundId, heldVoiceBank);
    return true;
}

const char* CharacterComponent::PickVariantName(const DataRow* variantRow) const
{
    const DataTable* table = FindUsableTable(kNameVariantTable);
    const uint32_t count = RowWord(variantRow, kNameCountColumn);
    if (table == nullptr || variantRow == nullptr || count == 0) {
        return nullptr;
    }
    const uint32_t listAt = RowWord(variantRow, kNameListColumn);
    auto nameAt = [&](uint32_t i) { return variantRow->GetText(listAt + 4 * i, *table); };
    if (count == 1) {
        return nameAt(0);
    }
    const int32_t chosen = static_cast<int8_t>(createByte);
    if (chosen >= 0 && static_cast<uint32_t>(chosen) < count) {
        return nameAt(static_cast<uint32_t>(chosen));
    }
    const char* names[kMaxDrawnNames] = {};
    uint32_t named = 0;
    for (uint32_t i = 0; i < count && i < kMaxDrawnNames; ++i) {
        const char* name = nameAt(i);
        if (name != nullptr && name[0] != '\0') {
            names[named++] = name;
        }
    }
    if (named == 0) {
        return nullptr;
    }
    const uint64_t draw = NextRandomWord(*GetSharedRandomState());
    return names[(draw * named) >> 32];
}

void CharacterComponent::LoadVoiceBank(const char* name)
{
    if (name == nullptr || name[0] == '\0' || g_resourceCache == nullptr) {
        return;
    }
    Resource* bank = g_resourceCache->Find(name);
    ReleaseVoiceBank();
    heldVoiceBank = bank;
}

void CharacterComponent::ReleaseVoiceBank()
{
    if (heldVoiceBank != nullptr) {
        heldVoiceBank->Release();
        heldVoiceBank = nullptr;
    }
}

const char* GetNameText(uint32_t nameId)
{
    const DataTable* table = FindUsableTable(kNameTable);
    const DataRow* row = nameId != 0 && table != nullptr ? table->FindRow(nameId) : nullptr;
    const char* text = row != nullptr ? row->GetText(4, *table) : nullptr;
    return text != nullptr ? text : "";
}

uint32_t GetCharacterNameId(uint32_t characterRowId)
{
    return RowWord(FindTableRow(kNameCharacterTable, characterRowId), 28);
}

uint32_t GetObjectNameId(uint32_t objectRowId)
{
    const DataRow* row = FindCharacterModelRow(objectRowId);
    const uint32_t group = RowWord(row, 14);
    const DataTable* groups = group != 0 ? FindUsableTable(kNameGroupTable) : nullptr;
    if (groups != nullptr && groups->CountGroupRows(group) > 0) {
        for (uint32_t n = 0; n < groups->CountGroupRows(group); ++n) {
            const DataRow* entry = groups->FindGroupRow(group, n);
            if (g_gameConditionManager == nullptr || g_gameConditionManager->IsConditionMet(RowWord(entry, 3))) {
                return RowWord(entry, 2);
            }
        }
        return 0;
    }
    return RowWord(row, 7);
}

const DataRow* FindCharacterModelRow(uint32_t objectRowId)
{
    return FindTableRow(kNameObjectTable, objectRowId);
}
