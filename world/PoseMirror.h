#pragma once
// PoseMirror: the pose of a shape under a mirrored placement. A placement may invert axes (a
// scale of -1 on them); a shape placed under it keeps a proper rotation, so each inverted axis
// negates that position component and turns the orientation by a half turn about each of the two
// other axes (together a half turn about the inverted axis, after the shape's own rotation),
// which mirrors every shape that is symmetric under half turns about its own axes. Free of state.
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

// Axis i is inverted when axisSigns' component i is negative.
void PoseMirror(Vector3* position, Quaternion* orientation, const Vector3& axisSigns);
