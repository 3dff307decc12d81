#include "data/resource/VglbResource.h"

#include "data/resource/MapDataBytes.h"

TORVALE_DEFINE_RUNTIME_TYPE(VglbResource, Resource);

Result VglbResource::OnStateChanged(int32_t resultState)
{
    if (resultState != kResultLoaded) {
        return 0;
    }
    const uint8_t* data = GetData();
    if (data == nullptr || GetDataSize() < 4 || map_data::Read32(data, 0) != kVersion) {
        return kResultMapDataBad;
    }
    m_header = data;
    return 0;
}

uint64_t VglbResource::GetMemorySize()
{
    return GetDataSize() + sizeof(*this);
}
