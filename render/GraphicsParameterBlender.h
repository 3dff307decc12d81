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

private:
    std::vector<PlacedSet> m_sets;
};
