#include "entity/core/SmokeLightData.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t I32(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

constexpr uint32_t kPathBaseAt = 72;
constexpr uint32_t kPathOffsetAt = 76;

}  // namespace

SmokeLightData SmokeLightData::Read(const uint8_t* data, uint64_t size)
{
    SmokeLightData view;
    if (data == nullptr || size < kRecordCountAt + 4) {
        return view;
    }
    const int32_t at = I32(data + kRecordArrayAt);
    const int32_t count = I32(data + kRecordCountAt);
    if (at < 0 || count <= 0 || uint64_t(at) > size || uint64_t(count) > (size - uint64_t(at)) / kRecordSize) {
        return view;
    }
    view.data = data;
    view.size = size;
    view.records = data + at;
    view.count = uint32_t(count);
    view.colourFollowsTemperature = data[kColourFlagAt] != 0;
    return view;
}

bool SmokeLightData::Choose(float position, Choice* out) const
{
    if (count == 0) {
        return false;
    }
    // A position outside [0, 1] (or not a number) would index outside the records.
    const float x = position >= 0.0f ? std::min(position, 1.0f) : 0.0f;
    const float scaled = float(count) * x;
    const uint32_t index = std::min(uint32_t(scaled), count - 1);
    out->index = index;
    out->t = scaled - float(index);
    out->record = records + uint64_t(index) * kRecordSize;
    return true;
}

const char* SmokeLightData::EffectPath(const uint8_t* record) const
{
    const int64_t base = (record - data) + kPathBaseAt;
    const int64_t at = base + I32(record + kPathOffsetAt);
    if (at < 0 || uint64_t(at) >= size) {
        return nullptr;
    }
    const void* end = std::memchr(data + at, 0, size_t(size - uint64_t(at)));
    return end != nullptr ? reinterpret_cast<const char*>(data + at) : nullptr;
}

void ColorFromTemperature(float kelvin, float strength, float out[4])
{
    const double k = std::clamp(double(kelvin), 1000.0, 15000.0);
    const double u = (0.86011773 + 0.00015411826 * k + 1.2864122e-7 * k * k) / (1.0 + 0.0008424202 * k + 7.0814514e-7 * k * k);
    const double v = (0.31739873 + 4.2280626e-5 * k + 4.2048168e-8 * k * k) / (1.0 - 2.8974182e-5 * k + 1.6145606e-7 * k * k);
    const double d = 2.0 * u - 8.0 * v + 4.0;
    const double x = 3.0 * u / d;
    const double y = 2.0 * v / d;
    const double X = x / y;
    const double Y = 1.0;
    const double Z = (1.0 - x - y) / y;
    out[0] = float(3.241 * X - 1.5374 * Y - 0.4986 * Z);
    out[1] = float(-0.9692 * X + 1.876 * Y + 0.0416 * Z);
    out[2] = float(0.0556 * X - 0.204 * Y + 1.057 * Z);
    out[3] = strength;
}
