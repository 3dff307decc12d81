#include "render/scene/ForceFieldVolume.h"

#include "render/scene/ForceFieldList.h"

#include <mutex>

bool ForceFieldVolume::SetRegistered(ForceFieldList& list, bool on)
{
    if (on == IsRegistered())
        return true;
    if (!on) {
        RemoveForceFieldFromList(list, this);
        m_registered = 0;
        return true;
    }
    std::lock_guard<host::CriticalSection> guard(list.lock);
    if (list.count >= ForceFieldList::kCapacity)
        return false;
    m_changed = 1;
    m_listIndex = static_cast<int16_t>(list.count);
    AddRef();
    if (ForceFieldVolume* previous = list.volumes[list.count])
        previous->Release();
    list.volumes[list.count++] = this;
    m_registered = 1;
    return true;
}

void RemoveForceFieldFromList(ForceFieldList& list, ForceFieldVolume* volume)
{
    if (volume == nullptr || volume->GetListIndex() == -1)
        return;
    ForceFieldVolume* released = nullptr;
    {
        std::lock_guard<host::CriticalSection> guard(list.lock);
        const int16_t index = volume->GetListIndex();
        if (index < 0 || index >= list.count || list.volumes[index] != volume)
            return;
        volume->SetWindSlot(-1);
        volume->SetListIndex(-1);
        released = volume;
        const uint16_t last = static_cast<uint16_t>(list.count - 1);
        list.volumes[index] = list.volumes[last];
        list.volumes[last] = nullptr;
        if (index != last)
            list.volumes[index]->SetListIndex(index);
        list.count = last;
    }
    // Outside the lock: the last release may run the volume's own removal path.
    released->Release();
}
