#pragma once
// Writers of the physics files that model sets name: ".skl" skeletons, ".anmb" animations and
// ".pcb" collision files, as kit containers. Used by tests, fuzz seeds and the demo content.
#include <cstdint>
#include <string>
#include <vector>

struct SkeletonFileBone {
    std::string name;
    int16_t parent = -1;
    float translation[3] = {};  // reference pose, local to the parent
};

// A ".skl" file of one skeleton.
std::vector<uint8_t> WriteSkeletonFile(const std::string& name, const std::vector<SkeletonFileBone>& bones);

// A ".anmb" file: a binding to the named skeleton and a raw animation of `duration` seconds,
// two frames, one track per bone count (every frame at the identity).
std::vector<uint8_t> WriteAnimationFile(const std::string& skeletonName, float duration, int32_t tracks);

// One child of a ".pcb" compound: a box of the half extents at the offset, naming its filter
// slot (the low 32 bits of its user data).
struct CollisionFileChild {
    float halfExtents[3] = {0.5f, 0.5f, 0.5f};
    float offset[3] = {};
    uint64_t filterSlot = 0;
};

// A ".pcb" file: one compound shape of the children in order.
std::vector<uint8_t> WriteCollisionFile(const std::vector<CollisionFileChild>& children);
