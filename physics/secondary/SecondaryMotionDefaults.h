#pragma once
// The secondary-motion library's constant defaults and its four shared growable arrays. The
// constants are ready before the program runs; the arrays start empty and free whatever storage
// they hold when the process exits (last array first), through their own allocator or, without
// one, through the owner found from the address. Main thread.
#include <cstdint>

class Allocator;

// A growable array of the library: storage, element count, storage size in bytes and the
// allocator the storage came from (null: the library's default).
struct SecondaryMotionArray {
    void* storage = nullptr;
    uint64_t count = 0;
    uint64_t storageSize = 0;
    Allocator* allocator = nullptr;

    SecondaryMotionArray() = default;
    ~SecondaryMotionArray() { Free(); }
    SecondaryMotionArray(const SecondaryMotionArray&) = delete;
    SecondaryMotionArray& operator=(const SecondaryMotionArray&) = delete;

    // Gives the storage back and leaves the array empty.
    void Free();
};

struct SecondaryMotionVector4 {
    float x, y, z, w;
};

struct SecondaryMotionMatrix3 {
    float rows[3][3];
};

constexpr SecondaryMotionVector4 kSecondaryMotionGravity{0.0f, -9.81f, 0.0f, 0.0f};
constexpr SecondaryMotionMatrix3 kSecondaryMotionIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr SecondaryMotionMatrix3 kSecondaryMotionZero{};

constexpr uint32_t kSecondaryMotionArrayCount = 4;
// The four shared arrays; destroyed at exit in reverse order.
extern SecondaryMotionArray g_secondaryMotionArrays[kSecondaryMotionArrayCount];
