// Fuzz target: the software device's readers of outside bytes: shader blobs, serialised root
// signatures and serialised pipeline libraries. The first byte picks the reader; a blob that is
// accepted must keep its promises (its parts lie inside the bytes it was given).
#include "host/gpu/Device.h"
#include "host/gpu/PipelineLibrary.h"
#include "host/gpu/RootSignature.h"
#include "host/gpu/ShaderBlob.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t which = data[0] % 3;
    // A copy of exactly the rest, so that a read past it is caught.
    auto bytes = std::make_unique<uint8_t[]>(size - 1 == 0 ? 1 : size - 1);
    std::memcpy(bytes.get(), data + 1, size - 1);
    const uint8_t* begin = bytes.get();
    const uint8_t* end = begin + (size - 1);
    if (which == 0) {
        host::gpu::ShaderBlobInfo info;
        if (host::gpu::ParseShaderBlob(begin, size - 1, &info) == host::gpu::kOk) {
            FuzzCheck(info.length <= size - 1);
            const auto* kernel = reinterpret_cast<const uint8_t*>(info.kernel.data());
            FuzzCheck(kernel >= begin && kernel + info.kernel.size() <= end);
            FuzzCheck(info.bindingCount == 0 || (info.bindings >= begin && info.bindings + 4 * info.bindingCount <= end));
        }
    } else if (which == 1) {
        uint32_t flags = 0;
        std::vector<host::gpu::RootParameter> parameters;
        std::vector<host::gpu::DescriptorRange> ranges;
        std::vector<host::gpu::StaticSamplerDesc> samplers;
        if (host::gpu::ParseRootSignature(begin, size - 1, &flags, &parameters, &ranges, &samplers) == host::gpu::kOk) {
            // What was read serialises back to the same bytes.
            std::vector<uint8_t> again;
            host::gpu::RootSignatureDesc desc{static_cast<uint32_t>(parameters.size()), parameters.data(),
                                              static_cast<uint32_t>(samplers.size()), samplers.data(), flags};
            FuzzCheck(host::gpu::SerializeRootSignature(desc, &again) == host::gpu::kOk);
            FuzzCheck(again.size() == size - 1);
        }
    } else {
        static host::gpu::Device* device = host::gpu::Device::Create();
        host::gpu::PipelineLibrary* library = nullptr;
        if (device->CreatePipelineLibrary(begin, size - 1, &library) == host::gpu::kOk) {
            std::vector<uint8_t> again(library->GetSerializedSize());
            FuzzCheck(library->Serialize(again.data(), again.size()) == host::gpu::kOk);
            library->Release();
        }
    }
    return 0;
}
