#pragma once
// ModelSetSkeleton: a model set's own skeleton. Its animation state (animated physics object,
// current animation with handle and length, time, fade, state flags) is advanced and applied
// once a frame by the model-set manager's two skeleton steps. Its binding side (Bind) sets a
// model physics object up from the model set's skeleton binding file and binds each bone to a
// node object of the set: by bone name to a bone of a model or kind-1007 node, or, without a
// name, to the node's scene node; every pose it outputs is written into the bound nodes
// (ApplyBone). Made per built model set; used on the thread of the model set's update.
#include <cstdint>
#include <vector>

#include "platform/core/Matrix44.h"

class ModelPhysicsObject;
class ModelSetComponent;
class ModelSetNode;
class PhysicsCharacter;
class SkeletonResource;

struct ModelSetSkeleton {
    // One bone's binding: the bone's data from this skeleton, the bind matrix of the bound bone
    // from the bound node's skeleton, the node, that bone's index (-1: none) and whether the
    // entry named a bone.
    struct BoneBinding {
        Matrix44 boneData = Matrix44::Identity();
        Matrix44 boundBind = Matrix44::Identity();
        ModelSetNode* node = nullptr;
        int32_t bone = -1;
        bool byName = false;
    };
    static constexpr uint32_t kBindingEntrySize = 24;

    ModelSetSkeleton() = default;
    ~ModelSetSkeleton();
    ModelSetSkeleton(const ModelSetSkeleton&) = delete;
    ModelSetSkeleton& operator=(const ModelSetSkeleton&) = delete;

    // Sets the skeleton object up from `file` and binds bone i to entry i of `record` (the
    // model set's skeleton binding record; entries past `recordEnd`, the end of the model set's
    // bytes, leave their bones unbound) through the component's node lookup. False when the
    // skeleton object cannot be set up.
    bool Bind(SkeletonResource* file, const uint8_t* record, const uint8_t* recordEnd, const ModelSetComponent* nodes);
    // Pose sink: the bone transform array, then one bone transform at a time into its node.
    Matrix44* BeginPoseOutput() { return boneTransforms.empty() ? nullptr : boneTransforms.data(); }
    void ApplyBone(int32_t bone, const Matrix44& transform);
    // Flag 0x40 of the players of every bound model or kind-1007 node on or off.
    void SetBoundBonesFlag(bool on);

    ModelPhysicsObject* skeleton = nullptr;
    std::vector<Matrix44> boneTransforms;
    std::vector<BoneBinding> bindings;
    const uint8_t* bindingRecord = nullptr;

    // Flag bits.
    static constexpr uint32_t kPlaying = 0x01;
    static constexpr uint32_t kFading = 0x02;
    static constexpr uint32_t kStopRequested = 0x04;
    static constexpr uint32_t kStopByHandle = 0x08;
    static constexpr uint32_t kResetRequested = 0x10;

    PhysicsCharacter* animatedObject = nullptr;
    uint64_t animationHandle = 0;
    // The current animation's length in seconds, below 0 while the object does not report one.
    float animationLength = -1.0f;
    float animationTime = 0.0f;
    float fadeRate = 0.0f;
    float fadeTime = 0.0f;
    uint32_t flags = 0;

    // Advances the animation time by `seconds` weighted by the fade (a fade in raises the
    // weight from 0 as the fade time reaches the rate, a fade out lowers it); nothing while not
    // playing, while the fade rate is 0 or while the weight is not above 0. A time beyond the
    // length wraps back into (0, length]; a length of (nearly) 0 leaves the time as it is.
    void Advance(double seconds);
    // Applies the state to the animated object: visibility and level, a requested reset, the
    // current animation at its time, and a requested stop. True when the object asked to be
    // scheduled this frame.
    bool Apply(bool visible, int8_t level, bool forcedLevel);
};
