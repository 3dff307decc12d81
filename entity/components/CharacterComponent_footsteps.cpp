#include <cstdint>

#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataRow.h"
#include "entity/character/BehaviourModuleComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "vfx/EffectInstance.h"
#include "vfx/EffectManager.h"

namespace character_footsteps {

constexpr uint32_t kSurfaceTable = 82;
constexpr uint32_t kFootstepTable = 280;
// The footstep row the controlled character takes while a special movement module runs.
constexpr uint32_t kControlledFootstepRow = 6;
constexpr uint32_t kSpecialMovementModules[2] = {49, 41};
// Surface row columns of the generic surface effects' emitter groups (dry, wet).
constexpr uint32_t kSurfaceGroupDry = 4;
constexpr uint32_t kSurfaceGroupWet = 5;
// Surface row columns of the footstep emitter groups (dry, wet).
constexpr uint32_t kFootstepGroupDry = 6;
constexpr uint32_t kFootstepGroupWet = 7;

// The collision world's wet-surface test; until the collision layer installs its own, every
// surface counts as dry.
bool (*g_wetSurfaceTest)(float value) = nullptr;
CharacterComponent::FootContactOperations g_footContactOperations;

// Puts a footstep or surface effect at the contact: the point, the character's facing, the
// scale, its surface's emitter group switched off and the colour.
void PlaceSurfaceInstance(EffectInstance& instance, const WorldPosition& position, float yaw, float scale,
                          uint32_t group, uint32_t colour)
{
    instance.SetAttachment(position);
    const float rotation[3] = {0.0f, yaw, 0.0f};
    instance.SetRotation(rotation);
    instance.SetScale(scale);
    instance.DisableGroups(&group, 1);
    instance.SetColor(colour);
}

}  // namespace character_footsteps

using namespace character_footsteps;

void CharacterComponent::SetWetSurfaceTest(bool (*test)(float value))
{
    g_wetSurfaceTest = test;
}

bool CharacterComponent::IsWetSurface(float surfaceValue) const
{
    const float value = surfaceOverride >= 0.0f ? surfaceOverride : surfaceValue;
    return g_wetSurfaceTest != nullptr && g_wetSurfaceTest(value);
}

bool CharacterComponent::GetFootstepColumns(uint32_t kind, uint32_t* effectColumn, uint32_t* scaleColumn)
{
    // Kinds 3 and 4 share the scale column 4.
    static constexpr uint32_t kColumns[6][2] = {{7, 1}, {8, 2}, {9, 3}, {10, 4}, {11, 4}, {12, 6}};
    if (kind >= 6) {
        return false;
    }
    *effectColumn = kColumns[kind][0];
    *scaleColumn = kColumns[kind][1];
    return true;
}

EffectInstance* CharacterComponent::CreateFootstepEffect(uint32_t kind, uint32_t surfaceRowId, uint32_t colour,
                                                         const WorldPosition& position, float surfaceValue)
{
    if (footstepRow == nullptr) {
        return nullptr;
    }
    const DataRow* surface = surfaceRowId != 0 ? FindTableRow(kSurfaceTable, surfaceRowId) : nullptr;
    float scale = effectScale;
    Entity* entity = GetEntity();
    if (entity != nullptr && IsControlledCharacterId(entity->GetId())) {
        const auto* modules = entity->Get<BehaviourModuleComponent>();
        const bool special = modules != nullptr && (modules->HasModule(kSpecialMovementModules[0]) ||
                                                    modules->HasModule(kSpecialMovementModules[1]));
        footstepRow = FindTableRow(kFootstepTable, special ? kControlledFootstepRow : footstepRowId);
        if (footstepRow == nullptr) {
            return nullptr;
        }
    }
    EffectComponent* effectComponent = effects;
    if (effectComponent == nullptr && entity != nullptr) {
        effectComponent = entity->Get<EffectComponent>();
    }
    uint32_t effectColumn = 0;
    uint32_t scaleColumn = 0;
    if (effectComponent == nullptr || !GetFootstepColumns(kind, &effectColumn, &scaleColumn)) {
        return nullptr;
    }
    const uint32_t effectId = RowWord(footstepRow, effectColumn);
    scale *= RowFloat(footstepRow, scaleColumn);
    if (effectId == 0) {
        return nullptr;
    }
    EffectInstance* instance = effectComponent->PlayEffect(static_cast<int32_t>(effectId));
    if (instance == nullptr) {
        return nullptr;
    }
    const uint32_t group =
        surface == nullptr ? 0 : RowWord(surface, IsWetSurface(surfaceValue) ? kFootstepGroupWet : kFootstepGroupDry);
    PlaceSurfaceInstance(*instance, position, GetYaw(), scale, group, colour);
    return instance;
}

