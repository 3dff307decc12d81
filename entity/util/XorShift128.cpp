#include "entity/util/XorShift128.h"

#include <bit>
#include <ctime>
#include <mutex>
#include <new>

namespace {

std::mutex& SharedStateLock()
{
    // Never destroyed either: draws may come from threads that outlive static destruction.
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* lock = ::new (storage) std::mutex();
    return *lock;
}

uint32_t Step(XorShift128& s)
{
    const uint32_t t = s.w0 ^ (s.w0 << 11);
    s.w0 = s.w1;
    s.w1 = s.w2;
    s.w2 = s.w3;
    s.w3 = s.w3 ^ (s.w3 >> 19) ^ t ^ (t >> 8);
    return s.w3;
}

}  // namespace

XorShift128* GetSharedRandomState()
{
    static XorShift128 state{static_cast<uint32_t>(std::time(nullptr)), 0x8801u, 0x68000ACEu, 0x98D0u};
    return &state;
}

uint32_t NextRandomWord(XorShift128& state)
{
    if (&state == GetSharedRandomState()) {
        std::lock_guard<std::mutex> guard(SharedStateLock());
        return Step(state);
    }
    return Step(state);
}

float RandomUnit(XorShift128& state)
{
    const uint32_t bits = (NextRandomWord(state) >> 9) | 0x3F800000u;
    return std::bit_cast<float>(bits) - 1.0f;
}

float RandomBetween(XorShift128& state, float low, float high)
{
    const float u = RandomUnit(state);
    return (1.0f - u) * low + u * high;
}

uint32_t RandomIndex(XorShift128& state, uint32_t n)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(n) * NextRandomWord(state)) >> 32);
}
