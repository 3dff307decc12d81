#pragma once
// WorldPosition: a point in the sectored world: the sector's scene node and the offset inside
// it. A position without a sector node is its offset in world space. A plain value; reading a
// position's world point reads the sector node's cached world matrix, which the scene-node pool
// refreshes once per frame on the main thread.
#include <cstdint>

#include "platform/core/Vector3.h"

class SceneNode;
struct GroundHit;

struct WorldPosition {
    SceneNode* sector = nullptr;
    Vector3 local;
    // Carried with the position wherever it is copied; its meaning belongs to the sector grid.
    uint32_t sectorWord = 0;

    // The local offset transformed by the sector node's world matrix; the offset itself when
    // there is no sector node.
    static void GetAbsolutePosition(const WorldPosition& position, Vector3* out);
    Vector3 GetAbsolutePosition() const;
    // The sector node's world translation plus the local offset (no rotation): the frame the
    // horizontal geometry of gameplay code works in.
    Vector3 GetSectorOriginPlusOffset() const;
    // Unit direction from `from` to `to` in world space, sector origins included; (0, 0, 0)
    // when the two points coincide.
    static void DirectionTo(Vector3* out, const WorldPosition& from, const WorldPosition& to);
    bool HasSector() const { return sector != nullptr; }
    // a's sector with local a.local + v.
    static void Offset(WorldPosition* out, const WorldPosition& a, const Vector3& v);
    // The vector from a to b: the difference of the sectors' positions plus that of the offsets.
    static void Difference(Vector3* out, const WorldPosition& a, const WorldPosition& b);
    // Moves the position along the up axis so that its world height is `height`.
    static void SetWorldHeight(WorldPosition* position, float height);
    // Looks for the ground below the position, at most `depth` down; true with the hit in `out`.
    // Answered by the installed ground prober (the physics layer's); false without one.
    static bool ProbeGround(const WorldPosition& position, float depth, uint32_t flags, GroundHit* out);
};

// What a ground probe found: the point, the surface id (kNoSurface: none), its variant, a value
// and the surface colour.
struct GroundHit {
    static constexpr uint32_t kNoSurface = 0xFFFF;

    WorldPosition position;
    uint32_t surfaceId = kNoSurface;
    uint32_t surfaceVariant = 0;
    float value = 0.0f;
    uint32_t colour = 0;
};

// The function that answers WorldPosition::ProbeGround; null removes it. Installed once at
// start-up, before probes are made from worker threads.
using GroundProber = bool (*)(const WorldPosition& position, float depth, uint32_t flags, GroundHit* out);
void SetGroundProber(GroundProber prober);
