#include "data/resource/EmcbResource.h"

#include "data/resource/MapDataBytes.h"

TORVALE_DEFINE_RUNTIME_TYPE(EmcbResource, Resource);

Result EmcbResource::OnDataLoaded()
{
    if (GetData() == nullptr || GetDataSize() == 0) {
        return kResultMapDataBad;
    }
    m_header = GetData();
    return 0;
}

uint64_t EmcbResource::GetMemorySize()
{
    return GetDataSize() + sizeof(*this);
}
