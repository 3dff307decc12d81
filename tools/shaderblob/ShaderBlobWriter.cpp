#include "tools/shaderblob/ShaderBlobWriter.h"

#include <cstring>

namespace {

void PutWriterWord(std::vector<uint8_t>& out, uint32_t value)
{
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &value, 4);
}

void SetWriterWord(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    std::memcpy(out.data() + at, &value, 4);
}

}  // namespace

std::vector<uint8_t> WriteShaderBlob(const ShaderBlobContent& content)
{
    using namespace host::gpu;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
    std::vector<uint8_t> data;
    PutWriterWord(data, static_cast<uint32_t>(content.stage));
    chunks.emplace_back(kShaderChunkStage, data);
    chunks.emplace_back(kShaderChunkKernel, std::vector<uint8_t>(content.kernel.begin(), content.kernel.end()));
    if (!content.bindings.empty()) {
        data.clear();
        for (const ShaderBinding& binding : content.bindings) {
            data.push_back(static_cast<uint8_t>(binding.kind));
            data.push_back(binding.shaderRegister);
            data.push_back(0);
            data.push_back(0);
        }
        chunks.emplace_back(kShaderChunkBindings, data);
    }
    if (content.inputMask != 0) {
        data.clear();
        PutWriterWord(data, content.inputMask);
        chunks.emplace_back(kShaderChunkInputs, data);
    }
    if (content.outputCount != 0) {
        data.clear();
        PutWriterWord(data, content.outputCount);
        chunks.emplace_back(kShaderChunkOutputs, data);
    }
    for (const auto& extra : content.extraChunks)
        chunks.push_back(extra);

    std::vector<uint8_t> blob(kShaderBlobHeaderBytes + 4 * chunks.size(), 0);
    SetWriterWord(blob, 0, kShaderBlobMagic);
    SetWriterWord(blob, 20, kShaderBlobVersion);
    SetWriterWord(blob, 28, static_cast<uint32_t>(chunks.size()));
    for (size_t i = 0; i < chunks.size(); ++i) {
        SetWriterWord(blob, kShaderBlobHeaderBytes + 4 * i, static_cast<uint32_t>(blob.size()));
        PutWriterWord(blob, chunks[i].first);
        PutWriterWord(blob, static_cast<uint32_t>(chunks[i].second.size()));
        blob.insert(blob.end(), chunks[i].second.begin(), chunks[i].second.end());
        // Chunks start on 4-byte boundaries.
        blob.resize((blob.size() + 3) & ~size_t{3});
    }
    SetWriterWord(blob, kShaderBlobLengthOffset, static_cast<uint32_t>(blob.size()));
    const uint64_t check = ShaderBlobCheckValue(blob.data(), static_cast<uint32_t>(blob.size()));
    std::memcpy(blob.data() + 4, &check, 8);
    return blob;
}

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
