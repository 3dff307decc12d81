#pragma once
// GraphicsParameterBlender: the parameter sets that blend into a view's graphics parameters. Sets
// from placed data are added per view slot under an owner (the layer they came from) and removed
// by owner. Held by the graphics parameter manager; main thread only.
#include <cstdint>
#include <vector>

class GraphicsParameterBlender {
public:
    struct PlacedSet {
        uint32_t viewSlot = 0;
        uint32_t owner = 0;
        uint32_t setId = 0;
    };

    void AddPlacedSet(uint32_t viewSlot, uint32_t layer, uint32_t setId);
    // Removes every set of the owner in the view slot.
    void RemoveOwnerSets(uint32_t viewSlot, uint32_t owner);
    const std::vector<PlacedSet>& GetPlacedSets() const { return m_sets; }

    // Parameter layers pushed by gameplay (the guide's highlight, for one) over the placed sets,
    // newest last; popping removes the newest push of the layer.
    void PushLayer(uint32_t layer) { m_layers.push_back(layer); }
    void PopLayer(uint32_t layer);
    const std::vector<uint32_t>& GetLayers() const { return m_layers; }

private:
    std::vector<PlacedSet> m_sets;
    std::vector<uint32_t> m_layers;
};
