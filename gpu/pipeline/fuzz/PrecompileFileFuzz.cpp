// Fuzz target: the pipeline precompile file over damaged bytes. Whatever parses must point inside
// the bytes it was given: every blob, root signature and input-element list.
#include "gpu/pipeline/PrecompileFile.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

bool PrecompileInside(const uint8_t* begin, const uint8_t* end, const uint8_t* at, uint64_t length)
{
    return at >= begin && at <= end && length <= static_cast<uint64_t>(end - at);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto copy = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    std::memcpy(copy.get(), data, size);
    const uint8_t* begin = copy.get();
    const uint8_t* end = begin + size;
    PrecompileFileContents contents;
    if (Failed(ParsePrecompileFile(begin, size, &contents)))
        return 0;
    for (const PrecompileRootSignature& entry : contents.rootSignatures)
        FuzzCheck(PrecompileInside(begin, end, entry.bytes.data, entry.bytes.size));
    for (const PrecompileGraphicsRecord& record : contents.graphics) {
        for (const PrecompileBytes& shader : record.shaders)
            FuzzCheck(shader.data == nullptr || PrecompileInside(begin, end, shader.data, shader.size));
        FuzzCheck(record.inputElements == nullptr ||
                  PrecompileInside(begin, end, record.inputElements, uint64_t{record.inputElementCount} * 4));
    }
    for (const PrecompileComputeRecord& record : contents.compute)
        FuzzCheck(record.shader.data == nullptr || PrecompileInside(begin, end, record.shader.data, record.shader.size));
    return 0;
}
