// Fuzz target: the signature check of an upscaler library file over damaged bytes. It reads only
// the bytes it is given; a damaged record must be refused unless the bytes are a valid signed
// file of that vendor.
#include "host/upscale/SignedModule.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    std::memcpy(bytes.get(), data, size);
    for (uint32_t vendor : {0x10DEu, 0x1002u, 0u}) {
        const bool accepted = host::upscale::CheckSignatureRecord(bytes.get(), size, vendor);
        FuzzCheck(!accepted || size >= 16);
    }
    return 0;
}
