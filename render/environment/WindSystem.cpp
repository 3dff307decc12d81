#include "render/environment/WindSystem.h"

#include "render/scene/ForceFieldVolume.h"

void WindSystem::RemoveForceField(ForceFieldVolume* volume)
{
    RemoveForceFieldFromList(m_forces, volume);
}

void WindSystem::RemoveUnreferencedForceFields()
{
    for (int32_t i = static_cast<int32_t>(m_forces.count) - 1; i >= 0; --i) {
        ForceFieldVolume* volume = m_forces.volumes[i];
        if (volume != nullptr && volume->ReferenceCount() == 1)
            RemoveForceField(volume);
    }
}
