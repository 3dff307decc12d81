#include "host/gpu/ShaderBlobWriter.h"

#include <cstring>

namespace host::gpu {

namespace {

void PutBlobWord(std::vector<uint8_t>& out, uint32_t value)
{
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &value, 4);
}

void SetBlobWord(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    std::memcpy(out.data() + at, &value, 4);
}

}  // namespace

std::vector<uint8_t> WriteShaderBlob(const ShaderBlobContent& content)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
    std::vector<uint8_t> data;
    PutBlobWord(data, static_cast<uint32_t>(content.stage));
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
        PutBlobWord(data, content.inputMask);
        chunks.emplace_back(kShaderChunkInputs, data);
    }
    if (content.outputCount != 0) {
        data.clear();
        PutBlobWord(data, content.outputCount);
        chunks.emplace_back(kShaderChunkOutputs, data);
    }
    for (const auto& extra : content.extraChunks)
        chunks.push_back(extra);

    std::vector<uint8_t> blob(kShaderBlobHeaderBytes + 4 * chunks.size(), 0);
    SetBlobWord(blob, 0, kShaderBlobMagic);
    SetBlobWord(blob, 20, kShaderBlobVersion);
    SetBlobWord(blob, 28, static_cast<uint32_t>(chunks.size()));
    for (size_t i = 0; i < chunks.size(); ++i) {
        SetBlobWord(blob, kShaderBlobHeaderBytes + 4 * i, static_cast<uint32_t>(blob.size()));
        PutBlobWord(blob, chunks[i].first);
        PutBlobWord(blob, static_cast<uint32_t>(chunks[i].second.size()));
        blob.insert(blob.end(), chunks[i].second.begin(), chunks[i].second.end());
        // Chunks start on 4-byte boundaries.
        blob.resize((blob.size() + 3) & ~size_t{3});
    }
    SetBlobWord(blob, kShaderBlobLengthOffset, static_cast<uint32_t>(blob.size()));
    const uint64_t check = ShaderBlobCheckValue(blob.data(), static_cast<uint32_t>(blob.size()));
    std::memcpy(blob.data() + 4, &check, 8);
    return blob;
}

}  // namespace host::gpu
