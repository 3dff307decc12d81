#pragma once
// The stand-in libraries' upscale: a bilinear scale of the top-left `sourceWidth` x
// `sourceHeight` texels of `source` over the whole of `destination`'s mip 0, recorded as host
// work on the list (it runs when the queue reaches it). Nothing is recorded for a missing
// resource or a format TexelAccess cannot read or write.
#include <cstdint>

namespace host::gpu {
class CommandList;
class Resource;
}  // namespace host::gpu

namespace host::upscale {

bool RecordBilinearScale(host::gpu::CommandList* list, host::gpu::Resource* source, uint32_t sourceWidth,
                         uint32_t sourceHeight, host::gpu::Resource* destination);

}  // namespace host::upscale
