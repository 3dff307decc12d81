#pragma once
// ModelPhysicsObject: the light sibling of the PhysicsCharacter for a model-set node that has a
// skeleton of its own: it binds one skeleton resource, keeps a pose over it (the reference pose
// until bones are set), a rest pose and each bone's inverse bind matrix, holds the animation
// resources registered under names, and carries the secondary-motion set-up and the last
// parameter request handed to it. Made and released by the CharacterPhysicsManager. So far it
// keeps what it is told: sampling, the secondary-motion step and the bone output come with the
// character physics frame job. Bone setters take the pose lock; the rest is used by the owner's
// thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/WordLock.h"

struct Matrix44;
class Resource;
class AnimationResource;
class SkeletonResource;

namespace kit {
class Pose;
}

// One request of the secondary-motion feature (kind 4): the time step, and what it carries —
// one indexed parameter, the renderer's value at the object's reference point, or the six
// environment multipliers.
struct SecondaryMotionRequest {
    float timeStep = 0.0f;
    bool hasParameter = false;
    uint8_t parameterIndex = 0;
    float parameterValue = 0.0f;
    bool hasPointValue = false;
    float pointValue[4] = {};
    bool hasMultipliers = false;
    float multipliers[6] = {};
};

class ModelPhysicsObject {
public:
    static constexpr uint32_t kFeatureSecondaryMotion = 4;
    static constexpr uint64_t kUpdateSecondaryMotion = 0x10;

    ModelPhysicsObject();
    ~ModelPhysicsObject();
    ModelPhysicsObject(const ModelPhysicsObject&) = delete;
    ModelPhysicsObject& operator=(const ModelPhysicsObject&) = delete;

    // False for a null name or resource, when a skeleton is bound already, or when the resource
    // holds no skeleton; takes a reference on the resource.
    bool BindSkeleton(const char* name, SkeletonResource* resource);
    // False for a null name or resource, a name held already, a resource that is not a loaded
    // animation, or no bound skeleton with bones; one reference, kept under the name.
    bool AddAnimation(const char* name, AnimationResource* resource);
    // False when the name is unknown; the animation is released.
    bool RemoveAnimation(const char* name);
    // The named animation's duration in seconds; 0 and false when unknown.
    bool GetAnimationDuration(const char* name, float* out) const;
    // -1 and false when unbound or no bone has the name.
    bool FindBone(const char* name, int16_t* out) const;
    // Null outside the bone range.
    const char* GetBoneName(int32_t bone) const;
    // -1 and false when unbound.
    bool GetBoneCount(int32_t* out) const;
    // The bone's model-space matrix in the pose; identity and false out of range.
    bool GetBoneModelTransform(int32_t bone, Matrix44* out);
    // Sets the bone's model-space matrix (descendants following when `propagate`); false out
    // of range. Under the pose lock.
    bool SetBoneModelTransform(int32_t bone, const Matrix44& matrix, bool propagate);
    // The bone's model-space matrix in the rest pose; identity and false out of range.
    bool GetRestBoneModelTransform(int32_t bone, Matrix44* out);
    // The inverse of the rest pose's model-space matrix; identity and false out of range.
    bool GetInverseBindMatrix(int32_t bone, Matrix44* out) const;
    // Kind 4 only: sets secondary motion up from the resource (one reference); true on success.
    bool LoadFeature(uint32_t kind, Resource* resource);
    // Kind 4 only, with secondary motion set up: hands the request over and asks for the
    // secondary-motion update; false otherwise.
    bool SetFeatureRequest(uint32_t kind, const SecondaryMotionRequest& request);
    bool HasSecondaryMotion() const { return m_secondaryMotionResource != nullptr; }

    uint64_t GetUpdateFlags() const { return m_updateFlags; }
    // The last request handed over and how many were.
    const SecondaryMotionRequest& GetLastRequest() const { return m_lastRequest; }
    uint32_t GetRequestCount() const { return m_requestCount; }

private:
    struct NamedAnimation {
        std::string name;
        AnimationResource* resource = nullptr;
    };
    const NamedAnimation* FindAnimation(const char* name) const;

    SkeletonResource* m_skeletonResource = nullptr;
    std::unique_ptr<kit::Pose> m_pose;
    std::unique_ptr<kit::Pose> m_restPose;
    std::vector<float> m_inverseBind;  // 16 per bone
    std::vector<NamedAnimation> m_animations;
    Resource* m_secondaryMotionResource = nullptr;
    uint64_t m_updateFlags = 0;
    SecondaryMotionRequest m_lastRequest;
    uint32_t m_requestCount = 0;
    WordLock m_poseLock;
};
