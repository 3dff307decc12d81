#include "tools/shaderblob/ShaderBlobWriter.h"

#include <cstring>

namespace {

void PutWriterWord(std::vector<uint8_t>& out, uint32_t value)
{
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &value, 4);
}

}  // namespace

std::vector<uint8_t> WriteBytecodeContainer(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
{
    std::vector<uint8_t> out(4);
    std::memcpy(out.data(), "HOPE", 4);
    PutWriterWord(out, static_cast<uint32_t>(entries.size()));
    uint32_t offset = 0;
    for (const auto& [tag, bytes] : entries) {
        char name[4] = {};
        std::memcpy(name, tag.data(), tag.size() < 4 ? tag.size() : 4);
        out.insert(out.end(), name, name + 4);
        PutWriterWord(out, offset);
        PutWriterWord(out, static_cast<uint32_t>(bytes.size()));
        PutWriterWord(out, 0);
        offset += static_cast<uint32_t>(bytes.size());
    }
    for (const auto& entry : entries)
        out.insert(out.end(), entry.second.begin(), entry.second.end());
    return out;
}
