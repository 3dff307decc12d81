#include "gpu/input/InputLayout.h"

#include "gpu/names/Fnv1Hash.h"
#include "host/gpu/DxgiFormat.h"
#include "host/sync/CriticalSection.h"

#include <cstring>

TORVALE_DEFINE_RUNTIME_TYPE(InputLayout, GpuObject);

namespace {

constexpr uint32_t kTypeUint = 1;
constexpr uint32_t kTypeSint = 2;
constexpr uint32_t kTypeFloat = 3;

uint32_t DefaultFormat(uint32_t type, uint32_t count)
{
    using namespace host::gpu;
    static constexpr uint32_t kUint[4] = {kFormatR32Uint, kFormatR32G32Uint, kFormatR32G32B32Uint, kFormatR32G32B32A32Uint};
    static constexpr uint32_t kSint[4] = {kFormatR32Sint, kFormatR32G32Sint, kFormatR32G32B32Sint, kFormatR32G32B32A32Sint};
    static constexpr uint32_t kFloat[4] = {kFormatR32Float, kFormatR32G32Float, kFormatR32G32B32Float,
                                           kFormatR32G32B32A32Float};
    switch (type) {
    case kTypeUint: return kUint[count];
    case kTypeSint: return kSint[count];
    case kTypeFloat: return kFloat[count];
    default: return kFormatUnknown;
    }
}

}  // namespace

InputLayout::InputLayout(const VertexElement* elements, uint32_t count, host::CriticalSection* buildLock)
    : GpuObject(GpuObjectKind::kOther, 0), m_elements(elements, elements + count), m_buildLock(buildLock)
{
    for (const VertexElement& element : m_elements) {
        if (element.inputSlot > m_highestSlot)
            m_highestSlot = element.inputSlot;
        m_slotMask |= 1u << (element.inputSlot % 32);
        m_semanticMask |= 1u << (element.semantic % 32);
    }
}

const InputElementArray* InputLayout::GetInputElements(const ShaderInputSignature& signature)
{
    SignatureKey key{};
    std::memcpy(key.data(), &signature.componentTypes, 8);
    std::memcpy(key.data() + 8, &signature.componentCounts, 8);
    std::memcpy(key.data() + 16, &signature.alternativeDefaultMask, 4);

    host::CriticalSectionScope lock(*m_buildLock);
    if (auto found = m_bindings.find(key); found != m_bindings.end())
        return &found->second;

    std::vector<host::gpu::InputElementDesc> built;
    std::vector<uint32_t> semantics;
    uint32_t unused = signature.usedSemanticMask;
    for (const VertexElement& element : m_elements) {
        if (element.semantic >= 32 || (unused & (1u << element.semantic)) == 0)
            continue;
        if (built.size() >= 31 || element.semantic >= kSemanticCount)
            return nullptr;
        host::gpu::InputElementDesc desc;
        desc.format = VertexFormatToDxgi(element.format);
        desc.inputSlot = element.inputSlot;
        desc.alignedByteOffset = element.byteOffset;
        built.push_back(desc);
        semantics.push_back(element.semantic);
        unused &= ~(1u << element.semantic);
    }
    for (uint32_t id = 0; id < 32; ++id) {
        if ((unused & (1u << id)) == 0)
            continue;
        if (built.size() >= 31 || id >= kSemanticCount)
            return nullptr;
        const uint32_t type = static_cast<uint32_t>(signature.componentTypes >> (2 * id)) & 3;
        const uint32_t count = static_cast<uint32_t>(signature.componentCounts >> (2 * id)) & 3;
        host::gpu::InputElementDesc desc;
        desc.format = DefaultFormat(type, count);
        desc.inputSlot = kDefaultSlot;
        desc.alignedByteOffset = (type == kTypeFloat ? 32 : 0) + ((signature.alternativeDefaultMask >> id) & 1 ? 16 : 0);
        built.push_back(desc);
        semantics.push_back(id);
    }

    // The hash covers the elements as they are with the semantic id where the name goes.
    uint64_t hash = kFnv1Basis64;
    for (size_t i = 0; i < built.size(); ++i) {
        host::gpu::InputElementDesc hashed = built[i];
        uint8_t bytes[sizeof(hashed)];
        std::memcpy(bytes, &hashed, sizeof(hashed));
        const uint64_t id = semantics[i];
        std::memcpy(bytes, &id, sizeof(id));
        hash = Fnv1Hash64(bytes, sizeof(bytes), hash);
        const SemanticName name = GetSemanticName(semantics[i]);
        built[i].semanticName = name.name;
        built[i].semanticIndex = name.index;
    }
    InputElementArray& array = m_bindings[key];
    array.hash = hash;
    array.elements = std::move(built);
    return &array;
}

void InputLayout::ReleaseContents()
{
    m_bindings.clear();
    m_elements.clear();
    m_elements.shrink_to_fit();
    GpuObject::ReleaseContents();
}
