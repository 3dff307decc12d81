#pragma once
// A created root signature and the 64-bit FNV-1 hash of its serialised form; the hash is what
// pipeline keys take of the root signature.
#include <cstdint>

namespace host::gpu {
class RootSignature;
}

struct RootSignatureRecord {
    host::gpu::RootSignature* rootSignature = nullptr;
    uint64_t hash = 0;
};

// Where a failed native call is reported (the device's error report); a null function reports
// nowhere.
struct DeviceErrorReport {
    void (*function)(void* context, int32_t result) = nullptr;
    void* context = nullptr;

    void operator()(int32_t result) const
    {
        if (function != nullptr)
            function(context, result);
    }
};
