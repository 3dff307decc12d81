#include "entity/core/SmokeLightComponent.h"

#include <algorithm>
#include <cstring>

#include "data/resource/Resource.h"
#include "data/tables/DataTable.h"
#include "entity/core/AttachedRenderModelComponent.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "entity/core/SmokeLightData.h"
#include "platform/scene/SceneNode.h"
#include "render/RenderModelComponent.h"
#include "vfx/EffectInstance.h"

namespace {

float F32(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

float Mix(const uint8_t* record, uint32_t a, uint32_t b, float t) { return (1.0f - t) * F32(record + a) + t * F32(record + b); }

}  // namespace

SmokeLightComponent::~SmokeLightComponent() { Shutdown(GetEntity()); }

void SmokeLightComponent::Shutdown(Entity* entity)
{
    auto* models = entity != nullptr ? entity->Get<AttachedRenderModelComponent>() : nullptr;
    for (Entry* entry : m_entries) {
        if (models != nullptr && entry->light != nullptr) {
            models->DestroyModel(entry->light);
        }
        if (entry->effect != nullptr) {
            entry->effect->Stop();
            entry->effect->Release();
        }
        delete entry;
    }
    m_entries.clear();
}

SmokeLightComponent::Entry* SmokeLightComponent::AddEntry(Resource* resource, float position, const Vector3& offset,
                                                          bool smokeVisible, uint32_t lightRow)
{
    Entity* entity = GetEntity();
    auto* models = entity != nullptr ? entity->Get<AttachedRenderModelComponent>() : nullptr;
    auto* effects = entity != nullptr ? entity->Get<EffectComponent>() : nullptr;
    if (models == nullptr || effects == nullptr || resource == nullptr) {
        return nullptr;
    }
    const SmokeLightData data = SmokeLightData::Read(resource->GetData(), resource->GetDataSize());
    SmokeLightData::Choice choice;
    if (!data.Choose(position, &choice)) {
        return nullptr;
    }
    const char* path = data.EffectPath(choice.record);
    EffectInstance* effect = path != nullptr ? effects->PlayEffectByPath(path, nullptr, -1.0f, 0, 0) : nullptr;
    if (effect == nullptr) {
        return nullptr;
    }
    const float t = choice.t;
    const uint8_t* record = choice.record;
    AttachedRenderModel* light = models->CreateModel(2, entity->GetFlags() & 1, true, nullptr);
    if (light == nullptr) {
        effect->Stop();
        effect->Release();
        return nullptr;
    }
    std::memcpy(&light->colour, record + 52, sizeof(light->colour));
    light->enabled[0] = light->enabled[1] = true;
    light->intensity = Mix(record, 60, 64, t);
    light->colourTemperature = Mix(record, 12, 16, t);
    light->factor = Mix(record, 20, 24, t);
    light->UpdateTransform();
    if (SceneNode* node = light->GetSceneNode()) {
        const float at[3] = {offset.x + Mix(record, 28, 40, t), offset.y + Mix(record, 32, 44, t),
                             offset.z + Mix(record, 36, 48, t)};
        node->SetPosition(at);
    }
    light->animated = true;
    const DataTable* flicker = FindUsableTable(kFlickerTable);
    const DataRow* row = flicker != nullptr ? flicker->FindRow(lightRow < kFlickerRows ? lightRow : 0) : nullptr;
    light->flickerAmplitude = RowFloat(row, 1);
    light->flickerRate = RowFloat(row, 2);

    auto* entry = new Entry;
    entry->effect = effect;
    entry->light = light;
    entry->record = record;
    entry->t = t;
    entry->colourFlag = data.colourFollowsTemperature;
    entry->smokeVisible = smokeVisible;
    if (entry->colourFlag) {
        ColorFromTemperature(light->colourTemperature, 1.0f, entry->lightColour);
        // Normalised: the strongest of the three becomes 1.
        const float top = std::max({entry->lightColour[0], entry->lightColour[1], entry->lightColour[2]});
        for (uint32_t i = 0; i < 3 && top > 0.0f; ++i) {
            entry->lightColour[i] /= top;
        }
        entry->smokeVisibility = smokeVisible ? 1.0f : 0.0f;
    }
    effect->SetScale((1.0f - t) + t * F32(record + 68));
    m_entries.push_back(entry);
    return entry;
}
