#pragma once
// FollowerLightComponent (type 47): lets a player-side character call up a small companion entity
// that carries a warm light and an effect. While switched on, a timed sequence creates the
// companion with its light (state 1), waits 0.7 s (2), starts effect 391 on it (3), shows the
// light after 0.3 s (4), gives it a collision proxy after 0.5 s (5) and fades the light in at
// 3.3333333 per second; switched off, it removes the light after 1.0 s (6), fades out and after
// 2.0 s (7) destroys the companion and starts over (0). From state 2 on the companion is steered
// every frame to a point beside its owner, kept out of walls by sphere sweeps. What it asks of the
// owner's and the companion's character components goes through FollowerLightCharacterCalls.
// Game code reaches it with the id of the player's controlled character. Made with its defaults by
// its manager's pool; destroying it resets the sequence. Main thread.
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"
#include "platform/scene/WorldPosition.h"

class AttachedRenderModel;
class EffectInstance;

class FollowerLightComponent final : public TypedComponent<FollowerLightComponent> {
public:
    static constexpr uint32_t kSettingCount = 20;
    // Positions in `settings`.
    enum Setting : uint32_t {
        kSweepRadius, kDistance, kAngle, kFacingTolerance, kSettleRadius, kHeight, kMaxSpeed, kMinSpeed,
        kSpeedPerDistance, kAcceleration, kOwnerSpeedFactor, kBrakeRadius, kBrakeTime, kArriveRadius,
        kStartOffsetX, kStartOffsetY, kStartOffsetZ, kLightRadius, kLightIntensity, kLightTemperature,
    };
    // Bytes of `flags`.
    static constexpr uint32_t kSettled = 1u << 0;
    static constexpr uint32_t kActive = 1u << 8;
    static constexpr uint32_t kFadeDirty = 1u << 16;
    static constexpr uint32_t kSnapNext = 1u << 24;
    // The origin id of the companion, its rise above the owner and the fade speed per second.
    static constexpr uint32_t kCompanionOrigin = 7;
    static constexpr float kFadePerSecond = 3.3333333f;
    // The effect the companion carries, and the owner's actions and restriction bit.
    static constexpr int32_t kEffectId = 391;
    static constexpr uint32_t kSwitchOnAction = 10079;
    static constexpr uint32_t kSwitchOffAction = 10080;
    static constexpr uint32_t kRestrictionBit = 19;
    // The owner's locator that places the companion during its appearance.
    static constexpr int32_t kAppearLocator = 1051;

    ~FollowerLightComponent() override { Reset(); }

    // Owner and placement from the entity.
    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    // Switches the sequence on or off; switching on (value 1) while it runs starts it over. On,
    // the owner is restricted (bit 19) and slows down over 1.5 s; off, the restriction goes.
    // With `notify` the owner plays action 10079 or 10080.
    void SetActive(uint8_t value, bool notify);
    // Shows or hides the light and the effect; shown, the companion jumps to its place next.
    void SetShown(bool shown);
    // Destroys the companion and returns to state 0.
    bool Reset();
    // One frame of the sequence, then the light's parameters and the companion's placement.
    void Update(float seconds);
    // Steers the companion toward its point beside the owner (from state 2 on).
    void UpdatePlacement(float seconds);
    // Pulls a companion that strayed behind a wall back to the owner's side of it; true when it
    // moved.
    bool Replace();

    uint32_t GetState() const { return state; }
    bool IsActive() const { return (flags & kActive) != 0; }
    // The intensity the light has at the current fade.
    float GetLightIntensity() const { return settings[kLightIntensity] * fade; }

    int32_t companionId = -1;
    WorldPosition placement;
    WorldPosition target;
    uint32_t flags = 0x10000;
    float settings[kSettingCount] = {0.2f, 1.2f, 20.0f, 180.0f, 1.5f, 2.0f, 10.0f, 0.3f, 2.0f, 1.5f,
                                     0.2f, 1.0f, 0.5f, 0.1f, 0.3f, 1.5f, 0.7f, 0.2f, 550.0f, 2500.0f};
    std::vector<uint32_t> container;

    uint32_t state = 0;
    float timer = 0.0f;
    float fade = 0.0f;
    float speed = 0.0f;
    uint8_t lightShown = 0;
    // The companion's light (a model of the companion's attached render models) and the effect
    // (one reference held).
    AttachedRenderModel* light = nullptr;
    EffectInstance* effect = nullptr;

private:
    static void OnCompanionCreated(void* target, const void* boundData, Entity* entity, const EntityCreateInfo& request);
    void CreateCompanion();
    Entity* FindCompanion() const;
    void CreateLight(Entity& companion);
    void PushLightParameters(float radius);
    void StartEffect();
    void AddProxy();
    void RemoveLight();
    void ReleaseEffect(bool stop);
    // The owner's position raised by the placement height.
    WorldPosition ReferencePoint(const WorldPosition& ownerPosition) const;
    // The hit point of a sphere sweep, or `to` when nothing is hit.
    WorldPosition Sweep(const WorldPosition& from, const WorldPosition& to, uint64_t layerMask) const;
    void Steer(const Entity& owner, const WorldPosition& ownerPosition, float seconds);
    void PlaceCompanion();
};
