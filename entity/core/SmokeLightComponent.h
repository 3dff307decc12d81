#pragma once
// SmokeLightComponent (type 50): pairs of a smoke effect and a light model of the entity's
// attached render models, each made from one record of a smoke-light resource (its colour,
// temperature, strength, offset and effect mixed by a position inside the record). Entries live
// until Shutdown, which destroys their lights and stops their effects. Main thread.
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"
#include "platform/core/Vector3.h"

class AttachedRenderModel;
class EffectInstance;
class Resource;

class SmokeLightComponent final : public TypedComponent<SmokeLightComponent> {
public:
    // Light flicker rows (columns 1 and 2: amplitude and rate).
    static constexpr uint32_t kFlickerTable = 1072;
    static constexpr uint32_t kFlickerRows = 3;

    struct Entry {
        EffectInstance* effect = nullptr;  // one reference
        AttachedRenderModel* light = nullptr;
        const uint8_t* record = nullptr;
        float t = 0.0f;
        bool colourFlag = false;
        bool smokeVisible = false;
        // What the effect is told: the light colour (with the strength) and the smoke visibility.
        float lightColour[4] = {};
        float smokeVisibility = 0.0f;
    };

    ~SmokeLightComponent() override;
    void Shutdown(Entity* entity) override;

    // Null without the entity's attached render models and effects, for a resource without
    // records, or when the effect does not start or the light cannot be made.
    Entry* AddEntry(Resource* resource, float position, const Vector3& offset, bool smokeVisible, uint32_t lightRow);
    uint32_t GetEntryCount() const { return uint32_t(m_entries.size()); }

private:
    std::vector<Entry*> m_entries;
};
