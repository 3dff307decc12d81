#include "render/core/RecordTable.h"

#include "render/core/RenderMemory.h"

bool RecordTable::AllocateBlock()
{
    if (m_block == nullptr)
        m_block = static_cast<uint8_t*>(RenderMemory::AllocateZeroed(kBlockBytes));
    return m_block != nullptr;
}

void RecordTable::Release()
{
    RenderMemory::Free(m_block);
    m_block = nullptr;
}
