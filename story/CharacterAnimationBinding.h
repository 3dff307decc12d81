#pragma once
// CharacterAnimationBinding: ties one character entity to its PhysicsCharacter: the character's
// model instances, the entity and its attached-object component, the feature mask that lets
// feature data through, and what the physics character reads back each frame. Made by the
// character's animation component (or ahead of the entity by the character preload); its
// constructor makes the physics character through the CharacterPhysicsManager and its
// destructor frees it. It is the skeleton source of the character's locators. The timeline
// player of the character points at it. Used by one component at a time; the frame steps touch
// it on one worker.
#include <cstdint>

#include "render/LocatorSkeletonSource.h"

class AttachedObjectComponent;
class Entity;
class PhysicsCharacter;
class RenderModelComponent;
class Resource;
struct Matrix44;

class CharacterAnimationBinding final : public LocatorSkeletonSource {
public:
    // Flag bits.
    static constexpr uint32_t kFlagPoseFromOwner = 1u << 0;  // the physics character follows no pose of its own
    static constexpr uint32_t kFlagDisabled = 1u << 1;       // skipped by every frame step
    static constexpr uint32_t kFlagFailed = 1u << 2;         // binding failed (a skeleton had not loaded)
    static constexpr uint32_t kFlagSetFlag = 1u << 3;        // set from the animation set row
    static constexpr uint32_t kModelInstances = 4;

    CharacterAnimationBinding();
    ~CharacterAnimationBinding() override;
    CharacterAnimationBinding(const CharacterAnimationBinding&) = delete;
    CharacterAnimationBinding& operator=(const CharacterAnimationBinding&) = delete;

    PhysicsCharacter* GetPhysicsCharacter() const { return m_physics; }
    // Frees the physics character now (detaching the binding from its entity).
    void ReleasePhysicsCharacter();
    // Brings the physics character's world transform to the entity's (forced, or only when it
    // moved); counted until the transforms come.
    void SyncWorldTransform(bool force);
    uint32_t GetSyncCount() const { return m_syncCount; }
    uint32_t GetForcedSyncCount() const { return m_forcedSyncCount; }
    // The pose the physics character follows: this binding's own, or none with flag bit 0.
    const void* GetPoseSource() const { return (flags & kFlagPoseFromOwner) != 0 ? nullptr : this; }
    bool IsFeatureAllowed(uint32_t kind) const { return kind < 16 && ((featureMask >> kind) & 1) != 0; }

    // The bones attachments hang on: names and model-space matrices that the animation side
    // publishes (not owned; null matrices: no bone has a pose).
    void SetBonePose(const char* const* names, const Matrix44* matrices, uint32_t count);
    // The bone's index, or -1 (no name, no such bone).
    int32_t FindBone(const char* name) const;
    // The bone's model-space matrix; false when the bone has no pose.
    bool GetBoneMatrix(int32_t index, Matrix44* out) const;

    // The character's locators hang on the published bones: both transforms are the bone's
    // model-space matrix, and nothing raises them.
    int32_t FindBoneIndex(const char* name) const override { return FindBone(name); }
    bool GetBoneTransformA(int32_t bone, Matrix44* out) const override { return GetBoneMatrix(bone, out); }
    bool GetBoneTransformB(int32_t bone, Matrix44* out) const override { return GetBoneMatrix(bone, out); }
    float GetHeight() const override { return 0.0f; }

    Entity* entity = nullptr;
    AttachedObjectComponent* attachedObjects = nullptr;
    // The model resources of instances 0 to 3 (body, face, head, option) once they are made.
    Resource* models[kModelInstances] = {};
    // The models made of them (held by the entity's model component; null: none made).
    RenderModelComponent* instances[kModelInstances] = {};
    uint32_t flags = 0;
    uint16_t characterNumber = 0;
    uint16_t faceNumber = 0;
    uint16_t headNumber = 0;
    uint16_t featureMask = 0xFFFF;
    uint8_t poseResetPending = 0;
    float contactValues[2] = {};
    uint8_t contactValid[2] = {};
    uint32_t contactCount = 0;

private:
    PhysicsCharacter* m_physics = nullptr;
    const char* const* m_boneNames = nullptr;
    const Matrix44* m_boneMatrices = nullptr;
    uint32_t m_boneCount = 0;
    uint32_t m_syncCount = 0;
    uint32_t m_forcedSyncCount = 0;
};
