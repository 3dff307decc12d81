#pragma once
// The writer of the software device's shader blobs (ShaderBlob.h): the content tools, the tests
// and the command contexts' built-in shaders make their blobs here.
#include "host/gpu/ShaderBlob.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host::gpu {

struct ShaderBlobContent {
    ShaderStage stage = ShaderStage::kVertex;
    std::string kernel;
    std::vector<ShaderBinding> bindings;
    uint32_t inputMask = 0;
    uint32_t outputCount = 0;
    // Chunks of tags the device does not read, written after the others.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> extraChunks;
};

// A complete blob with its length and check value.
std::vector<uint8_t> WriteShaderBlob(const ShaderBlobContent& content);

}  // namespace host::gpu
