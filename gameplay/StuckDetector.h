#pragma once
// StuckDetector: notices a character that is stuck or lost (flag bits 0, 1, 2, 4, 5 enable and
// leader bits; 3, 6, 7 requests; 8 off; 9 stuck), with a timer and the height it last saw. Kept
// by value in the character component, which runs its check each frame and follows bit 9. So far
// the check answers the reason the detector holds; its search fills that in. Main thread.
#include <cstdint>

class Entity;

struct StuckDetector {
    static constexpr uint32_t kOff = 1u << 8;
    static constexpr uint32_t kStuck = 1u << 9;

    Entity* entity = nullptr;
    uint64_t timer = 0;
    float height = -3.4028235e38f;  // nothing seen yet
    uint32_t flags = 0;
    uint32_t reason = 0;  // 0: not stuck; 1 to 5: why it is

    // The reason the character is stuck (0 to 5; 0: it is not).
    uint32_t Check() const { return reason; }
};
