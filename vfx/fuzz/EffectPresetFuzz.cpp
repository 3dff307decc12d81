// Fuzz target: the data block of an effect preset resource, copied to a block of exactly its
// size so that any read past it is seen. Every entry kept has paths that start and end inside
// the block.
#include "tools/fuzz/FuzzCheck.h"
#include "vfx/EffectPresetTable.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
    std::memcpy(block.get(), data, size);
    auto* resource = new EffectPresetResource(block.get(), size);
    for (const EffectPresetEntry& entry : resource->GetEntries()) {
        for (const char* path : {entry.effectPath, entry.soundPath}) {
            const auto* at = reinterpret_cast<const uint8_t*>(path);
            FuzzCheck(at >= block.get() && at < block.get() + size);
            FuzzCheck(std::strlen(path) < size);
        }
    }
    FuzzCheck(resource->GetEntries().size() <= size / EffectPresetResource::kEntrySize);
    auto* table = new EffectPresetTable();
    table->AddResource(resource);
    if (!resource->GetEntries().empty()) {
        FuzzCheck(table->FindEntry(resource->GetEntries().front().id) != nullptr);
    }
    table->Release();
    resource->Release();
    return 0;
}
