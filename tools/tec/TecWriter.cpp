#include "tools/tec/TecWriter.h"

#include <cstring>

namespace {

class TecBytes {
public:
    uint32_t Align()
    {
        while (m_bytes.size() % 8 != 0)
            m_bytes.push_back(0);
        return Size();
    }
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }
    template <typename T>
    void Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(T));
    }
    void PutBytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

uint32_t VariantCount(const TecPipeline& pipeline)
{
    return pipeline.moduli.empty() ? 1 : pipeline.moduli[0];
}

}  // namespace

EffectRenderState TecStages(uint8_t firstStage, uint8_t stageCount)
{
    EffectRenderState state{};
    for (uint32_t s = firstStage; s < uint32_t{firstStage} + stageCount && s < 6; ++s)
        state.flags |= 1u << s;
    state.firstStage = firstStage;
    state.stageCount = stageCount;
    return state;
}

std::vector<uint8_t> WriteEffectFile(const TecContent& content)
{
    EffectFileHeader header{};
    std::memcpy(header.magic, kEffectMagic, 4);
    header.version = content.version;
    header.flags = content.flags;
    header.valueA = content.valueA;
    header.valueB = content.valueB;

    // The index pool: each pipeline's moduli, then every (variant, pass) index list.
    std::vector<uint32_t> pool;
    std::vector<EffectPipelineRecord> pipelines;
    std::vector<EffectRenderState> states;
    std::vector<EffectVariantRecord> variants;
    for (const TecPipeline& pipeline : content.pipelines) {
        EffectPipelineRecord record{};
        record.optionTable = static_cast<uint32_t>(pool.size());
        record.optionCount = static_cast<uint32_t>(pipeline.moduli.size());
        pool.insert(pool.end(), pipeline.moduli.begin(), pipeline.moduli.end());
        record.firstRenderState = static_cast<uint32_t>(states.size());
        record.passCount = static_cast<uint32_t>(pipeline.passes.size());
        states.insert(states.end(), pipeline.passes.begin(), pipeline.passes.end());
        record.firstVariant = static_cast<uint32_t>(variants.size());
        for (uint32_t v = 0; v < VariantCount(pipeline); ++v) {
            for (uint32_t p = 0; p < record.passCount; ++p) {
                EffectVariantRecord variant{};
                variant.indexList = static_cast<uint32_t>(pool.size());
                if (v < pipeline.shaderIndices.size() && p < pipeline.shaderIndices[v].size())
                    pool.insert(pool.end(), pipeline.shaderIndices[v][p].begin(), pipeline.shaderIndices[v][p].end());
                variants.push_back(variant);
            }
        }
        pipelines.push_back(record);
    }

    // Strings, bytecode and slot references.
    std::vector<uint8_t> strings;
    auto addString = [&strings](const std::string& text) {
        const auto offset = static_cast<uint16_t>(strings.size());
        strings.insert(strings.end(), text.begin(), text.end());
        strings.push_back(0);
        return offset;
    };
    std::vector<uint8_t> bytecode;
    std::vector<EffectCreationEntry> creation;
    for (const TecShader& shader : content.shaders) {
        while (bytecode.size() % 8 != 0)
            bytecode.push_back(0);
        EffectCreationEntry entry{};
        entry.bytecodeOffset = static_cast<uint32_t>(bytecode.size());
        entry.bytecodeSize = static_cast<uint32_t>(shader.bytecode.size());
        entry.signature = shader.signature;
        entry.kind = shader.kind;
        entry.deviceMode = shader.deviceMode;
        bytecode.insert(bytecode.end(), shader.bytecode.begin(), shader.bytecode.end());
        creation.push_back(entry);
    }
    std::vector<EffectSignatureEntry> signatures;
    std::vector<EffectSlotReference> slots;
    std::vector<uint8_t> layouts;
    for (const TecSignature& signature : content.signatures) {
        EffectSignatureEntry entry{};
        entry.bindingLayout = static_cast<uint16_t>(signatures.size());
        entry.firstSlotReference = static_cast<uint16_t>(slots.size());
        const std::vector<TecSlot>* groups[4] = {&signature.constantBuffers, &signature.resources, &signature.samplers,
                                                 &signature.unnamed};
        for (uint32_t g = 0; g < 4; ++g) {
            for (const TecSlot& slot : *groups[g]) {
                EffectSlotReference reference{};
                reference.registerIndex = slot.registerIndex;
                reference.second = slot.second;
                reference.nameOffset = g < 3 ? addString(slot.name) : 0;
                slots.push_back(reference);
            }
        }
        const uint32_t countWord = static_cast<uint32_t>(signature.constantBuffers.size()) |
                                   static_cast<uint32_t>(signature.resources.size()) << 8 |
                                   static_cast<uint32_t>(signature.samplers.size()) << 16 |
                                   static_cast<uint32_t>(signature.unnamed.size()) << 26;
        layouts.insert(layouts.end(), signature.description.begin(), signature.description.end());
        const auto* count = reinterpret_cast<const uint8_t*>(&countWord);
        layouts.insert(layouts.end(), count, count + 4);
        const auto* trailing = reinterpret_cast<const uint8_t*>(&signature.trailing);
        layouts.insert(layouts.end(), trailing, trailing + 4);
        signatures.push_back(entry);
    }
    std::vector<uint16_t> samplerNames;
    std::vector<uint32_t> samplerDescriptors;
    for (const TecStaticSampler& sampler : content.samplers) {
        samplerNames.push_back(addString(sampler.name));
        samplerDescriptors.push_back(sampler.descriptor);
    }

    TecBytes data;
    auto putAll = [&data](const auto& records) {
        for (const auto& record : records)
            data.Put(record);
    };
    header.pipelineOffset = data.Align();
    putAll(pipelines);
    header.renderStateOffset = data.Align();
    putAll(states);
    header.variantOffset = data.Align();
    putAll(variants);
    header.shaderObjectOffset = data.Align();
    for (size_t i = 0; i < creation.size(); ++i)
        data.Put(uint64_t{0});
    header.indexPoolOffset = data.Align();
    putAll(pool);
    header.creationOffset = data.Align();
    header.creationCount = static_cast<uint32_t>(creation.size());
    putAll(creation);
    header.signatureOffset = data.Align();
    header.signatureCount = static_cast<uint32_t>(signatures.size());
    putAll(signatures);
    header.bytecodeOffset = data.Align();
    data.PutBytes(bytecode.data(), bytecode.size());
    header.stringOffset = data.Align();
    data.PutBytes(strings.data(), strings.size());
    header.bindingLayoutOffset = data.Align();
    data.PutBytes(layouts.data(), layouts.size());
    header.slotReferenceOffset = data.Align();
    putAll(slots);
    header.staticSamplerCount = static_cast<uint32_t>(samplerNames.size());
    header.samplerNameOffset = data.Align();
    putAll(samplerNames);
    header.samplerDescriptorOffset = data.Align();
    putAll(samplerDescriptors);
    header.dataSize = data.Align();

    std::vector<uint8_t> file(kEffectHeaderBytes);
    std::memcpy(file.data(), &header, sizeof(header));
    file.insert(file.end(), data.Bytes().begin(), data.Bytes().end());
    return file;
}
