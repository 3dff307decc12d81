// Fuzz target: the bytecode pick over a damaged shader container (the blob an effect file
// hands to shader creation). A pick that succeeds must point inside the bytes it was given.
#include "gpu/pipeline/GpuShader.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto copy = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    std::memcpy(copy.get(), data, size);
    const void* bytecode = nullptr;
    size_t length = 0;
    if (GpuShader::PickBytecode(copy.get(), size, &bytecode, &length)) {
        const auto* begin = static_cast<const uint8_t*>(bytecode);
        FuzzCheck(begin >= copy.get() && begin + length <= copy.get() + size);
    }
    return 0;
}
