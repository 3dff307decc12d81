#pragma once
// Writers of compiled-shader content: the software device's shader blob (host/gpu/ShaderBlob.h)
// and the multi-entry bytecode container that effect files carry (one blob per graphics API,
// tagged "DX12", "DX11" ...). Tests, fuzz seeds and the content tools build their shaders here.
#include "host/gpu/ShaderBlobWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The blob writer lives with the device that reads the blobs.
using host::gpu::ShaderBlobContent;
using host::gpu::WriteShaderBlob;

// A container: magic "HOPE", entry count, 16-byte entries {tag, offset from the end of the
// table, size, 0}, then the entries' data in order.
std::vector<uint8_t> WriteBytecodeContainer(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);
