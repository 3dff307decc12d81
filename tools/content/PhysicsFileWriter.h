#pragma once
// Writers of the physics files that model sets name: ".skl" skeletons and ".anmb" animations,
// as kit containers. Used by tests, fuzz seeds and the demo content.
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
