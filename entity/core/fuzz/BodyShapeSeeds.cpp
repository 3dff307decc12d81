// Seeds of fuzz_body_shape: whole resources of every shape and attach mode, one with many
// sub-entries, and damaged ones (offsets past the end, a lost text end, a cut block, a huge count).
#include "tools/content/BodyShapeWriter.h"
#include "tools/fuzz/SeedFolder.h"

#include <cstdint>
#include <vector>

namespace {

BodyShapeWriter SeedShapes()
{
    BodyShapeWriter writer;
    writer.Add(1, 3, 0.3f, 0.6f, "spine_hit", "spine");
    writer.Add(7, 3, 0.1f, 0.25f, "arm_guard", "arm_l");
    BodyShapeWriter::Record& chain = writer.Add(7, 2, 0.2f, 0.0f, "tail", "tail_0");
    chain.attachMode = 4;
    chain.boneB = "tail_9";
    BodyShapeWriter::Record& blend = writer.Add(20, 1, 0.2f, 0.3f, "hip", "hip_l");
    blend.attachMode = 5;
    blend.boneB = "hip_r";
    blend.size[2] = 0.4f;
    blend.subEntries.push_back(BodyShapeWriter::SubEntry(14, 19).Int(12, 3).Byte(16, 1));
    writer.Add(16, 3, 0.4f, 0.9f);
    writer.Add(34, 2, 0.5f, 0.0f, "", "head");
    BodyShapeWriter::Record& target = writer.Add(11, 4, 0.2f, 0.5f, "target", "chest");
    target.subEntries.push_back(BodyShapeWriter::SubEntry(5, 0).Int(12, 1130).Float(20, 1.5f).Byte(17, 1));
    return writer;
}

}  // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    const std::vector<uint8_t> whole = SeedShapes().Build();
    seeds.Add("shapes", whole);

    std::vector<uint8_t> names = whole;
    BodyShapeWriter::Patch(names, BodyShapeWriter::RecordOffset(1) + 8, 1 << 20);
    seeds.Add("name-past-end", names);

    std::vector<uint8_t> shape = whole;
    BodyShapeWriter::Patch(shape, BodyShapeWriter::RecordOffset(2) + 32, -4096);
    seeds.Add("shape-before-start", shape);

    std::vector<uint8_t> list = whole;
    BodyShapeWriter::Patch(list, BodyShapeWriter::RecordOffset(3) + 88, 0x7FFFFFFF);
    seeds.Add("sub-entries-huge", list);

    std::vector<uint8_t> open = whole;
    open.back() = 'x';
    seeds.Add("text-without-end", open);

    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    seeds.Add("cut", cut);

    std::vector<uint8_t> count = whole;
    BodyShapeWriter::Patch(count, 32, 1 << 30);
    seeds.Add("count-huge", count);
    return seeds.Finish();
}
