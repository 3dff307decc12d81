#include "host/upscale/BilinearScale.h"

#include "host/gpu/CommandList.h"
#include "host/gpu/Resource.h"
#include "host/gpu/TexelAccess.h"

#include <algorithm>
#include <cmath>

namespace host::upscale {

namespace {

void Scale(host::gpu::Resource* source, uint32_t sourceWidth, uint32_t sourceHeight, host::gpu::Resource* destination)
{
    const host::gpu::TexelSurface from = host::gpu::SurfaceOf(source, 0, 0);
    const host::gpu::TexelSurface to = host::gpu::SurfaceOf(destination, 0, 0);
    if (!from.Valid() || !to.Valid())
        return;
    const uint32_t width = std::min(sourceWidth, from.width);
    const uint32_t height = std::min(sourceHeight, from.height);
    if (width == 0 || height == 0)
        return;
    const float stepX = static_cast<float>(width) / static_cast<float>(to.width);
    const float stepY = static_cast<float>(height) / static_cast<float>(to.height);
    for (uint32_t y = 0; y < to.height; ++y) {
        const float sy = std::clamp((static_cast<float>(y) + 0.5f) * stepY - 0.5f, 0.0f, static_cast<float>(height - 1));
        const uint32_t y0 = static_cast<uint32_t>(sy);
        const uint32_t y1 = std::min(y0 + 1, height - 1);
        const float fy = sy - static_cast<float>(y0);
        for (uint32_t x = 0; x < to.width; ++x) {
            const float sx = std::clamp((static_cast<float>(x) + 0.5f) * stepX - 0.5f, 0.0f, static_cast<float>(width - 1));
            const uint32_t x0 = static_cast<uint32_t>(sx);
            const uint32_t x1 = std::min(x0 + 1, width - 1);
            const float fx = sx - static_cast<float>(x0);
            float a[4], b[4], c[4], d[4], out[4];
            from.Load(x0, y0, a);
            from.Load(x1, y0, b);
            from.Load(x0, y1, c);
            from.Load(x1, y1, d);
            for (int i = 0; i < 4; ++i) {
                const float top = a[i] + (b[i] - a[i]) * fx;
                const float bottom = c[i] + (d[i] - c[i]) * fx;
                out[i] = top + (bottom - top) * fy;
            }
            to.Store(x, y, out);
        }
    }
}

}  // namespace

bool RecordBilinearScale(host::gpu::CommandList* list, host::gpu::Resource* source, uint32_t sourceWidth,
                         uint32_t sourceHeight, host::gpu::Resource* destination)
{
    if (list == nullptr || source == nullptr || destination == nullptr ||
        !host::gpu::IsTexelFormat(source->GetDesc().format) || !host::gpu::IsTexelFormat(destination->GetDesc().format))
        return false;
    list->RecordHostWork([=] { Scale(source, sourceWidth, sourceHeight, destination); }, {source, destination});
    return true;
}

}  // namespace host::upscale
