#include "host/gpu/ShaderBlob.h"

#include "host/gpu/BlobHash.h"

#include <cstring>

namespace host::gpu {

namespace {

uint32_t ReadBlobWord(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

constexpr uint32_t kShaderChunkHeaderBytes = 8;
constexpr uint32_t kShaderBindingBytes = 4;

}  // namespace

uint64_t ShaderBlobCheckValue(const uint8_t* blob, uint32_t length)
{
    return length > 20 ? HashBlob64(blob + 20, length - 20) : kBlobHashBasis;
}

HResult ParseShaderBlob(const void* data, size_t size, ShaderBlobInfo* info)
{
    const auto* blob = static_cast<const uint8_t*>(data);
    if (blob == nullptr || size < kShaderBlobHeaderBytes || ReadBlobWord(blob) != kShaderBlobMagic ||
        ReadBlobWord(blob + 20) != kShaderBlobVersion)
        return kInvalidArg;
    const uint32_t length = ReadBlobWord(blob + kShaderBlobLengthOffset);
    const uint32_t chunkCount = ReadBlobWord(blob + 28);
    if (length < kShaderBlobHeaderBytes || length > size)
        return kInvalidArg;
    if (chunkCount > (length - kShaderBlobHeaderBytes) / 4)
        return kInvalidArg;
    uint64_t stored;
    std::memcpy(&stored, blob + 4, sizeof(stored));
    if (stored != ShaderBlobCheckValue(blob, length))
        return kInvalidArg;

    ShaderBlobInfo parsed;
    parsed.length = length;
    bool haveStage = false;
    bool haveKernel = false;
    const uint32_t chunksStart = kShaderBlobHeaderBytes + 4 * chunkCount;
    for (uint32_t i = 0; i < chunkCount; ++i) {
        const uint32_t offset = ReadBlobWord(blob + kShaderBlobHeaderBytes + 4 * i);
        if (offset < chunksStart || offset > length || length - offset < kShaderChunkHeaderBytes)
            return kInvalidArg;
        const uint32_t tag = ReadBlobWord(blob + offset);
        const uint32_t chunkSize = ReadBlobWord(blob + offset + 4);
        if (chunkSize > length - offset - kShaderChunkHeaderBytes)
            return kInvalidArg;
        const uint8_t* chunk = blob + offset + kShaderChunkHeaderBytes;
        switch (tag) {
        case kShaderChunkStage: {
            if (chunkSize != 4 || ReadBlobWord(chunk) >= kShaderStageCount)
                return kInvalidArg;
            parsed.stage = static_cast<ShaderStage>(ReadBlobWord(chunk));
            haveStage = true;
            break;
        }
        case kShaderChunkKernel:
            if (chunkSize == 0)
                return kInvalidArg;
            // A name written with its terminator ends there.
            parsed.kernel = std::string_view(reinterpret_cast<const char*>(chunk),
                                             strnlen(reinterpret_cast<const char*>(chunk), chunkSize));
            haveKernel = !parsed.kernel.empty();
            break;
        case kShaderChunkBindings:
            if (chunkSize % kShaderBindingBytes != 0)
                return kInvalidArg;
            for (uint32_t b = 0; b < chunkSize; b += kShaderBindingBytes)
                if (chunk[b] > static_cast<uint8_t>(ShaderBindingKind::kSampler))
                    return kInvalidArg;
            parsed.bindings = chunk;
            parsed.bindingCount = chunkSize / kShaderBindingBytes;
            break;
        case kShaderChunkInputs:
        case kShaderChunkOutputs:
            if (chunkSize != 4)
                return kInvalidArg;
            (tag == kShaderChunkInputs ? parsed.inputMask : parsed.outputCount) = ReadBlobWord(chunk);
            if (parsed.outputCount > 8)
                return kInvalidArg;
            break;
        default:
            break;
        }
    }
    if (!haveStage || !haveKernel)
        return kInvalidArg;
    *info = parsed;
    return kOk;
}

}  // namespace host::gpu
