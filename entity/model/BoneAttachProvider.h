#pragma once
// BoneAttachProvider: what an attach point's owner answers about the bones things hang from:
// a bone index by name, and the bone's position and matrix by index (or by name). Skeleton
// animation players answer from their skeleton; model and kind-1007 nodes answer for their own
// scene node through NodeAttachProvider.
#include <cstdint>

struct Matrix44;

class BoneAttachProvider {
public:
    virtual ~BoneAttachProvider() = default;

    // The bone index of the name (-1 when unknown).
    virtual int32_t FindBone(const char* name) const = 0;
    virtual bool GetBonePosition(int32_t bone, float out[3]) const = 0;
    virtual bool GetBoneMatrix(int32_t bone, Matrix44* out) const = 0;

    bool GetBonePositionByName(const char* name, float out[3]) const { return GetBonePosition(FindBone(name), out); }
    bool GetBoneMatrixByName(const char* name, Matrix44* out) const { return GetBoneMatrix(FindBone(name), out); }
};
