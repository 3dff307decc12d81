#pragma once
// The physics layer's small geometry: its one Euler-angle convention (q = qZ(z) qY(y) qX(x),
// the rotation about X applied first), transforms between a scene node's space and physics
// space, segments and lines with their closest points, triangle tests and a damped spring.
// Plain functions of their arguments: safe on any thread. Vectors are four floats with w
// ignored unless stated; a vector whose dot product with itself is below kDegenerateLengthSq
// counts as zero.
#include "host/kit/kit_math.h"
#include "platform/core/Matrix44.h"
#include "platform/core/Vector3.h"

class SceneNode;

constexpr float kPhysicsEpsilon = 1.1920929e-7f;
constexpr float kDegenerateLengthSq = 8.881784e-12f;
constexpr float kSmallestDimension = 2.9802322e-6f;

// The same sixteen floats as the kit's matrix and back (both are row-vector matrices).
kit::Mat44 ToKitMatrix(const Matrix44& m);
void FromKitMatrix(const kit::Mat44& k, Matrix44* out);
// The rotation of Euler angles, normalised (one Newton step on the reciprocal root).
kit::Quat EulerToQuaternion(const Vector3& angles);
// Rotation rows of the Euler angles; translation zero.
void MakeEulerRotation(const Vector3& angles, Matrix44* out);
// Rotation rows of the Euler angles and translation `position` (w 1).
void MakeEulerTransform(const Vector3& position, const Vector3& angles, Matrix44* out);
// The Euler angles of a rotation matrix (rows are the images of the axes).
Vector3 MatrixToEuler(const Matrix44& rotation, float tolerance);
// The rotation that turns +Z towards `direction`: yaw about Y, then pitch.
void LookRotation(kit::Vec4 direction, float tolerance, Matrix44* out);
// The translation of the node's world matrix; (0, 0, 0) without a node.
Vector3 NodeWorldTranslation(const SceneNode* node);
// The local transform of (position, angles) followed by the node's world matrix (identity
// without a node).
void TransformInNodeSpace(const SceneNode* node, const Vector3& position, const Vector3& angles, Matrix44* out);
// TransformInNodeSpace(A) followed by the inverse of TransformInNodeSpace(B); false (and the
// identity) when B's transform cannot be inverted.
bool RelativeTransform(const SceneNode* nodeA, const Vector3& positionA, const Vector3& anglesA, const SceneNode* nodeB,
                       const Vector3& positionB, const Vector3& anglesB, Matrix44* out);
// Affine inverse with the kit's tolerance on the determinant of the basis; false when it is
// within kPhysicsEpsilon of zero (out untouched).
bool InvertAffine(const Matrix44& m, Matrix44* out);
// Row-vector products of affine matrices.
kit::Vec4 TransformPoint(const Matrix44& m, kit::Vec4 p);
kit::Vec4 TransformDirection(const Matrix44& m, kit::Vec4 d);

struct Segment {
    kit::Vec4 start;
    kit::Vec4 end;
    kit::Vec4 direction;  // unit, w 0
    bool valid = false;
};

struct SegmentClosestResult {
    kit::Vec4 onLineA;
    kit::Vec4 onLineB;
    kit::Vec4 clampedA;
    float s = 0.0f;
    float t = 0.0f;
    float distance = 0.0f;
    float fractionA = 0.0f;
    float fractionB = 0.0f;
};

// Valid when the squared length is at least kDegenerateLengthSq; an invalid segment is zero.
Segment MakeSegment(kit::Vec4 start, kit::Vec4 end);
// (x, 0, z) normalised; false and zero when degenerate.
bool HorizontalDirection(kit::Vec4 v, kit::Vec4* out);
// from + unit(to - from) x distance (w 1); false with `from` when the points coincide.
bool MoveTowards(kit::Vec4 from, kit::Vec4 to, float distance, kit::Vec4* out);
// unit((p1 - p0) x (p2 - p1)); false and zero for a degenerate triangle.
bool TriangleNormal(kit::Vec4 p0, kit::Vec4 p1, kit::Vec4 p2, kit::Vec4* out);
// Whether the line (start, direction) passes through the triangle; false for an invalid line.
bool LineThroughTriangle(kit::Vec4 p, kit::Vec4 q, kit::Vec4 r, const Segment& line);
// Distance of a point from the infinite line; false (0) for an invalid line.
bool PointLineDistance(kit::Vec4 point, const Segment& line, float* distance);
// Closest points of two segments' lines and of the clamped segments; false for invalid or
// (nearly) parallel segments.
bool SegmentClosestPoints(const Segment& a, const Segment& b, SegmentClosestResult* out);
// Mean distance between two (nearly) parallel segments' lines; false when they are not parallel.
bool ParallelSegmentsDistance(const Segment& a, const Segment& b, float* distance);
// Critically over-damped spring (ratio 1.2) stepped in pieces of at most 0.01 s; position and
// velocity are updated in place and the new position returned.
kit::Vec4 DampedSpringStep(float duration, kit::Vec4 target, kit::Vec4* position, kit::Vec4* velocity, float frequency);
