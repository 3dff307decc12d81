#pragma once
// SkeletonAnimationPlayer: the animation side of one model-set node that has a skeleton of its
// own (a model node whose model has a skeleton companion, or a kind-1007 node). It owns a model
// physics object made by the CharacterPhysicsManager (the skeleton object: bones, named
// animation lengths, secondary motion), answers bone lookups for the node's attach points, keeps
// the name, time and length of the current named animation with fades and looping, drives the
// skeleton object's secondary motion (a renderer value at a reference point and environment
// multipliers from data table 790), and is the pose sink that writes skinning samples into the
// bone name mapping it assigned to its model instance.
//
// It also carries what the model skeleton component's frame steps use so far: a physics
// character of the same manager, the current animation's apply and stop counters and the
// locator frame.
//
// Made by the model-set build (or the model skeleton component) and destroyed with the model;
// used on the thread that updates the entity's model set.
#include <cstdint>

#include "entity/model/BoneAttachProvider.h"
#include "platform/core/Vector3.h"

class AnimationResource;
class BoneNameMapping;
class DeltaTimer;
class Entity;
class ModelInstance;
class ModelPhysicsObject;
class ModelSetNode;
class PhysicsCharacter;
class Resource;
class SceneNode;
class SkeletonResource;
struct Matrix44;

class SkeletonAnimationPlayer : public BoneAttachProvider {
public:
    // Flag bits.
    static constexpr uint32_t kLooping = 0x01;
    static constexpr uint32_t kFading = 0x02;
    static constexpr uint32_t kStopRequested = 0x04;
    // The current animation is registered with the skeleton object: a new start or a stop
    // removes it there first.
    static constexpr uint32_t kStopByName = 0x08;
    static constexpr uint32_t kRandomStart = 0x10;
    static constexpr uint32_t kStopped = 0x20;
    // Bones bound by the model set's own skeleton.
    static constexpr uint32_t kBoundBones = 0x40;
    static constexpr uint32_t kMarked = 0x80;
    static constexpr uint32_t kVariantDriven = 0x100;
    // The names the model skeleton component reads the same bits under.
    static constexpr uint32_t kBusy = kLooping;
    static constexpr uint32_t kAcceptsFades = kRandomStart;
    static constexpr uint32_t kResetRequested = kStopped;
    static constexpr uint32_t kFrozen = kBoundBones;

    // Secondary-motion parameter block of the skeleton object.
    static constexpr uint32_t kSecondaryMotionBlock = 4;
    static constexpr float kParameterTimeStep = 0.033333335f;
    // Data table of the environment multipliers (rows 0 and 2, float columns 1 to 6).
    static constexpr uint32_t kEnvironmentTable = 790;

    SkeletonAnimationPlayer();
    ~SkeletonAnimationPlayer() override;
    SkeletonAnimationPlayer(const SkeletonAnimationPlayer&) = delete;
    SkeletonAnimationPlayer& operator=(const SkeletonAnimationPlayer&) = delete;

    // Sets the skeleton object up from the skeleton companion resource (false: the caller
    // destroys the player).
    bool SetupModelSkeleton(SkeletonResource* skeleton);
    // Keeps the instance and, when the skeleton has bones, gives it a bone name mapping for its
    // model kind built from the bones' names.
    void BindModelInstance(ModelInstance* instance);
    // Nothing (false) without a resource; otherwise keeps the point and sets the skeleton
    // object's secondary motion up from the resource.
    bool BindSecondaryMotion(Resource* resource, const float point[3]);

    void PlayAnimation(const char* name, float startTime, bool loop);
    // A looping start at a random time within the length (shared random state).
    void PlayAnimationRandomStart(const char* name);
    void StopAnimation();
    // A fade-in over `seconds` (0 ends any fade, and with `resetTime` puts the time to 0) and a
    // fade-out over `seconds`.
    void FadeIn(float seconds, bool resetTime);
    void FadeOut(float seconds);
    // The frame: looping time with the fade's rate, then the secondary motion.
    void Update(const DeltaTimer& frame);
    // Hands one secondary-motion parameter over (timeline clips); nothing without secondary
    // motion.
    void SetSecondaryMotionParameter(uint32_t index, float value);

    // Attach interface: bone index by name (-1 when unknown); the bone's model-space position
    // and matrix, in the model set's space when the player belongs to a node.
    int32_t FindBone(const char* name) const override;
    bool GetBonePosition(int32_t bone, float out[3]) const override;
    bool GetBoneMatrix(int32_t bone, Matrix44* out) const override;

    // Pose sink: the mapping's entries (one output pass counted), then one sample per bone.
    void* BeginPoseOutput();
    void WritePoseSample(int32_t bone, const Matrix44& matrix);

    ModelPhysicsObject* GetSkeletonObject() const { return m_skeleton; }
    ModelInstance* GetModelInstance() const { return m_instance; }
    BoneNameMapping* GetBoneNameMapping() const { return m_mapping; }
    const char* GetAnimationName() const { return currentAnimation; }
    float GetAnimationTime() const { return animationTime; }
    float GetAnimationLength() const { return m_length; }
    float GetLastEnvironmentValue() const { return m_lastEnvironment; }

    // The node it belongs to (null until set), the render-side reference (a scene node) and the
    // view slot whose environment the secondary motion follows (255: none).
    ModelSetNode* node = nullptr;
    SceneNode* renderReference = nullptr;
    uint8_t view = 255;

    // The model skeleton component's side.
    bool SetupSkeleton(Resource* skeleton);
    void Play(const char* name, float time);
    void Step(const DeltaTimer& timer);
    void SetLocatorFrame(const Vector3& offset, SceneNode* sceneNode);
    const Vector3& GetLocatorOffset() const { return m_locatorOffset; }
    SceneNode* GetLocatorNode() const { return m_locatorNode; }
    PhysicsCharacter* GetPhysicsCharacter() const { return m_physics; }
    uint32_t GetStepCount() const { return m_steps; }
    uint32_t GetAppliedCount() const { return m_applied; }
    uint32_t GetStoppedCount() const { return m_stopped; }
    void ApplyCurrent() { ++m_applied; }
    void StopCurrent() { ++m_stopped; }

    Entity* entity = nullptr;
    void* modelInstance = nullptr;
    const char* currentAnimation = nullptr;
    float animationTime = 0.0f;
    uint32_t flags = 0;

private:
    float EnvironmentValue() const;
    void ApplyEnvironment(float value);

    ModelPhysicsObject* m_skeleton = nullptr;
    ModelInstance* m_instance = nullptr;
    BoneNameMapping* m_mapping = nullptr;
    float m_referencePoint[3] = {};
    float m_lastEnvironment = 0.0f;
    float m_length = 0.0f;
    float m_fadeDuration = 0.0f;
    float m_fadeTimer = 0.0f;

    PhysicsCharacter* m_physics = nullptr;
    Vector3 m_locatorOffset;
    SceneNode* m_locatorNode = nullptr;
    uint32_t m_steps = 0;
    uint32_t m_applied = 0;
    uint32_t m_stopped = 0;
};
