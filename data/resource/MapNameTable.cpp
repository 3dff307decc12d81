#include "data/resource/MapNameTable.h"

#include "data/path/ResourcePath.h"
#include "data/resource/MapDataBytes.h"

Result ReadMapNameTable(const uint8_t* data, uint64_t size, uint32_t count, uint32_t tableOffset,
                        MapNameTextPlacement placement, std::deque<ResourcePath>* out)
{
    if (count == 0) {
        return 0;
    }
    if (!map_data::Fits(tableOffset, count, 4, size)) {
        return kResultMapDataBad;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t record = uint64_t{tableOffset} + map_data::Read32(data, tableOffset + 4ull * i);
        const uint64_t needed = placement == kMapNameTextAtByte1 ? 2 : 4;
        if (!map_data::Fits(record, 1, needed, size)) {
            return kResultMapDataBad;
        }
        const uint64_t textOffset = placement == kMapNameTextAtByte1 ? record + data[record + 1] : record + 4;
        const char* text = map_data::TextAt(data, textOffset, size);
        if (text == nullptr) {
            return kResultMapDataBad;
        }
        out->emplace_back().Assign(text);
    }
    return 0;
}
