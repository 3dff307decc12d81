#include "gpu/input/VertexElement.h"

#include "host/gpu/DxgiFormat.h"

using namespace host::gpu;

uint32_t VertexFormatToDxgi(uint8_t code)
{
    switch (code) {
    case 0x12: return kFormatR16G16Snorm;
    case 0x14: return kFormatR16G16B16A16Snorm;
    case 0x21: return kFormatR32Float;
    case 0x22: return kFormatR32G32Float;
    case 0x23: return kFormatR32G32B32Float;
    case 0x24: return kFormatR32G32B32A32Float;
    case 0x32: return kFormatR16G16Float;
    case 0x34: return kFormatR16G16B16A16Float;
    case 0x44: return kFormatR8G8B8A8Unorm;
    case 0x52: return kFormatR16G16Sint;
    case 0x54: return kFormatR16G16B16A16Sint;
    case 0x74: return kFormatR8G8B8A8Uint;
    case 0x82: return kFormatR16G16Uint;
    case 0x84: return kFormatR16G16B16A16Uint;
    case 0x91: return kFormatR32Sint;
    case 0x92: return kFormatR32G32Sint;
    case 0x93: return kFormatR32G32B32Sint;
    case 0x94: return kFormatR32G32B32A32Sint;
    case 0xA1: return kFormatR32Uint;
    case 0xA2: return kFormatR32G32Uint;
    case 0xA3: return kFormatR32G32B32Uint;
    case 0xA4: return kFormatR32G32B32A32Uint;
    case 0xB2: return kFormatR16G16Unorm;
    case 0xB4: return kFormatR16G16B16A16Unorm;
    default: return kFormatUnknown;
    }
}

SemanticName GetSemanticName(uint32_t id)
{
    if (id == 0)
        return {"POSITION", 0};
    if (id == 1)
        return {"BLENDWEIGHT", 0};
    if (id == 2)
        return {"BLENDINDICES", 0};
    if (id <= 10)
        return {"COLOR", id - 3};
    if (id <= 26)
        return {"TEXCOORD", id - 11};
    if (id == 27)
        return {"DEPTH", 0};
    if (id == 28)
        return {"BLENDWEIGHT", 1};
    if (id == 29)
        return {"BLENDINDICES", 1};
    return {nullptr, 0};
}
