#include "tools/content/BodyShapeWriter.h"

namespace {

void PutBodyShapeWord(std::vector<uint8_t>& bytes, size_t offset, const void* value)
{
    std::memcpy(bytes.data() + offset, value, 4);
}

// Appends the text with its end and answers its offset from `base`.
int32_t AppendBodyShapeText(std::vector<uint8_t>& bytes, const std::string& text, size_t base)
{
    const size_t at = bytes.size();
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return static_cast<int32_t>(at - base);
}

}  // namespace

BodyShapeWriter::Record& BodyShapeWriter::Add(int32_t kind, int32_t shapeKind, float a, float b,
                                              const std::string& name, const std::string& boneA)
{
    Record record;
    record.name = name;
    record.shapeKind = shapeKind;
    record.size[0] = a;
    record.size[1] = b;
    record.boneA = boneA;
    record.subEntries.push_back(SubEntry(0, kind));
    records.push_back(record);
    return records.back();
}

std::vector<uint8_t> BodyShapeWriter::Build() const
{
    std::vector<uint8_t> bytes(kHeaderSize + records.size() * kRecordSize, 0);
    const int32_t arrayOffset = kHeaderSize;
    const auto count = static_cast<int32_t>(records.size());
    PutBodyShapeWord(bytes, 28, &arrayOffset);
    PutBodyShapeWord(bytes, 32, &count);
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        const size_t at = RecordOffset(static_cast<uint32_t>(i));
        PutBodyShapeWord(bytes, at + 16, &r.attachMode);
        for (int c = 0; c < 3; ++c) {
            PutBodyShapeWord(bytes, at + 44 + 4 * c, &r.offset[c]);
            PutBodyShapeWord(bytes, at + 56 + 4 * c, &r.rotation[c]);
        }
        if (r.hasShape) {
            const auto shapeAt = static_cast<int32_t>(bytes.size() - at);
            bytes.resize(bytes.size() + 32, 0);
            PutBodyShapeWord(bytes, at + shapeAt, &r.shapeKind);
            for (int c = 0; c < 3; ++c)
                PutBodyShapeWord(bytes, at + shapeAt + 20 + 4 * c, &r.size[c]);
            PutBodyShapeWord(bytes, at + 32, &shapeAt);
        }
        if (!r.subEntries.empty()) {
            const size_t listAt = bytes.size();
            const auto listOffset = static_cast<int32_t>(listAt - at);
            const auto subCount = static_cast<int32_t>(r.subEntries.size());
            PutBodyShapeWord(bytes, at + 84, &listOffset);
            PutBodyShapeWord(bytes, at + 88, &subCount);
            bytes.resize(bytes.size() + 4 * r.subEntries.size(), 0);
            for (size_t s = 0; s < r.subEntries.size(); ++s) {
                const size_t element = listAt + 4 * s;
                const auto fromElement = static_cast<int32_t>(bytes.size() - element);
                PutBodyShapeWord(bytes, element, &fromElement);
                bytes.insert(bytes.end(), r.subEntries[s].bytes, r.subEntries[s].bytes + kSubEntrySize);
            }
        }
        if (!r.name.empty()) {
            const int32_t nameAt = AppendBodyShapeText(bytes, r.name, at);
            PutBodyShapeWord(bytes, at + 8, &nameAt);
        }
        if (!r.boneA.empty()) {
            const int32_t boneAt = AppendBodyShapeText(bytes, r.boneA, at);
            PutBodyShapeWord(bytes, at + 36, &boneAt);
        }
        if (!r.boneB.empty()) {
            const int32_t boneAt = AppendBodyShapeText(bytes, r.boneB, at);
            PutBodyShapeWord(bytes, at + 40, &boneAt);
        }
    }
    return bytes;
}

void BodyShapeWriter::Patch(std::vector<uint8_t>& block, uint32_t offset, int32_t value)
{
    if (static_cast<size_t>(offset) + 4 <= block.size())
        PutBodyShapeWord(block, offset, &value);
}
