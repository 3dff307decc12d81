#pragma once
// The packed 4-byte vertex element of a vertex stream description, the vertex format codes and
// the semantic ids, with their native meanings.
#include <cstdint>

struct VertexElement {
    uint8_t inputSlot = 0;
    uint8_t byteOffset = 0;
    uint8_t format = 0;  // high nibble component type, low nibble component count
    uint8_t semantic = 0;
};
static_assert(sizeof(VertexElement) == 4, "vertex elements are packed in 4 bytes");

// The native format of a vertex format code; 0 (unknown) for codes without one.
uint32_t VertexFormatToDxgi(uint8_t code);

struct SemanticName {
    const char* name;
    uint32_t index;
};
constexpr uint32_t kSemanticCount = 30;
// The semantic of an id 0 to 29; a null name for other ids.
SemanticName GetSemanticName(uint32_t id);
