#pragma once
// PushAccumulator: merges several pushes that one source gives. The merged push is never longer
// than the longest single push, and pushes that point against each other are halved. A plain
// value; one per pushed partner per frame.
#include "platform/core/Vector3.h"

struct PushAccumulator {
    float largest = 0.0f;  // the largest squared length of a single push
    Vector3 sum;
    uint8_t opposed = 0;

    void Add(const Vector3& v);
    Vector3 Resolve() const;
};

struct DataRow;

// The share of a push that each of two characters takes, from their push-class rows (data
// table 621) and body masses. False (ratios untouched) when either row is missing.
bool ComputePushRatios(const DataRow* ownClass, uint32_t ownClassId, float ownMass, const DataRow* otherClass,
                       uint32_t otherClassId, float otherMass, float* selfRatio, float* otherRatio);
