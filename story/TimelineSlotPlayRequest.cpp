#include "story/TimelineSlotPlayRequest.h"

#include <cstring>

namespace {

constexpr int32_t kSlotWithDefaults = 32;

}  // namespace

TimelineSlotPlayRequest& TimelineSlotPlayRequest::Reset(int32_t id)
{
    *this = TimelineSlotPlayRequest{};
    slotId = id;
    if (id == kSlotWithDefaults) {
        words[7] = 127;
        const float none = -1.0f;
        std::memcpy(&words[8], &none, sizeof(none));
    }
    return *this;
}

float TimelineSlotPlayRequest::WordAsFloat(uint32_t i) const
{
    float value = 0.0f;
    if (i < kWordCount) {
        std::memcpy(&value, &words[i], sizeof(value));
    }
    return value;
}
