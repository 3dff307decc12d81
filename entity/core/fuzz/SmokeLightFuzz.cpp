// Fuzz target: a smoke-light resource's data block, copied to a block of exactly its size so that
// any read past it is seen. Every chosen record lies inside the block and every path it answers
// ends inside it.
#include "entity/core/SmokeLightData.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
    std::memcpy(block.get(), data, size);
    const SmokeLightData view = SmokeLightData::Read(block.get(), size);
    for (float position : {0.0f, 0.37f, 1.0f, -1.0f, 4.0f}) {
        SmokeLightData::Choice choice;
        if (!view.Choose(position, &choice)) {
            FuzzCheck(view.IsEmpty());
            continue;
        }
        FuzzCheck(choice.record >= block.get() && choice.record + SmokeLightData::kRecordSize <= block.get() + size);
        FuzzCheck(choice.t >= 0.0f && choice.t <= 1.0f);
        if (const char* path = view.EffectPath(choice.record)) {
            const auto* at = reinterpret_cast<const uint8_t*>(path);
            FuzzCheck(at >= block.get() && at < block.get() + size);
            FuzzCheck(std::strlen(path) < size - static_cast<size_t>(at - block.get()));
        }
    }
    return 0;
}
