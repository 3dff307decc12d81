#include "host/gpu/BuiltInKernels.h"

#include "host/gpu/DrawExecution.h"
#include "host/gpu/Resource.h"
#include "host/gpu/ShaderKernels.h"
#include "host/gpu/TexelAccess.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

namespace host::gpu {

namespace {

constexpr uint32_t kVertexStage = 1u << 0;
constexpr uint32_t kPixelStage = 1u << 1;
constexpr uint32_t kComputeStage = 1u << 5;

int32_t ConstantInt(const ResolvedDraw& draw, uint32_t index)
{
    return index < draw.constants.size() ? static_cast<int32_t>(draw.constants[index]) : 0;
}

float ConstantFloat(const ResolvedDraw& draw, uint32_t index)
{
    return index < draw.constants.size() ? std::bit_cast<float>(draw.constants[index]) : 0.0f;
}

TexelSurface SourceSurface(const ResolvedDraw& draw, uint32_t slice = 0)
{
    const DescriptorRecord* source = draw.ShaderResource(0);
    return source != nullptr ? SurfaceOfView(*source, slice) : TexelSurface();
}

// Calls `write(x, y)` for every pixel of the draw's area that lies on `target`.
template <class Write>
void ForPixels(const ResolvedDraw& draw, const TexelSurface& target, Write&& write)
{
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    draw.PixelBounds(&x0, &y0, &x1, &y1);
    x1 = std::min(x1, target.width);
    y1 = std::min(y1, target.height);
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            write(x, y);
}

TexelSurface ColourTarget(const ResolvedDraw& draw)
{
    return draw.state->targetCount != 0 ? SurfaceOfView(draw.state->targets[0]) : TexelSurface();
}

TexelSurface DepthTarget(const ResolvedDraw& draw)
{
    return draw.state->hasDepth ? SurfaceOfView(draw.state->depth) : TexelSurface();
}

void LoadOffset(const TexelSurface& source, int64_t x, int64_t y, float value[4])
{
    value[0] = value[1] = value[2] = 0.0f;
    value[3] = 1.0f;
    if (x >= 0 && y >= 0)
        source.Load(static_cast<uint32_t>(x), static_cast<uint32_t>(y), value);
}

// o0 or the depth target (x, y) = t0(x + c0, y + c1).
void OffsetCopy(const ShaderKernelInvocation& invocation, bool depth)
{
    const ResolvedDraw& draw = *invocation.draw;
    const TexelSurface source = SourceSurface(draw);
    const TexelSurface target = depth ? DepthTarget(draw) : ColourTarget(draw);
    const int32_t dx = ConstantInt(draw, 0), dy = ConstantInt(draw, 1);
    ForPixels(draw, target, [&](uint32_t x, uint32_t y) {
        float value[4];
        LoadOffset(source, int64_t{x} + dx, int64_t{y} + dy, value);
        target.Store(x, y, value);
    });
}

void ColourCopy(const ShaderKernelInvocation& invocation)
{
    OffsetCopy(invocation, false);
}

void DepthWrite(const ShaderKernelInvocation& invocation)
{
    OffsetCopy(invocation, true);
}

// The source texel at the same relative place of the viewport.
void LoadRelative(const ResolvedDraw& draw, const TexelSurface& source, uint32_t x, uint32_t y, float value[4])
{
    const Viewport& v = draw.state->viewport;
    const double u = (x + 0.5 - v.x) / std::max(1.0f, v.width);
    const double w = (y + 0.5 - v.y) / std::max(1.0f, v.height);
    const auto sx = static_cast<int64_t>(std::floor(u * source.width));
    const auto sy = static_cast<int64_t>(std::floor(w * source.height));
    LoadOffset(source, sx, sy, value);
}

void BackBufferCopy(const ShaderKernelInvocation& invocation)
{
    const ResolvedDraw& draw = *invocation.draw;
    const TexelSurface source = SourceSurface(draw);
    const TexelSurface target = ColourTarget(draw);
    ForPixels(draw, target, [&](uint32_t x, uint32_t y) {
        float value[4];
        LoadRelative(draw, source, x, y, value);
        for (float& channel : value)
            channel = std::clamp(channel, 0.0f, 1.0f);
        value[3] = 1.0f;
        target.Store(x, y, value);
    });
}

template <bool Largest>
void ScaledDepth(const ShaderKernelInvocation& invocation)
{
    const ResolvedDraw& draw = *invocation.draw;
    const TexelSurface source = SourceSurface(draw);
    const TexelSurface target = DepthTarget(draw);
    const Viewport& v = draw.state->viewport;
    const double scaleX = source.width / std::max(1.0, static_cast<double>(v.width));
    const double scaleY = source.height / std::max(1.0, static_cast<double>(v.height));
    ForPixels(draw, target, [&](uint32_t x, uint32_t y) {
        float value[4];
        if (!Largest) {
            LoadRelative(draw, source, x, y, value);
        } else {
            const auto sx0 = static_cast<uint32_t>(std::floor((x - v.x) * scaleX));
            const auto sy0 = static_cast<uint32_t>(std::floor((y - v.y) * scaleY));
            const auto sx1 = std::max(sx0 + 1, static_cast<uint32_t>(std::ceil((x + 1 - v.x) * scaleX)));
            const auto sy1 = std::max(sy0 + 1, static_cast<uint32_t>(std::ceil((y + 1 - v.y) * scaleY)));
            float largest = 0.0f;
            for (uint32_t sy = sy0; sy < sy1 && sy < source.height; ++sy)
                for (uint32_t sx = sx0; sx < sx1 && sx < source.width; ++sx) {
                    float texel[4];
                    if (source.Load(sx, sy, texel))
                        largest = std::max(largest, texel[0]);
                }
            value[0] = largest;
        }
        target.Store(x, y, value);
    });
}

// The region of groups (c0, c1) onward, 8 x 8 texels each, copied at the same place.
void ComputeCopy(const ShaderKernelInvocation& invocation)
{
    const ResolvedDraw& draw = *invocation.draw;
    const DescriptorRecord* destination = draw.UnorderedAccess(0);
    if (destination == nullptr)
        return;
    const uint32_t x0 = static_cast<uint32_t>(ConstantInt(draw, 0)) * 8;
    const uint32_t y0 = static_cast<uint32_t>(ConstantInt(draw, 1)) * 8;
    for (uint32_t z = 0; z < invocation.groups[2]; ++z) {
        const TexelSurface source = SourceSurface(draw, z);
        const TexelSurface target = SurfaceOfView(*destination, z);
        const uint32_t x1 = std::min(x0 + invocation.groups[0] * 8, target.width);
        const uint32_t y1 = std::min(y0 + invocation.groups[1] * 8, target.height);
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) {
                float value[4];
                if (source.Load(x, y, value))
                    target.Store(x, y, value);
            }
    }
}

void ComputeScaling(const ShaderKernelInvocation& invocation)
{
    const ResolvedDraw& draw = *invocation.draw;
    const DescriptorRecord* destination = draw.UnorderedAccess(0);
    if (destination == nullptr)
        return;
    const TexelSurface source = SourceSurface(draw);
    const TexelSurface target = SurfaceOfView(*destination);
    const float outW = std::max(1.0f, ConstantFloat(draw, 0)), outH = std::max(1.0f, ConstantFloat(draw, 1));
    const float inW = ConstantFloat(draw, 2), inH = ConstantFloat(draw, 3);
    const float offX = ConstantFloat(draw, 4), offY = ConstantFloat(draw, 5);
    const uint32_t width = std::min(invocation.groups[0] * 8, target.width);
    const uint32_t height = std::min(invocation.groups[1] * 8, target.height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float sx = (x + 0.5f) * inW / outW + offX - 1.0f;
            const float sy = (y + 0.5f) * inH / outH + offY - 1.0f;
            const auto ix = static_cast<int64_t>(std::floor(sx)), iy = static_cast<int64_t>(std::floor(sy));
            const float fx = sx - std::floor(sx), fy = sy - std::floor(sy);
            float result[4] = {};
            const int64_t maxX = int64_t{source.width} - 1, maxY = int64_t{source.height} - 1;
            for (int corner = 0; corner < 4; ++corner) {
                const int64_t cx = std::clamp<int64_t>(ix + (corner & 1), 0, std::max<int64_t>(maxX, 0));
                const int64_t cy = std::clamp<int64_t>(iy + (corner >> 1), 0, std::max<int64_t>(maxY, 0));
                const float weight = ((corner & 1) ? fx : 1.0f - fx) * ((corner >> 1) ? fy : 1.0f - fy);
                float texel[4];
                LoadOffset(source, cx, cy, texel);
                for (int c = 0; c < 4; ++c)
                    result[c] += weight * texel[c];
            }
            target.Store(x, y, result);
        }
}

float SrgbToLinear(float value)
{
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float LinearToSrgb(float value)
{
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

template <bool Linear>
void MipGeneration(const ShaderKernelInvocation& invocation)
{
    const ResolvedDraw& draw = *invocation.draw;
    const uint32_t mips = std::min<uint32_t>(static_cast<uint32_t>(ConstantInt(draw, 3)), 4);
    for (uint32_t z = 0; z < invocation.groups[2]; ++z) {
        TexelSurface below = SourceSurface(draw, z);
        for (uint32_t m = 0; m < mips; ++m) {
            const DescriptorRecord* destination = draw.UnorderedAccess(m);
            if (destination == nullptr || !below.Valid())
                return;
            const TexelSurface target = SurfaceOfView(*destination, z);
            for (uint32_t y = 0; y < target.height; ++y)
                for (uint32_t x = 0; x < target.width; ++x) {
                    float sum[4] = {};
                    for (uint32_t corner = 0; corner < 4; ++corner) {
                        float texel[4];
                        LoadOffset(below, std::min(2 * x + (corner & 1), below.width - 1),
                                   std::min(2 * y + (corner >> 1), below.height - 1), texel);
                        for (int c = 0; c < 4; ++c)
                            sum[c] += Linear && c < 3 ? SrgbToLinear(texel[c]) : texel[c];
                    }
                    for (int c = 0; c < 4; ++c) {
                        sum[c] *= 0.25f;
                        if (Linear && c < 3)
                            sum[c] = LinearToSrgb(sum[c]);
                    }
                    target.Store(x, y, sum);
                }
            below = target;
        }
    }
}

bool TestBit(Resource& buffer, uint64_t bit)
{
    return bit / 8 < buffer.ByteSize() && ((buffer.Bytes()[bit / 8] >> (bit % 8)) & 1) != 0;
}

// One thread per slot: a slot whose feedback bit (u0) is set marks the streamed record its
// slot-table entry (t0, 16-bit, negative: none) names in the records' bits (u1).
void StreamingFeedback(const ShaderKernelInvocation& invocation)
{
    const ResolvedDraw& draw = *invocation.draw;
    const DescriptorRecord* table = draw.ShaderResource(0);
    const DescriptorRecord* slots = draw.UnorderedAccess(0);
    const DescriptorRecord* records = draw.UnorderedAccess(1);
    if (table == nullptr || slots == nullptr || records == nullptr || !table->resource->IsBuffer() ||
        !slots->resource->IsBuffer() || !records->resource->IsBuffer())
        return;
    const uint64_t threads = uint64_t{invocation.groups[0]} * 64;
    for (uint64_t slot = 0; slot < threads && (slot + 1) * 2 <= table->resource->ByteSize(); ++slot) {
        if (!TestBit(*slots->resource, slot))
            continue;
        int16_t record = -1;
        std::memcpy(&record, table->resource->Bytes() + slot * 2, 2);
        if (record >= 0 && static_cast<uint64_t>(record) / 8 < records->resource->ByteSize())
            records->resource->Bytes()[record / 8] |= static_cast<uint8_t>(1u << (record % 8));
    }
}

}  // namespace

void RegisterBuiltInKernels()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterShaderKernel(kKernelFullScreenVertex, kVertexStage);
        RegisterShaderKernel(kKernelScaledCopyVertex, kVertexStage);
        RegisterShaderKernel(kKernelColourCopy, kPixelStage, &ColourCopy);
        RegisterShaderKernel(kKernelDepthWrite, kPixelStage, &DepthWrite);
        RegisterShaderKernel(kKernelBackBuffer8, kPixelStage, &BackBufferCopy);
        RegisterShaderKernel(kKernelBackBuffer10, kPixelStage, &BackBufferCopy);
        RegisterShaderKernel(kKernelScaledDepthA, kPixelStage, &ScaledDepth<false>);
        RegisterShaderKernel(kKernelScaledDepthB, kPixelStage, &ScaledDepth<true>);
        RegisterShaderKernel(kKernelComputeScaling, kComputeStage, &ComputeScaling);
        RegisterShaderKernel(kKernelComputeCopy, kComputeStage, &ComputeCopy);
        RegisterShaderKernel(kKernelMipGenerationA, kComputeStage, &MipGeneration<false>);
        RegisterShaderKernel(kKernelMipGenerationB, kComputeStage, &MipGeneration<true>);
        RegisterShaderKernel(kKernelStreamingFeedback, kComputeStage, &StreamingFeedback);
    });
}

}  // namespace host::gpu
