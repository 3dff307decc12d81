#pragma once
// BroadPhaseLayerConfig: world 0's 128 broad-phase layers and the program's say in which layer a
// body goes. Layers 0-5 have rows of their own, 6-127 take the row of layer 4; a layer's
// collide-with mask names the layers (bit k = layer k) whose bodies it meets. When a body is
// added, the kit's default layer stands unless it is 4 and a BodyLayerCallback is installed:
// then the callback gets the body's owner and a layer preset to 4, and the low byte it leaves
// is the layer. Set up on the main thread; the callback is read by the thread that adds bodies.
#include <atomic>
#include <cstdint>

namespace kit {
class Writer;
}

// owner: pointer to the body's user value; layer: in 4, out the chosen layer (low byte used).
using BodyLayerCallback = void (*)(const uint64_t* owner, uint32_t* layer);

struct LayerDescription {
    uint8_t kind = 0;
    uint64_t collideWith = 0;
    uint8_t flags[2] = {0, 0};
};

class BroadPhaseLayerConfig {
public:
    static constexpr int kLayerCount = 128;
    static constexpr uint8_t kDefaultLayer = 4;

    int LayerCount() const { return kLayerCount; }
    // False (nothing written) for a layer of 128 or more.
    bool Describe(int layer, LayerDescription* out) const;
    // Writes the 128 layers into a kit world.
    void Apply(kit::Writer& writer) const;

    void SetCallback(BodyLayerCallback callback) { m_callback.store(callback, std::memory_order_release); }
    BodyLayerCallback Callback() const { return m_callback.load(std::memory_order_acquire); }
    // The layer of a body the kit put into `defaultLayer`.
    uint8_t Assign(uint64_t owner, uint8_t defaultLayer) const;

private:
    std::atomic<BodyLayerCallback> m_callback{nullptr};
};
