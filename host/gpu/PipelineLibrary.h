#pragma once
// PipelineLibrary: the software device's store of compiled pipelines by name, which outlives a
// run through its serialised form (the file that holds it belongs to the layer above). A load
// finds a pipeline stored under the name with an equal description and makes it without a
// compile; a store keeps a created pipeline's description under a new name. Loads can be made
// to fail (FailLoads) so that callers' out-of-memory paths can be driven. Thread-safe: several
// threads load and store at once.
//
// Serialised layout, little-endian: magic "TPLB", version 1, entry count; per entry: name length
// in characters, the characters (32-bit each), kind (0 graphics, 1 compute), 64-bit description
// digest; then zeros up to 1024 bytes (the serialised form is never smaller).
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace host::gpu {

struct ComputePipelineDesc;
struct GraphicsPipelineDesc;
class PipelineState;

constexpr uint32_t kPipelineLibraryMagic = 0x424C5054;  // "TPLB"
constexpr uint32_t kPipelineLibraryVersion = 1;
constexpr size_t kPipelineLibraryMinimumBytes = 1024;

class PipelineLibrary : public DeviceObject {
public:
    explicit PipelineLibrary(Device* device) : DeviceObject(device) {}

    // kOk with a new pipeline (one reference); kInvalidArg when no pipeline of an equal
    // description is stored under the name; an injected failure as it was set.
    HResult LoadGraphicsPipeline(const wchar_t* name, const GraphicsPipelineDesc& desc, PipelineState** pipeline);
    HResult LoadComputePipeline(const wchar_t* name, const ComputePipelineDesc& desc, PipelineState** pipeline);
    // kInvalidArg when the name is taken or the arguments are null.
    HResult StorePipeline(const wchar_t* name, PipelineState* pipeline);

    size_t GetSerializedSize() const;
    // kInvalidArg when `size` is below GetSerializedSize.
    HResult Serialize(void* data, size_t size) const;
    // Fills the library from serialised bytes; kInvalidArg (library unchanged) for bad bytes.
    HResult Deserialize(const void* data, size_t size);

    // The next `count` loads answer `result` without looking.
    void FailLoads(HResult result, uint32_t count = 1);
    uint32_t StoredCount() const;

private:
    struct Stored {
        bool compute = false;
        uint64_t digest = 0;
    };
    HResult Load(const wchar_t* name, bool compute, uint64_t digest, Stored* found);

    mutable std::mutex m_mutex;
    std::map<std::wstring, Stored> m_pipelines;
    HResult m_loadFailure = kOk;
    uint32_t m_loadFailures = 0;
};

}  // namespace host::gpu
