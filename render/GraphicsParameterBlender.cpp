#include "render/GraphicsParameterBlender.h"

#include <algorithm>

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
