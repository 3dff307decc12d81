#include <cstdint>

#include "data/tables/DataRow.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "vfx/EffectInstance.h"

namespace character_footsteps {

constexpr uint32_t kSurfaceTable = 82;
// Surface row columns of the footstep emitter groups (dry, wet).
constexpr uint32_t kFootstepGroupDry = 6;
constexpr uint32_t kFootstepGroupWet = 7;

// The collision world's wet-surface test; until the collision layer installs its own, every
// surface counts as dry.
bool (*g_wetSurfaceTest)(float value) = nullptr;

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
    EffectComponent* effects = entity != nullptr ? entity->Get<EffectComponent>() : nullptr;
    uint32_t effectColumn = 0;
    uint32_t scaleColumn = 0;
    if (effects == nullptr || !GetFootstepColumns(kind, &effectColumn, &scaleColumn)) {
        return nullptr;
    }
    const uint32_t effectId = RowWord(footstepRow, effectColumn);
    scale *= RowFloat(footstepRow, scaleColumn);
    if (effectId == 0) {
        return nullptr;
    }
    EffectInstance* instance = effects->PlayEffect(static_cast<int32_t>(effectId));
    if (instance == nullptr) {
        return nullptr;
    }
    const uint32_t group =
        surface == nullptr ? 0 : RowWord(surface, IsWetSurface(surfaceValue) ? kFootstepGroupWet : kFootstepGroupDry);
    instance->SetAttachment(position);
    const float rotation[3] = {0.0f, GetYaw(), 0.0f};
    instance->SetRotation(rotation);
    instance->SetScale(scale);
    instance->DisableGroups(&group, 1);
    instance->SetColor(colour);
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
