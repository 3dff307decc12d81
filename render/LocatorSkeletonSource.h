#pragma once
// LocatorSkeletonSource: what a locator record asks of the model instance it is bound to: a bone
// index by name, two transforms of a bone (A: the posed bone, B: the bone of the bind
// arrangement the effects use) and a height added to locators raised by it. Implemented by the
// renderer's model instances; read on the thread that evaluates the entity's locators.
#include <cstdint>

struct Matrix44;

class LocatorSkeletonSource {
public:
    virtual ~LocatorSkeletonSource() = default;
    // -1 when absent.
    virtual int32_t FindBoneIndex(const char* name) const = 0;
    // False when the source cannot answer for the bone.
    virtual bool GetBoneTransformA(int32_t bone, Matrix44* out) const = 0;
    virtual bool GetBoneTransformB(int32_t bone, Matrix44* out) const = 0;
    virtual float GetHeight() const = 0;
};
