#include "tools/content/MapDataWriter.h"

#include <cstring>

namespace {

class ByteWriter {
public:
    explicit ByteWriter(size_t headerSize) : m_bytes(headerSize, 0) {}

    void Put32(size_t offset, uint32_t value) { std::memcpy(m_bytes.data() + offset, &value, 4); }
    void Put16(size_t offset, uint16_t value) { std::memcpy(m_bytes.data() + offset, &value, 2); }
    void PutFloat(size_t offset, float value) { std::memcpy(m_bytes.data() + offset, &value, 4); }
    // Appends the bytes at a 4-byte boundary; answers where they start.
    uint32_t Append(const void* data, size_t size)
    {
        m_bytes.resize((m_bytes.size() + 3) & ~size_t{3}, 0);
        const auto start = static_cast<uint32_t>(m_bytes.size());
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        return start;
    }
    uint32_t Append(const std::vector<uint8_t>& bytes) { return Append(bytes.data(), bytes.size()); }
    size_t Size() const { return m_bytes.size(); }
    uint8_t* At(size_t offset) { return m_bytes.data() + offset; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// A name table: offsets relative to the table, then the records. `textAtByte1`: each record is
// {0, 4, 0, 0, text} with byte 1 placing the text; otherwise {4 bytes, text}.
uint32_t AppendNameTable(ByteWriter& out, const std::vector<std::string>& names, bool textAtByte1)
{
    std::vector<uint8_t> table(names.size() * 4, 0);
    std::vector<uint8_t> records;
    for (size_t i = 0; i < names.size(); ++i) {
        const auto offset = static_cast<uint32_t>(table.size() + records.size());
        std::memcpy(table.data() + 4 * i, &offset, 4);
        const uint8_t head[4] = {0, static_cast<uint8_t>(textAtByte1 ? 4 : 0), 0, 0};
        records.insert(records.end(), head, head + 4);
        records.insert(records.end(), names[i].begin(), names[i].end());
        records.push_back(0);
    }
    table.insert(table.end(), records.begin(), records.end());
    return out.Append(table);
}

}  // namespace

std::vector<uint8_t> WriteEpbFile(const EpbFileContent& content)
{
    ByteWriter out(196);
    out.Put32(0, content.version);
    for (size_t i = 0; i < 4; ++i) {
        out.Put32(76 + 4 * i, static_cast<uint32_t>(content.arrays[i].size() / 24));
        if (!content.arrays[i].empty()) {
            out.Put32(92 + 4 * i, out.Append(content.arrays[i]));
        }
    }
    if (!content.named.empty()) {
        std::vector<uint8_t> blockB;
        for (const EpbFileContent::Named& entry : content.named) {
            uint8_t head[8] = {0, 8, entry.kind, 0};
            std::memcpy(head + 4, &entry.id, 4);
            blockB.insert(blockB.end(), head, head + 8);
            blockB.insert(blockB.end(), entry.name.begin(), entry.name.end());
            blockB.push_back(0);
        }
        out.Put32(124, static_cast<uint32_t>(content.named.size()));
        out.Put32(132, static_cast<uint32_t>(blockB.size()));
        out.Put32(128, out.Append(blockB));
    }
    if (!content.blockA.empty()) {
        out.Put32(136, 1);
        out.Put32(144, static_cast<uint32_t>(content.blockA.size()));
        out.Put32(140, out.Append(content.blockA));
    }
    if (!content.blockC.empty()) {
        out.Put32(152, static_cast<uint32_t>(content.blockC.size()));
        out.Put32(148, out.Append(content.blockC));
    }
    return out.Take();
}

std::vector<uint8_t> WriteMergeGridFile(const MergeGridFileContent& content)
{
    ByteWriter out(104);
    out.PutFloat(4, content.originX);
    out.PutFloat(12, content.originZ);
    out.Put16(16, content.width);
    out.Put16(18, content.depth);
    *out.At(22) = content.cellSize;
    if (!content.section2.empty()) {
        out.Put32(44, 1);
        out.Put32(48, out.Append(content.section2));
    }
    if (!content.sortedKeys.empty()) {
        out.Put32(52, static_cast<uint32_t>(content.sortedKeys.size()));
        out.Put32(56, out.Append(content.sortedKeys.data(), content.sortedKeys.size() * 8));
    }
    if (!content.names.empty()) {
        out.Put32(60, static_cast<uint32_t>(content.names.size()));
        out.Put32(64, AppendNameTable(out, content.names, true));
    }
    if (!content.section1.empty()) {
        out.Put32(80, 1);
        out.Put32(84, out.Append(content.section1));
    }
    if (!content.keyPairs.empty()) {
        out.Put32(96, static_cast<uint32_t>(content.keyPairs.size()));
        out.Put32(100, out.Append(content.keyPairs.data(), content.keyPairs.size() * 16));
    }
    return out.Take();
}

std::vector<uint8_t> WriteVebFile(const std::vector<std::string>& names)
{
    ByteWriter out(24);
    if (!names.empty()) {
        out.Put32(16, static_cast<uint32_t>(names.size()));
        out.Put32(20, AppendNameTable(out, names, false));
    }
    return out.Take();
}

std::vector<uint8_t> WriteVglbFile(uint32_t version, size_t bodySize)
{
    ByteWriter out(4 + bodySize);
    out.Put32(0, version);
    for (size_t i = 0; i < bodySize; ++i) {
        *out.At(4 + i) = static_cast<uint8_t>(i * 7 + 1);
    }
    return out.Take();
}

std::vector<uint8_t> WriteEmcbFile(size_t size)
{
    ByteWriter out(size);
    for (size_t i = 0; i < size; ++i) {
        *out.At(i) = static_cast<uint8_t>(i * 13 + 5);
    }
    return out.Take();
}
