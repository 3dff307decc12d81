#pragma once
// StreamingLayers: the streaming layers of the world, each switched on or off and with two radii
// around the streaming focus. The first layer that is not disabled decides how far terrain
// streams. Held by the WorldStreamingSystem; main thread.
#include <cstdint>
#include <vector>

struct StreamingLayer {
    uint8_t disabled = 0;
    float radii[2] = {0.0f, 0.0f};
};

struct StreamingLayers {
    std::vector<StreamingLayer> layers;

    // The first layer that is not disabled, or null.
    const StreamingLayer* FirstActive() const
    {
        for (const StreamingLayer& layer : layers) {
            if (layer.disabled == 0) {
                return &layer;
            }
        }
        return nullptr;
    }
};