EffectInstance* CharacterComponent::PlayFootstepEffect(uint32_t kind, uint32_t surfaceRowId, uint32_t colour,
                                                       const WorldPosition& position, float surfaceValue)
{
    EffectInstance* instance = CreateFootstepEffect(kind, surfaceRowId, colour, position, surfaceValue);
    if (instance != nullptr) {
        instance->Start(0);
    }
    return instance;
}

EffectInstance* CharacterComponent::CreateSurfaceEffect(const char* resource, const char* name, uint32_t surfaceRowId,
                                                        uint32_t colour, const WorldPosition& position, float scale,
                                                        float surfaceValue)
{
    (void)name;  // the effect within the resource is chosen by the effect runtime
    const DataRow* surface = surfaceRowId != 0 ? FindTableRow(kSurfaceTable, surfaceRowId) : nullptr;
    uint32_t group =
        surface == nullptr ? 0 : RowWord(surface, IsWetSurface(surfaceValue) ? kSurfaceGroupWet : kSurfaceGroupDry);
    const auto* substitutions = static_cast<const DataRow* const*>(effectSubstitutions);
    for (uint64_t i = 0; substitutions != nullptr && i < effectSubstitutionCount; ++i) {
        if (RowWord(substitutions[i], 1) == group) {
            group = RowWord(substitutions[i], 2);
            break;
        }
    }
    Entity* entity = GetEntity();
    ResourceManager* resources = ResourceManager::Get();
    if (group == 0 || resource == nullptr || resource[0] == '\0' || entity == nullptr || g_effectManager == nullptr ||
        resources == nullptr) {
        return nullptr;
    }
    Resource* effect = resources->Load(resource, HashResourcePath(resource), false);
    if (effect == nullptr) {
        return nullptr;
    }
    EffectSpawnParameters spawn;
    spawn.resource = effect;
    spawn.entityId = entity->GetId();
    spawn.subKind = static_cast<uint8_t>(entity->GetCategory());
    EffectInstance* instance = g_effectManager->CreateInstance(spawn.subKind, effect, spawn, true);
    effect->Release();
    if (instance == nullptr) {
        return nullptr;
    }
    instance->SetFollowEntity(entity->GetId(), 3);
    PlaceSurfaceInstance(*instance, position, GetYaw(), scale, group, colour);
    return instance;
}

void CharacterComponent::SetFootContactOperations(const FootContactOperations& operations)
{
    g_footContactOperations = operations;
}

void CharacterComponent::EmitFootContact(FootContact& contact)
{
    if (contact.trail != 0 && g_footContactOperations.updateTrail != nullptr) {
        g_footContactOperations.updateTrail(*this, contact);
    }
    if (contact.stepEffect != 0) {
        if (EffectInstance* instance =
                PlayFootstepEffect(0, contact.surfaceRowId, contact.colour, contact.emission, contact.surfaceValue)) {
            instance->Release();
        }
    }
    const bool suppressed =
        g_footContactOperations.conditionalTest != nullptr && g_footContactOperations.conditionalTest(*this, contact);
    if (contact.conditionalEffect != 0 && !suppressed) {
        if (EffectInstance* instance = PlayFootstepEffect(2, contact.surfaceRowId, contact.colour,
                                                          contact.remembered[0], contact.surfaceValue)) {
            instance->Release();
        }
    }
}
