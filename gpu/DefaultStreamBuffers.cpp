#include "gpu/DefaultStreamBuffers.h"

#include "gpu/GpuBuffer.h"
#include "gpu/MappingLock.h"

#include <cstdint>
#include <cstring>

void FillDefaultStreamBuffers(GpuResource* vertexBuffer, GpuResource* constantBuffer)
{
    if (auto* vertices = static_cast<uint8_t*>(GpuBuffer::Map(vertexBuffer, kMapWrite))) {
        for (uint32_t k = 0; k < 7; ++k) {
            const uint8_t a = k == 0 ? 255 : static_cast<uint8_t>(k - 1);
            const uint8_t record[32] = {255, 255, 255, a, 0, 0, 0, a, 1, 2, 3, a, 1, 1, 1, a,
                                        2,   2,   2,   a, 3, 3, 3, a, 4, 4, 4, a, 5, 5, 5, a};
            std::memcpy(vertices + 32 * k, record, sizeof(record));
        }
    }
    GpuBuffer::Unmap(vertexBuffer);
    if (auto* constants = static_cast<float*>(GpuBuffer::Map(constantBuffer, kMapWrite))) {
        const float values[24] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.299f, 0.587f, 0.114f, 0};
        std::memcpy(constants, values, sizeof(values));
    }
    GpuBuffer::Unmap(constantBuffer);
}
