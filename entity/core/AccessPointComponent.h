#pragma once
// AccessPointComponent (type 26): where, in the world, the interaction ("access") guide of a
// character or placed object is shown. A character's guide stands above its body at its access
// locator; the placed objects of kinds 2004 and 2017 place theirs by their object type, their size
// and the side the player stands on; everything else uses its default access locator. It also
// carries the access-enabled flag that the character's combat component sets from its readiness.
// Made by its manager's pool; main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class LocatorComponent;

class AccessPointComponent final : public TypedComponent<AccessPointComponent> {
public:
    static constexpr int32_t kCharacterAccessLocator = 2000;
    static constexpr int32_t kDefaultAccessLocator = 2003;
    static constexpr float kGuideHeight = 1.6f;
    static constexpr uint32_t kPlacedKindA = 2004;
    static constexpr uint32_t kPlacedKindB = 2017;
    // ComputeAccessPosition's mode that asks for the lower guide of object type 118.
    static constexpr uint32_t kLowerGuideMode = 9;

    // Caches the entity's character, combat and locator components.
    bool Initialize(const ComponentBuildContext& context) override;

    // The guide of a character: 1.6 above its origin, or its access locator raised by its model's
    // height offset; turned with the entity.
    WorldPosition GetCharacterAccessPosition() const;
    // The guide of a placed object by its type (mode 9: the lower guide of type 118; 0: the
    // player's height decides), else the default access locator.
    WorldPosition ComputeAccessPosition(uint32_t mode) const;

    // The local offset of a placed object's guide; false when the object has no rule (wrong kind
    // or type). `player` is null without a player-controlled entity. Exposed for the rules' tests.
    struct PlacedObjectGuide {
        uint32_t objectType = 0;
        float width = 0.0f;
        float height = 0.0f;
        float backHeight = 0.0f;
        float frontHeight = 0.0f;
        WorldPosition objectPosition;
        float objectRotation[3] = {};
    };
    static bool PlacedObjectOffset(const PlacedObjectGuide& guide, const WorldPosition* player, uint32_t mode,
                                   Vector3* offset);

    Component* character = nullptr;
    Component* attachment = nullptr;
    LocatorComponent* locator = nullptr;
    int32_t reserved = 0;
    // Accessible from the start: an entity without a combat component (a placed object) never
    // has it changed; a character's combat component clears it while it is not ready.
    uint8_t enabled = 1;

private:
    // The offset turned by the entity's rotation and added to its position (through the anchor's
    // sway when the entity is anchored).
    WorldPosition Place(const Vector3& offset) const;
    WorldPosition DefaultAccessPosition() const;
};
