#include "entity/components/CharacterNavigationSource.h"

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"

namespace {

// Character flag bits the agent reads.
constexpr uint64_t kGroundPositionFlag = 1ull << 10;
constexpr uint64_t kJumpingFlag = 1ull << 34;
// Action-restriction bit that holds the character in place.
constexpr uint32_t kHeldRestriction = 11;

}  // namespace

bool CharacterNavigationSource::Read(const Entity& entity, NavigationCharacterState* out) const
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    if (character == nullptr) {
        return false;
    }
    out->present = true;
    out->usesGroundPosition = (character->flags & kGroundPositionFlag) != 0;
    out->jumping = (character->flags & kJumpingFlag) != 0;
    out->locked = (character->movementLock.block & MovementLock::kBlockOn) != 0;
    out->held = character->actionRestrictions.Test(kHeldRestriction);
    out->controlMode = character->controlModeRow != nullptr;
    out->falling = character->IsFalling(false);
    out->keepsHoverHeight = character->KeepsHoverHeight();
    out->canUseLedgeActions = character->CanUseLedgeActions();
    out->gait3Speed = character->movement.GetGaitSpeed3();
    out->battleSpeedFactor = 1.0f;
    out->facing = character->GetFacingDirection();
    if (character->body != nullptr) {
        out->bodyVelocity = character->body->measuredVelocity;
    }
    return true;
}

bool CharacterNavigationSource::AddBodyListener(Entity& entity, CharacterBodyListener* listener) const
{
    auto* body = entity.Get<CharacterBodyComponent>();
    if (body == nullptr) {
        return false;
    }
    body->AddListener(listener);
    return true;
}

void CharacterNavigationSource::RemoveBodyListener(Entity& entity, CharacterBodyListener* listener) const
{
    if (auto* body = entity.Get<CharacterBodyComponent>()) {
        body->RemoveListener(listener);
    }
}

const CharacterNavigationSource& CharacterNavigationSource::Get()
{
    static const CharacterNavigationSource source;
    return source;
}
