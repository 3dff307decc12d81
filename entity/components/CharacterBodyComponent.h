#pragma once
// CharacterBodyComponent (component type 10): an entity's body in the world. Movement code
// writes where the body is to be (targetPosition, targetRotation) and the velocity it asks for;
// before the physics step the body hands them to the character's collision body (CharacterProxy)
// and after the step moves the entity's scene node to where that body ended up. Without a
// collision body (or while collision queries are paused) it moves the entity by its velocity
// itself. Counters switch the hit volumes, the attached objects' collision and the body's own
// collision off and on; they never go below 0. Up to 10 listeners jump with the body.
//
// Owned by its manager's pool; made with the entity, destroyed with it. The three frame phases
// run on job workers, one body per item, each touching only its own entity, node and collision
// body; everything else runs on the main thread outside those phases.
#include <cstdint>

#include "entity/core/CharacterBodyListener.h"
#include "entity/core/Component.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class CharacterProxy;
class DeltaTimer;
class DetailLevelComponent;

class CharacterBodyComponent final : public TypedComponent<CharacterBodyComponent> {
public:
    static constexpr uint32_t kMaxListeners = 10;

    // Flag bits.
    static constexpr uint32_t kMoveTargetPending = 1u << 0;  // the character snaps to its move target
    static constexpr uint32_t kSuspended = 1u << 1;          // nothing happens each frame
    static constexpr uint32_t kNoUpwardVelocity = 1u << 2;  // upward velocity cut to 0
    static constexpr uint32_t kReplacePending = 1u << 3;    // collision came back: place without velocity

    CharacterBodyComponent() = default;
    ~CharacterBodyComponent() override;

    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    // Holds the entity's main collision body (from its attached objects, when it has one),
    // names this component its owner, and sets step and slope for the player or others.
    void BindCollisionBody(CharacterProxy* body);
    CharacterProxy* GetCollisionBody() const { return m_collisionBody; }

    // Jumps: every position becomes `position`, both rotations `rotation`; the next pre-physics
    // step moves the collision body there. Listeners hear OnTeleported(reason).
    void Teleport(const WorldPosition& position, const Vector3& rotation, uint32_t reason);
    // A move by a transform change: the collision body is placed at once; listeners hear OnMoved.
    void SetTransform(const WorldPosition& position, const Vector3& rotation);
    // A jump that places the collision body at once (controllers); listeners hear reason 1.
    void TeleportNow(const WorldPosition& position, const Vector3& rotation);

    // One more (add) or one fewer disable of the hit volumes / of the body's own collision.
    void AdjustHitVolumeDisable(bool add);
    // Returns whether collision stays off.
    bool AdjustCollisionDisable(bool add);
    // Step height: the movement row's column 48 when above 0, else 0.55 (player) or 0.65 times
    // the model scale.
    void SetStepMode(bool isPlayer);
    // Slope limit 45.5 (player) or 50; null without a collision body.
    CharacterProxy* SetSlopeMode(bool isPlayer);

    // Appends a listener while fewer than 10 are registered; otherwise it is ignored.
    void AddListener(CharacterBodyListener* listener);
    // Removes it, keeping the order of the others.
    void RemoveListener(CharacterBodyListener* listener);
    uint64_t GetListenerCount() const { return m_listenerCount; }

    // Frame phases (a copy of the phase timer scaled by the entity's time scale).
    void SyncFromEntity(const DeltaTimer& scaled);
    void PrePhysicsUpdate(const DeltaTimer& scaled, const DeltaTimer& unscaled);
    void PostPhysicsUpdate(const DeltaTimer& scaled);

    DetailLevelComponent* detailLevelComponent = nullptr;
    WorldPosition targetPosition;
    WorldPosition previousPosition;
    WorldPosition heldPosition;
    // Where the collision body last stood on something (no sector node: nowhere yet); the
    // physics step writes it when it reports support.
    WorldPosition lastSupportPoint;
    Vector3 targetRotation;
    Vector3 previousRotation;
    Vector3 velocity;
    Vector3 appliedVelocity;
    Vector3 measuredVelocity;
    Vector3 displacement;
    float frameSeconds = 0.0f;
    int32_t fullDisableCount = 0;
    int32_t hitVolumeDisableCount = 0;
    int32_t attachmentCollisionDisableCount = 0;
    int32_t kindElevenDisableCount = 0;
    int32_t collisionDisableCount = 0;
    uint32_t flags = 0;
    uint8_t teleportPending = 0;
    uint8_t placedThisFrame = 0;

private:
    void ReleaseCollisionBody();
    void SetNodeRotation(const Vector3& rotation);
    void PlaceCollisionBody(const WorldPosition& position, const Vector3& rotation);
    bool CollisionQueriesPaused() const;

    CharacterProxy* m_collisionBody = nullptr;
    uint64_t m_listenerCount = 0;
    CharacterBodyListener* m_listeners[kMaxListeners] = {};
};
