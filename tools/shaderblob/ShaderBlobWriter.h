#pragma once
// Writers of compiled-shader content: the software device's shader blob (host/gpu/ShaderBlob.h)
// and the multi-entry bytecode container that effect files carry (one blob per graphics API,
// tagged "DX12", "DX11" ...). Tests, fuzz seeds and the content tools build their shaders here.
#include "host/gpu/ShaderBlob.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ShaderBlobContent {
    host::gpu::ShaderStage stage = host::gpu::ShaderStage::kVertex;
    std::string kernel;
    std::vector<host::gpu::ShaderBinding> bindings;
    uint32_t inputMask = 0;
    uint32_t outputCount = 0;
    // Chunks of tags the device does not read, written after the others.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> extraChunks;
};

// A complete blob with its length and check value.
std::vector<uint8_t> WriteShaderBlob(const ShaderBlobContent& content);

// A container: magic "HOPE", entry count, 16-byte entries {tag, offset from the end of the
// table, size, 0}, then the entries' data in order.
std::vector<uint8_t> WriteBytecodeContainer(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);
