#pragma once
// The shape descriptions the ShapeBuilder reads: BodyShapeDesc for bodies (and their compound
// children) and PartShapeDesc for attached collision parts. Plain records; a kind's parameters
// sit in the `params` union under the kind's name.
#include "physics/CollisionFilter.h"
#include "physics/MoverParams.h"

#include <cstdint>

class CollisionResource;
class HeightSampleSource;

struct BodyShapeDesc {
    enum Kind : uint32_t {
        kHeightField = 1,
        kBox = 2,
        kSphere = 3,
        kCapsule = 4,
        kWall = 5,
        kRangedWall = 6,
        kResource = 7,
        kCylinder = 8,
        kProxy = 9,
        kCompound = 10,
    };

    uint32_t kind = 0;
    uint32_t motionKind = 0;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};  // Euler angles
    float mass = 0.0f;
    uint32_t surfaceAttribute = 0;
    uint8_t enabled = 0;
    union Params {
        uint8_t raw[56];
        struct {
            const HeightSampleSource* source;
            float scale[3];
        } heightField;
        struct {
            float halfExtents[3];
        } box;
        struct {
            float radius;
        } sphere;
        struct {
            float radius;
            float halfLength;
        } capsule;
        struct {
            uint32_t faceMode;
            int32_t pointCount;
            const float* points;  // float triples
            float heightAbove;
            float depthBelow;
        } wall;
        struct {
            uint32_t faceMode;
            int32_t pointCount;
            const float* points;  // float triples
            const float* ranges;  // (low, high) per point
        } rangedWall;
        struct {
            CollisionResource* resource;
        } resource;
        struct {
            float radius;
            float halfHeight;
            float convexRadius;
            int32_t segmentCount;
        } cylinder;
        struct {
            MoverParams mover;
            uint8_t disabled;
        } proxy;
        struct {
            const BodyShapeDesc* children;
            int32_t childCount;
        } compound;
    } params{};
    // Child records only.
    CollisionFilter childFilter;
    uint32_t childSurfaceAttribute = 0;
    // Kind 7.
    int32_t tableCount = 0;
    float scale[3] = {1, 1, 1};
    const CollisionFilter* filterTable = nullptr;
};

struct PartShapeDesc {
    enum Kind : uint32_t {
        kBox = 1,
        kSphere = 2,
        kCapsule = 3,
        kSector = 4,
        kCylinder = 5,
        kCompound = 6,
    };

    uint32_t kind = 0;
    uint32_t surfaceAttribute = 0;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    uint8_t flags = 0;
    union Params {
        uint8_t raw[16];
        struct {
            float halfExtents[3];
        } box;
        struct {
            float radius;
        } sphere;
        struct {
            float radius;
            float halfLength;
        } capsule;
        struct {
            float radius;
            float halfHeight;
            float angleDegrees;
        } sector;
        struct {
            float radius;
            float halfHeight;
            float convexRadius;
            int32_t segmentCount;
        } cylinder;
        struct {
            const PartShapeDesc* children;
            int32_t childCount;
        } compound;
    } params{};
    CollisionFilter childFilter;
    uint32_t childSurfaceAttribute = 0;
};
