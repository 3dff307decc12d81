#pragma once
// CommandSignature: how ExecuteIndirect reads its arguments from a buffer: one argument of a
// kind (draw, indexed draw, dispatch) per command, commands `byteStride` bytes apart. Immutable.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>

namespace host::gpu {

class CommandSignature : public DeviceObject {
public:
    CommandSignature(Device* device, const CommandSignatureDesc& desc) : DeviceObject(device), m_desc(desc) {}

    const CommandSignatureDesc& GetDesc() const { return m_desc; }
    // Bytes of the argument itself (16, 20 or 12).
    uint32_t ArgumentBytes() const;

private:
    CommandSignatureDesc m_desc;
};

}  // namespace host::gpu
