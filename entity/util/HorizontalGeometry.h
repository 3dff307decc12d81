#pragma once
// Horizontal geometry on world positions: the XZ plane, world coordinates taken as the sector
// node's translation plus the local offset, heights ignored. Pure functions.
struct WorldPosition;

// The squared horizontal distance from point c to the segment a-b.
float SegmentPointDistanceSqXZ(const WorldPosition& a, const WorldPosition& b, const WorldPosition& c);
// True when segment a-b and segment c-d cross clearly inside both: strictly between 1 % and
// 99 % of each. Parallel and collinear segments never cross.
bool SegmentsCrossXZ(const WorldPosition& a, const WorldPosition& b, const WorldPosition& c, const WorldPosition& d);
