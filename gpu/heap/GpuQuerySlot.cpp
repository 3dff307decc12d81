#include "gpu/heap/GpuQuerySlot.h"

#include "gpu/heap/QueryManager.h"

TORVALE_DEFINE_RUNTIME_TYPE(GpuQuerySlot, GpuObject);

void GpuQuerySlot::ReleaseContents()
{
    if (m_index >= 0) {
        if (m_index < 0x30000000 && m_manager != nullptr)
            m_manager->FreeQuery(m_index);
        m_index = -1;
    }
    GpuObject::ReleaseContents();
}
