#include "gpu/pipeline/PrecompileFile.h"

#include "gpu/pipeline/PipelineLibraryFile.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename T>
T PrecompileLoad(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
void PrecompileStore(std::vector<uint8_t>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <typename T>
void PrecompileAppend(std::vector<uint8_t>& bytes, T value)
{
    bytes.resize(bytes.size() + sizeof value);
    std::memcpy(bytes.data() + bytes.size() - sizeof value, &value, sizeof value);
}

constexpr uint32_t kGraphicsRecordBytes[4] = {32, 40, 40, 48};
constexpr uint32_t kComputeRecordBytes = 16;
constexpr uint32_t kAbsentBlob = 0xFFFFFFFFu;
constexpr uint32_t kNoInputLayout = 0xFFFF;
// The stages a record of each kind lists after its fixed fields, in record order.
constexpr PrecompileStage kKindStages[4][5] = {
    {kPrecompileVertex, kPrecompilePixel},
    {kPrecompileVertex, kPrecompileGeometry, kPrecompilePixel},
    {kPrecompileVertex, kPrecompileHull, kPrecompileDomain, kPrecompilePixel},
    {kPrecompileVertex, kPrecompileHull, kPrecompileDomain, kPrecompileGeometry, kPrecompilePixel},
};
constexpr uint32_t kKindStageCounts[4] = {2, 3, 4, 5};

// The payload with its bounds: every read goes through Fits first.
struct PrecompilePayload {
    const uint8_t* data;
    uint64_t size;

    bool Fits(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
};

bool ResolveBlob(const PrecompilePayload& payload, uint64_t section, uint32_t offset, PrecompileBytes* blob)
{
    *blob = PrecompileBytes{};
    if (offset == kAbsentBlob)
        return true;
    const uint64_t at = section + offset;
    if (section > payload.size || !payload.Fits(at, 28))
        return false;
    const uint32_t length = PrecompileLoad<uint32_t>(payload.data + at + 24);
    if (length < 28 || !payload.Fits(at, length))
        return false;
    blob->data = payload.data + at;
    blob->size = length;
    return true;
}

bool HasRootSignature(const PrecompileFileContents& contents, uint32_t offset)
{
    // Entries are listed in section order, so their offsets ascend.
    const auto found = std::lower_bound(contents.rootSignatures.begin(), contents.rootSignatures.end(), offset,
                                        [](const PrecompileRootSignature& entry, uint32_t value) { return entry.offset < value; });
    return found != contents.rootSignatures.end() && found->offset == offset;
}

} // namespace

Result ReadPrecompileHeader(const uint8_t* bytes, uint64_t size, uint64_t* payloadSize, uint64_t* checkValue)
{
    if (bytes == nullptr || size < kPrecompileHeaderBytes)
        return kResultPrecompileFileInvalid;
    const uint64_t payload = PrecompileLoad<uint64_t>(bytes + 16);
    const uint64_t check = PrecompileLoad<uint64_t>(bytes + 8);
    if (PrecompileLoad<uint32_t>(bytes) != kPrecompileFileMagic || PrecompileLoad<uint32_t>(bytes + 4) != kPrecompileFileVersion ||
        check != PipelineLibraryCheckValue(payload))
        return kResultPrecompileFileInvalid;
    if (payloadSize != nullptr)
        *payloadSize = payload;
    if (checkValue != nullptr)
        *checkValue = check;
    return kResultOk;
}

Result ParsePrecompileFile(const uint8_t* bytes, uint64_t size, PrecompileFileContents* contents)
{
    *contents = PrecompileFileContents{};
    uint64_t payloadSize = 0, checkValue = 0;
    if (Failed(ReadPrecompileHeader(bytes, size, &payloadSize, &checkValue)))
        return kResultPrecompileFileInvalid;
    // The payload must be in the file: the mapping is never longer than the file.
    if (payloadSize > size - kPrecompileHeaderBytes)
        return kResultPrecompileFileInvalid;
    const PrecompilePayload payload{bytes + kPrecompileHeaderBytes, payloadSize};
    contents->payloadSize = payloadSize;
    contents->checkValue = checkValue;

    uint64_t sections[kPrecompileStageCount];
    for (uint32_t stage = 0; stage < kPrecompileStageCount; ++stage)
        sections[stage] = PrecompileLoad<uint64_t>(bytes + 24 + 8 * stage);
    const uint32_t formatTable = PrecompileLoad<uint32_t>(bytes + 140);
    const uint32_t layoutWords = PrecompileLoad<uint32_t>(bytes + 144) & 0xFFFF;
    const uint32_t layoutTable = PrecompileLoad<uint32_t>(bytes + 148);
    const uint32_t blendTable = PrecompileLoad<uint32_t>(bytes + 156);
    const uint32_t depthStencilTable = PrecompileLoad<uint32_t>(bytes + 164);
    const uint32_t rasterizerTable = PrecompileLoad<uint32_t>(bytes + 172);
    const uint64_t rootSection = PrecompileLoad<uint64_t>(bytes + 176);
    const uint32_t rootSectionSize = PrecompileLoad<uint32_t>(bytes + 184);

    // Root signatures: {length, bytes} entries filling the section.
    if (!payload.Fits(rootSection, rootSectionSize))
        return kResultPrecompileFileInvalid;
    for (uint32_t at = 0; at < rootSectionSize;) {
        if (rootSectionSize - at < 4)
            return kResultPrecompileFileInvalid;
        const uint32_t length = PrecompileLoad<uint32_t>(payload.data + rootSection + at);
        if (length > rootSectionSize - at - 4)
            return kResultPrecompileFileInvalid;
        contents->rootSignatures.push_back({at, {payload.data + rootSection + at + 4, length}});
        at += 4 + length;
    }

    // Input layouts: {count, elements} groups filling the table; records name a group's count word.
    if (!payload.Fits(layoutTable, uint64_t{layoutWords} * 4))
        return kResultPrecompileFileInvalid;
    std::vector<bool> groupStarts(layoutWords, false);
    for (uint32_t word = 0; word < layoutWords;) {
        const uint32_t count = PrecompileLoad<uint32_t>(payload.data + layoutTable + 4 * word);
        if (count > layoutWords - word - 1)
            return kResultPrecompileFileInvalid;
        groupStarts[word] = true;
        word += 1 + count;
    }

    for (uint32_t kind = 0; kind < 4; ++kind) {
        const uint32_t count = PrecompileLoad<uint32_t>(bytes + 96 + 8 * kind);
        const uint32_t table = PrecompileLoad<uint32_t>(bytes + 100 + 8 * kind);
        if (!payload.Fits(table, uint64_t{count} * kGraphicsRecordBytes[kind]))
            return kResultPrecompileFileInvalid;
        for (uint32_t index = 0; index < count; ++index) {
            const uint8_t* at = payload.data + table + uint64_t{index} * kGraphicsRecordBytes[kind];
            PrecompileGraphicsRecord record;
            record.kind = static_cast<uint8_t>(kind + 1);
            record.key = PrecompileLoad<uint64_t>(at);
            record.rootSignatureOffset = PrecompileLoad<uint32_t>(at + 8);
            const uint8_t flags = at[12];
            record.topologyKind = flags & 7;
            record.independentBlend = (flags >> 3) & 1;
            record.blendWordCount = flags >> 4;
            record.renderTargetCount = at[13];
            const uint32_t formatIndex = PrecompileLoad<uint16_t>(at + 14);
            const uint32_t layoutIndex = PrecompileLoad<uint16_t>(at + 16);
            const uint32_t depthStencilIndex = PrecompileLoad<uint16_t>(at + 18);
            const uint32_t rasterizerIndex = PrecompileLoad<uint16_t>(at + 20);
            const uint32_t blendIndex = PrecompileLoad<uint16_t>(at + 22);

            if (!HasRootSignature(*contents, record.rootSignatureOffset) || record.renderTargetCount > 8 ||
                record.blendWordCount > 8 ||
                !payload.Fits(formatTable, 4 * (uint64_t{formatIndex} + 1 + record.renderTargetCount)) ||
                !payload.Fits(blendTable, 4 * (uint64_t{blendIndex} + record.blendWordCount)) ||
                !payload.Fits(depthStencilTable, 8 * (uint64_t{depthStencilIndex} + 1)) ||
                !payload.Fits(rasterizerTable, 8 * (uint64_t{rasterizerIndex} + 1)))
                return kResultPrecompileFileInvalid;
            const uint8_t* formats = payload.data + formatTable + 4 * uint64_t{formatIndex};
            record.depthFormat = PrecompileLoad<uint32_t>(formats);
            for (uint32_t target = 0; target < record.renderTargetCount; ++target)
                record.renderTargetFormats[target] = PrecompileLoad<uint32_t>(formats + 4 + 4 * target);
            for (uint32_t word = 0; word < record.blendWordCount; ++word)
                record.blendWords[word] = PrecompileLoad<uint32_t>(payload.data + blendTable + 4 * (uint64_t{blendIndex} + word));
            record.depthStencilWord = PrecompileLoad<uint64_t>(payload.data + depthStencilTable + 8 * uint64_t{depthStencilIndex});
            record.rasterizerWord = PrecompileLoad<uint64_t>(payload.data + rasterizerTable + 8 * uint64_t{rasterizerIndex});
            if (layoutIndex != kNoInputLayout) {
                if (layoutIndex >= layoutWords || !groupStarts[layoutIndex])
                    return kResultPrecompileFileInvalid;
                record.inputElementCount = PrecompileLoad<uint32_t>(payload.data + layoutTable + 4 * uint64_t{layoutIndex});
                record.inputElements = payload.data + layoutTable + 4 * (uint64_t{layoutIndex} + 1);
            }
            for (uint32_t slot = 0; slot < kKindStageCounts[kind]; ++slot) {
                const PrecompileStage stage = kKindStages[kind][slot];
                if (!ResolveBlob(payload, sections[stage], PrecompileLoad<uint32_t>(at + 24 + 4 * slot), &record.shaders[stage]))
                    return kResultPrecompileFileInvalid;
            }
            contents->graphics.push_back(record);
        }
        contents->kindTotals[kind] = static_cast<uint32_t>(contents->graphics.size());
    }

    const uint32_t computeCount = PrecompileLoad<uint32_t>(bytes + 128);
    const uint32_t computeTable = PrecompileLoad<uint32_t>(bytes + 132);
    if (!payload.Fits(computeTable, uint64_t{computeCount} * kComputeRecordBytes))
        return kResultPrecompileFileInvalid;
    for (uint32_t index = 0; index < computeCount; ++index) {
        const uint8_t* at = payload.data + computeTable + uint64_t{index} * kComputeRecordBytes;
        PrecompileComputeRecord record;
        record.key = PrecompileLoad<uint64_t>(at);
        record.rootSignatureOffset = PrecompileLoad<uint32_t>(at + 8);
        if (!HasRootSignature(*contents, record.rootSignatureOffset) ||
            !ResolveBlob(payload, sections[kPrecompileCompute], PrecompileLoad<uint32_t>(at + 12), &record.shader))
            return kResultPrecompileFileInvalid;
        contents->compute.push_back(record);
    }
    return kResultOk;
}

std::vector<uint8_t> BuildPrecompileFile(const PrecompileSource& source)
{
    std::vector<uint8_t> payload;
    const auto align8 = [&payload] { payload.resize((payload.size() + 7) & ~size_t{7}); };

    const uint64_t rootSection = payload.size();
    std::vector<uint32_t> rootOffsets;
    for (const std::vector<uint8_t>& signature : source.rootSignatures) {
        rootOffsets.push_back(static_cast<uint32_t>(payload.size() - rootSection));
        PrecompileAppend<uint32_t>(payload, static_cast<uint32_t>(signature.size()));
        payload.insert(payload.end(), signature.begin(), signature.end());
    }
    const uint32_t rootSectionSize = static_cast<uint32_t>(payload.size() - rootSection);

    // One section per stage; each record's blobs are appended to their stages' sections.
    uint64_t sections[kPrecompileStageCount];
    std::vector<std::vector<uint32_t>> graphicsBlobs(source.graphics.size(), std::vector<uint32_t>(5, kAbsentBlob));
    std::vector<uint32_t> computeBlobs(source.compute.size(), kAbsentBlob);
    for (uint32_t stage = 0; stage < kPrecompileStageCount; ++stage) {
        align8();
        sections[stage] = payload.size();
        const auto add = [&](const std::vector<uint8_t>& blob, uint32_t* offset) {
            if (blob.empty())
                return;
            *offset = static_cast<uint32_t>(payload.size() - sections[stage]);
            payload.insert(payload.end(), blob.begin(), blob.end());
            align8();
        };
        if (stage == kPrecompileCompute) {
            for (size_t i = 0; i < source.compute.size(); ++i)
                add(source.compute[i].shader, &computeBlobs[i]);
        } else {
            for (size_t i = 0; i < source.graphics.size(); ++i)
                add(source.graphics[i].shaders[stage], &graphicsBlobs[i][stage]);
        }
    }

    std::vector<uint32_t> formats, layouts, blends;
    std::vector<uint64_t> depthStencils, rasterizers;
    std::vector<uint8_t> tables[4];
    for (size_t i = 0; i < source.graphics.size(); ++i) {
        const PrecompileSourceGraphics& record = source.graphics[i];
        const bool geometry = !record.shaders[kPrecompileGeometry].empty();
        const bool tessellation = !record.shaders[kPrecompileHull].empty();
        const uint32_t kind = tessellation ? (geometry ? 3 : 2) : (geometry ? 1 : 0);
        std::vector<uint8_t>& table = tables[kind];
        const size_t at = table.size();
        table.resize(at + kGraphicsRecordBytes[kind], 0);
        PrecompileStore<uint64_t>(table, at, record.key);
        PrecompileStore<uint32_t>(table, at + 8, rootOffsets.at(record.rootSignature));
        table[at + 12] = static_cast<uint8_t>((record.topologyKind & 7) | (record.independentBlend & 1) << 3 |
                                              (record.blendWords.size() & 15) << 4);
        table[at + 13] = static_cast<uint8_t>(record.renderTargetFormats.size());
        PrecompileStore<uint16_t>(table, at + 14, static_cast<uint16_t>(formats.size()));
        formats.push_back(record.depthFormat);
        formats.insert(formats.end(), record.renderTargetFormats.begin(), record.renderTargetFormats.end());
        uint16_t layout = kNoInputLayout;
        if (record.hasInputLayout) {
            layout = static_cast<uint16_t>(layouts.size());
            layouts.push_back(static_cast<uint32_t>(record.inputElements.size()));
            layouts.insert(layouts.end(), record.inputElements.begin(), record.inputElements.end());
        }
        PrecompileStore<uint16_t>(table, at + 16, layout);
        PrecompileStore<uint16_t>(table, at + 18, static_cast<uint16_t>(depthStencils.size()));
        depthStencils.push_back(record.depthStencilWord);
        PrecompileStore<uint16_t>(table, at + 20, static_cast<uint16_t>(rasterizers.size()));
        rasterizers.push_back(record.rasterizerWord);
        PrecompileStore<uint16_t>(table, at + 22, static_cast<uint16_t>(blends.size()));
        blends.insert(blends.end(), record.blendWords.begin(), record.blendWords.end());
        for (uint32_t slot = 0; slot < kKindStageCounts[kind]; ++slot)
            PrecompileStore<uint32_t>(table, at + 24 + 4 * slot, graphicsBlobs[i][kKindStages[kind][slot]]);
    }

    std::vector<uint8_t> header(kPrecompileHeaderBytes, 0);
    for (uint32_t kind = 0; kind < 4; ++kind) {
        align8();
        PrecompileStore<uint32_t>(header, 96 + 8 * kind, static_cast<uint32_t>(tables[kind].size() / kGraphicsRecordBytes[kind]));
        PrecompileStore<uint32_t>(header, 100 + 8 * kind, static_cast<uint32_t>(payload.size()));
        payload.insert(payload.end(), tables[kind].begin(), tables[kind].end());
    }
    align8();
    PrecompileStore<uint32_t>(header, 128, static_cast<uint32_t>(source.compute.size()));
    PrecompileStore<uint32_t>(header, 132, static_cast<uint32_t>(payload.size()));
    for (size_t i = 0; i < source.compute.size(); ++i) {
        PrecompileAppend<uint64_t>(payload, source.compute[i].key);
        PrecompileAppend<uint32_t>(payload, rootOffsets.at(source.compute[i].rootSignature));
        PrecompileAppend<uint32_t>(payload, computeBlobs[i]);
    }
    const auto addTable = [&](const auto& values, size_t headerAt) {
        align8();
        PrecompileStore<uint32_t>(header, headerAt, static_cast<uint32_t>(payload.size()));
        for (auto value : values)
            PrecompileAppend(payload, value);
    };
    addTable(formats, 140);
    PrecompileStore<uint32_t>(header, 144, static_cast<uint32_t>(layouts.size()));
    addTable(layouts, 148);
    addTable(blends, 156);
    addTable(depthStencils, 164);
    addTable(rasterizers, 172);

    PrecompileStore<uint32_t>(header, 0, kPrecompileFileMagic);
    PrecompileStore<uint32_t>(header, 4, kPrecompileFileVersion);
    PrecompileStore<uint64_t>(header, 8, PipelineLibraryCheckValue(payload.size()));
    PrecompileStore<uint64_t>(header, 16, payload.size());
    for (uint32_t stage = 0; stage < kPrecompileStageCount; ++stage)
        PrecompileStore<uint64_t>(header, 24 + 8 * stage, sections[stage]);
    PrecompileStore<uint64_t>(header, 176, rootSection);
    PrecompileStore<uint32_t>(header, 184, rootSectionSize);
    header.insert(header.end(), payload.begin(), payload.end());
    return header;
}
