#include "data/resource/VebResource.h"

#include "data/resource/MapDataBytes.h"
#include "data/resource/MapNameTable.h"

TORVALE_DEFINE_RUNTIME_TYPE(VebResource, Resource);

namespace {

constexpr uint64_t kVebNameCount = 16;
constexpr uint64_t kVebNameTable = 20;
constexpr uint64_t kVebHeaderSize = 24;

}  // namespace

VebResource::~VebResource()
{
    Unload();
}

Result VebResource::OnDataLoaded()
{
    const uint8_t* data = GetData();
    const uint64_t size = GetDataSize();
    if (data == nullptr || size < kVebHeaderSize) {
        return kResultMapDataBad;
    }
    const Result named = ReadMapNameTable(data, size, map_data::Read32(data, kVebNameCount),
                                          map_data::Read32(data, kVebNameTable), kMapNameTextAfter4, &m_names);
    if (Failed(named)) {
        return named;
    }
    m_header = data;
    return 0;
}

void VebResource::Unload()
{
    m_names.clear();
    m_header = nullptr;
}

uint64_t VebResource::GetMemorySize()
{
    return GetDataSize() + sizeof(*this);
}
