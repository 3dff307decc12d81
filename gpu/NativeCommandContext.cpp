#include "gpu/NativeCommandContext.h"

bool NativeCommandContext::Initialize(uint32_t workerIndex, uint8_t* uploadMemory, uint32_t uploadSize)
{
    if (uploadMemory == nullptr || uploadSize == 0)
        return false;
    m_workerIndex = workerIndex;
    m_uploadMemory = uploadMemory;
    m_uploadSize = uploadSize;
    return true;
}
