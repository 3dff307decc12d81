#include "tools/content/SmokeLightWriter.h"

#include <cstring>

std::vector<uint8_t> SmokeLightWriter::Build() const
{
    std::vector<uint8_t> bytes(kHeaderSize + records.size() * kRecordSize, 0);
    const auto put = [&bytes](size_t at, const void* value, size_t size) { std::memcpy(bytes.data() + at, value, size); };
    const auto putInt = [&put](size_t at, int32_t value) { put(at, &value, 4); };
    bytes[20] = colourFollowsTemperature ? 1 : 0;
    putInt(24, int32_t(kHeaderSize));
    putInt(28, int32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        const size_t at = RecordOffset(uint32_t(i));
        put(at + 12, r.temperature, 8);
        put(at + 20, r.parameter, 8);
        put(at + 28, r.offsetA, 12);
        put(at + 40, r.offsetB, 12);
        put(at + 52, r.colour, 4);
        putInt(at + 56, r.passMode);
        put(at + 60, r.intensity, 8);
        put(at + 68, &r.endScale, 4);
        const size_t text = bytes.size();
        bytes.insert(bytes.end(), r.effectPath.begin(), r.effectPath.end());
        bytes.push_back(0);
        putInt(at + 76, int32_t(text - (at + 72)));
    }
    return bytes;
}
