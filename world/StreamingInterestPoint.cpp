#include "world/StreamingInterestPoint.h"

#include <vector>

namespace {

constexpr uint32_t kMaxInterestPoints = 1024;

struct InterestPointSlot {
    WorldPosition position;
    StreamingInterestCallbacks* callbacks = nullptr;
    uint32_t generation = 1;
};

std::vector<InterestPointSlot>& InterestSlots()
{
    static std::vector<InterestPointSlot> slots;
    return slots;
}

uint64_t InterestHandle(uint32_t index, uint32_t generation) { return uint64_t(generation) << 32 | (index + 1u); }

InterestPointSlot* FindInterestSlot(uint64_t handle)
{
    const uint32_t low = uint32_t(handle);
    std::vector<InterestPointSlot>& slots = InterestSlots();
    if (low == 0 || low > slots.size()) {
        return nullptr;
    }
    InterestPointSlot& slot = slots[low - 1u];
    return slot.callbacks != nullptr && slot.generation == uint32_t(handle >> 32) ? &slot : nullptr;
}

}  // namespace

uint64_t CreateStreamingInterestPoint(const WorldPosition& position, StreamingInterestCallbacks* callbacks)
{
    if (callbacks == nullptr || position.sector == nullptr) {
        return 0;
    }
    std::vector<InterestPointSlot>& slots = InterestSlots();
    uint32_t index = 0;
    while (index < slots.size() && slots[index].callbacks != nullptr) {
        ++index;
    }
    if (index == slots.size()) {
        if (slots.size() >= kMaxInterestPoints) {
            return 0;
        }
        slots.emplace_back();
    }
    slots[index].position = position;
    slots[index].callbacks = callbacks;
    return InterestHandle(index, slots[index].generation);
}

void ReleaseStreamingInterestPoint(uint64_t handle)
{
    if (InterestPointSlot* slot = FindInterestSlot(handle)) {
        slot->callbacks = nullptr;
        slot->position = WorldPosition{};
        ++slot->generation;
    }
}

StreamingInterestCallbacks* FindStreamingInterestCallbacks(uint64_t handle)
{
    InterestPointSlot* slot = FindInterestSlot(handle);
    return slot != nullptr ? slot->callbacks : nullptr;
}

bool GetStreamingInterestPosition(uint64_t handle, WorldPosition* out)
{
    InterestPointSlot* slot = FindInterestSlot(handle);
    if (slot == nullptr) {
        return false;
    }
    *out = slot->position;
    return true;
}

uint32_t CountStreamingInterestPoints()
{
    uint32_t count = 0;
    for (const InterestPointSlot& slot : InterestSlots()) {
        count += slot.callbacks != nullptr ? 1u : 0u;
    }
    return count;
}
