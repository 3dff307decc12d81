#pragma once
// Skeletons and random transforms shared by the kit's tests.
#include "host/kit/kit_anim.h"

#include <random>
#include <string>
#include <vector>

namespace kit::testing {

inline QsTransform RandomTransform(std::mt19937& rng, float reach = 1.0f, bool unitScale = true)
{
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::uniform_real_distribution<float> s(0.7f, 1.3f);
    Quat q = Quat{d(rng), d(rng), d(rng), d(rng) + 0.5f}.Normalized();
    Vec4 scale = unitScale ? Vec4{1, 1, 1} : Vec4{s(rng), s(rng), s(rng)};
    return QsTransform::Make({d(rng) * reach, d(rng) * reach, d(rng) * reach}, q, scale);
}

// A random tree of `bones` bones (parents first) with random reference transforms.
inline Skeleton RandomSkeleton(std::mt19937& rng, int bones, int floatSlots = 0, bool unitScale = true)
{
    std::vector<std::string> names;
    std::vector<int16_t> parents;
    std::vector<QsTransform> reference;
    for (int i = 0; i < bones; ++i) {
        names.push_back("bone" + std::to_string(i));
        parents.push_back(i == 0 ? int16_t(-1) : int16_t(std::uniform_int_distribution<int>(0, i - 1)(rng)));
        reference.push_back(RandomTransform(rng, 1.0f, unitScale));
    }
    std::vector<std::string> slots;
    std::vector<float> values;
    for (int i = 0; i < floatSlots; ++i) {
        slots.push_back("slot" + std::to_string(i));
        values.push_back(0.25f * static_cast<float>(i));
    }
    return Skeleton::Make("random", names, parents, reference, slots, values);
}

// A straight chain along +x with bones of length `length`.
inline Skeleton ChainSkeleton(int bones, float length)
{
    std::vector<std::string> names;
    std::vector<int16_t> parents;
    std::vector<QsTransform> reference;
    for (int i = 0; i < bones; ++i) {
        names.push_back("joint" + std::to_string(i));
        parents.push_back(int16_t(i - 1));
        reference.push_back(QsTransform::Make(i == 0 ? Vec4{} : Vec4{length, 0, 0}, Quat::Identity()));
    }
    return Skeleton::Make("chain", names, parents, reference);
}

// A two-bone skeleton viewing static arrays, with the given parent for bone 1 (0 is sound, 1
// makes the bone its own parent). The names start at even addresses, as a view's must.
inline Skeleton TwoBoneView(int16_t parentOfSecond)
{
    alignas(2) static const char nameA[] = "a";
    alignas(2) static const char nameB[] = "b";
    static const char* const names[] = {nameA, nameB};
    static const int16_t sound[] = {-1, 0};
    static const int16_t ownParent[] = {-1, 1};
    static const QsTransform reference[2] = {};
    Skeleton::Arrays arrays;
    arrays.boneNames = names;
    arrays.parents = parentOfSecond == 0 ? sound : ownParent;
    arrays.referencePose = reference;
    arrays.boneCount = 2;
    return Skeleton::View(arrays);
}

inline float Distance(const QsTransform& a, const QsTransform& b)
{
    float dt = (a.translation - b.translation).Length3();
    float ds = (a.scale - b.scale).Length3();
    float dr = 1.0f - std::fabs(a.rotation.Normalized().Dot(b.rotation.Normalized()));
    return std::max(dt, std::max(ds, dr));
}

}  // namespace kit::testing
