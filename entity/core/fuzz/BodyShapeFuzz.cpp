// Fuzz target: a body-shape resource's data block, copied to a block of exactly its size so that
// any read past it is seen. Every record that reads as good has its texts, shape block and
// sub-entries inside the block.
#include "entity/core/BodyShapeData.h"
#include "physics/ShapeDesc.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void CheckBodyShapeText(const char* text, const uint8_t* block, size_t size)
{
    if (text == nullptr)
        return;
    const auto* at = reinterpret_cast<const uint8_t*>(text);
    FuzzCheck(at >= block && at < block + size);
    FuzzCheck(std::strlen(text) < size - static_cast<size_t>(at - block));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
    std::memcpy(block.get(), data, size);
    const BodyShapeData shapes(block.get(), size);
    FuzzCheck(shapes.GetRecordCount() <= BodyShapeData::kMaxRecords);
    FuzzCheck(static_cast<uint64_t>(shapes.GetRecordCount()) * BodyShapeData::kRecordSize <= size);
    for (uint32_t i = 0; i < shapes.GetRecordCount(); ++i) {
        BodyShapeRecord record;
        if (!shapes.ReadRecord(i, &record))
            continue;
        CheckBodyShapeText(record.name, block.get(), size);
        CheckBodyShapeText(record.boneA, block.get(), size);
        CheckBodyShapeText(record.boneB, block.get(), size);
        ShapeDesc desc;
        BodyShapeBlock::ToShapeDesc(record.shape, 1.0f, 255, &desc);
        for (uint32_t s = 0; s < record.subEntryCount; ++s) {
            const BodyShapeSubEntry entry = shapes.GetSubEntry(record, s);
            FuzzCheck(entry.at != nullptr);
            FuzzCheck(entry.at >= block.get() && entry.room >= 8 &&
                      entry.room == size - static_cast<size_t>(entry.at - block.get()));
            // Reads of further fields stay inside the block (0 past it).
            const int64_t fields = static_cast<int64_t>(entry.IntAt(12)) + entry.IntAt(20) + entry.ByteAt(16) +
                                   entry.ByteAt(24) + static_cast<int64_t>(entry.FloatAt(20) != 0.0f);
            (void)fields;
        }
    }
    return 0;
}
