#include "tools/content/ModelExtensionWriter.h"

#include <cstring>

namespace model_extension_writer {

class BlockBuffer {
public:
    uint32_t Reserve(size_t size, size_t alignment = 8)
    {
        size_t at = (bytes.size() + alignment - 1) / alignment * alignment;
        bytes.resize(at + size, 0);
        return static_cast<uint32_t>(at);
    }
    uint32_t Text(const std::string& text)
    {
        const uint32_t at = Reserve(text.size() + 1, 1);
        std::memcpy(bytes.data() + at, text.c_str(), text.size() + 1);
        return at;
    }
    uint32_t Bytes(const std::vector<uint8_t>& data)
    {
        const uint32_t at = Reserve(data.size(), 16);
        if (!data.empty()) {
            std::memcpy(bytes.data() + at, data.data(), data.size());
        }
        return at;
    }
    void Put(uint32_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
    void Link(uint32_t at, uint32_t base, uint32_t target) { Put(at, static_cast<int32_t>(target) - static_cast<int32_t>(base)); }

    std::vector<uint8_t> bytes;
};

void WritePart(BlockBuffer& block, uint32_t section, uint32_t at, const std::vector<uint8_t>& part)
{
    if (part.empty()) {
        return;
    }
    block.Link(at, section, block.Bytes(part));
    block.Put(at + 4, static_cast<int32_t>(part.size()));
}

void WritePhysics(BlockBuffer& block, uint32_t section, const ModelExtensionWriter::PhysicsSection& p)
{
    block.Put(section + 32, p.value32);
    block.Put(section + 36, p.value36);
    block.Put(section + 48, p.value48);
    const uint32_t table = block.Reserve(4 * p.layers.size());
    block.Link(section + 16, section + 16, table);
    block.Put(section + 20, static_cast<int32_t>(p.layers.size()));
    for (size_t i = 0; i < p.layers.size(); ++i) {
        const uint32_t record = block.Reserve(16);
        const uint32_t layer = record + 8;
        block.Link(record, record, layer);
        block.Put(layer + 4, p.layers[i]);
        block.Link(table + static_cast<uint32_t>(4 * i), table, record);
    }
    block.Put(section + 40, p.dependencyKind);
    block.Link(section + 44, section + 40, block.Text(p.dependencyPath));
    block.Put(section + 60, p.tableRow);
    block.Put(section + 68, p.skeletonKind);
    block.Link(section + 72, section + 68, block.Text(p.skeletonPath));
    block.bytes[section + 77] = p.ownMotion;
    WritePart(block, section, section + 100, p.collision);
    WritePart(block, section, section + 108, p.ikCollision);
    WritePart(block, section, section + 116, p.skeleton);
    WritePart(block, section, section + 124, p.motion);
}

void WriteRecords(BlockBuffer& block, uint32_t section, const std::vector<ModelExtensionWriter::NamedRecord>& records)
{
    const uint32_t array = block.Reserve(ModelExtensionWriter::kNamedRecordSize * records.size());
    block.Link(section + 16, section, array);
    block.Put(section + 20, static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const uint32_t record = array + static_cast<uint32_t>(ModelExtensionWriter::kNamedRecordSize * i);
        block.Link(record + 8, record, block.Text(records[i].name));
        for (uint32_t v = 0; v < 6; ++v) {
            block.Put(record + 12 + 4 * v, records[i].values[v]);
        }
        block.Put(record + 36, records[i].id);
    }
}

}  // namespace model_extension_writer

std::vector<uint8_t> ModelExtensionWriter::Build() const
{
    using namespace model_extension_writer;
    BlockBuffer block;
    block.Reserve(40);
    std::memcpy(block.bytes.data(), tag, 4);
    block.Put(4, static_cast<int32_t>(version));
    const uint32_t table = block.Reserve(4 * sections.size());
    block.Put(32, static_cast<int32_t>(table));
    block.Put(36, static_cast<int32_t>(sections.size()));
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        uint32_t size = 4 + static_cast<uint32_t>(s.raw.size());
        if (s.type == 1) {
            size = kPhysicsSectionSize;
        } else if (s.type == 2) {
            size = kBodySectionSize;
        } else if (s.type == 9) {
            size = kRecordSectionSize;
        }
        const uint32_t section = block.Reserve(size);
        block.Put(section, s.type);
        block.Link(table + static_cast<uint32_t>(4 * i), table, section);
        if (s.type == 1) {
            WritePhysics(block, section, s.physics);
        } else if (s.type == 2) {
            WritePart(block, section, section + 48, s.bodyCollision);
        } else if (s.type == 9) {
            WriteRecords(block, section, s.records);
        } else if (!s.raw.empty()) {
            std::memcpy(block.bytes.data() + section + 4, s.raw.data(), s.raw.size());
        }
    }
    block.Reserve(0, 16);
    return std::move(block.bytes);
}
