#include "render/GraphicsParameterBlender.h"

#include <algorithm>
#include <iterator>

void GraphicsParameterBlender::AddPlacedSet(uint32_t viewSlot, uint32_t layer, uint32_t setId)
{
    m_sets.push_back({viewSlot, layer, setId});
}

void GraphicsParameterBlender::RemoveOwnerSets(uint32_t viewSlot, uint32_t owner)
{
    m_sets.erase(std::remove_if(m_sets.begin(), m_sets.end(),
                                [&](const PlacedSet& set) { return set.viewSlot == viewSlot && set.owner == owner; }),
                 m_sets.end());
}

void GraphicsParameterBlender::PopLayer(uint32_t layer)
{
    const auto newest = std::find(m_layers.rbegin(), m_layers.rend(), layer);
    if (newest != m_layers.rend()) {
        m_layers.erase(std::next(newest).base());
    }
}
