#pragma once
// FadeComponent (type 2): the fade channels of an entity's look. A channel is set at once or
// fades to full (1.0) over a time; the fade component's own update moves the running fades.
// Main thread.
#include <cstdint>

#include "entity/core/Component.h"

class FadeComponent final : public TypedComponent<FadeComponent> {
public:
    static constexpr uint32_t kChannelCount = 4;

    struct Channel {
        float alpha = 1.0f;
        float fadeSeconds = 0.0f;  // > 0: fading towards 1.0 over this time
    };

    // Sets a channel at once (its fade stops); channels outside 0 to 3 are ignored.
    void SetChannelAlpha(uint32_t channel, float alpha)
    {
        if (channel < kChannelCount) {
            m_channels[channel] = {alpha, 0.0f};
        }
    }
    // Fades the channel to 1.0 over `seconds`.
    void FadeInChannel(uint32_t channel, float seconds)
    {
        if (channel < kChannelCount) {
            m_channels[channel].fadeSeconds = seconds;
        }
    }
    const Channel& GetChannel(uint32_t channel) const { return m_channels[channel < kChannelCount ? channel : 0]; }

private:
    Channel m_channels[kChannelCount];
};
