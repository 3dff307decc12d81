#include "host/gpu/SwapChain.h"

#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Output.h"
#include "host/gpu/Present.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"
#include "host/window/Cursor.h"
#include "host/window/WindowSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace host::gpu {
namespace {

std::atomic<bool> g_occluded{false};

bool IsPresentableFormat(uint32_t format)
{
    return format == kFormatR8G8B8A8Unorm || format == kFormatR8G8B8A8UnormSrgb || format == kFormatB8G8R8A8Unorm ||
           format == kFormatR10G10B10A2Unorm || format == kFormatR16G16B16A16Float;
}

// One texel of a back buffer as 8-bit RGBA.
void ToRgba8(uint32_t format, const uint8_t* texel, uint8_t* out)
{
    switch (format) {
    case kFormatR10G10B10A2Unorm: {
        uint32_t word = 0;
        std::memcpy(&word, texel, 4);
        out[0] = static_cast<uint8_t>((word & 0x3FF) >> 2);
        out[1] = static_cast<uint8_t>(((word >> 10) & 0x3FF) >> 2);
        out[2] = static_cast<uint8_t>(((word >> 20) & 0x3FF) >> 2);
        out[3] = static_cast<uint8_t>(((word >> 30) & 3) * 85);
        break;
    }
    case kFormatB8G8R8A8Unorm:
        out[0] = texel[2];
        out[1] = texel[1];
        out[2] = texel[0];
        out[3] = texel[3];
        break;
    case kFormatR16G16B16A16Float:
        // Half floats: only the sign-less 0..1 range matters for a picture of the frame.
        for (int channel = 0; channel < 4; ++channel) {
            uint16_t half = 0;
            std::memcpy(&half, texel + 2 * channel, 2);
            const int exponent = (half >> 10) & 0x1F;
            float value = 0.0f;
            if (exponent != 0 && (half & 0x8000) == 0)
                value = (1.0f + static_cast<float>(half & 0x3FF) / 1024.0f) * static_cast<float>(1u << exponent) / 32768.0f;
            out[channel] = static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
        break;
    default: std::memcpy(out, texel, 4); break;
    }
}

int64_t OverlapArea(const OutputProfile& output, const ScreenRect& rect)
{
    const int64_t width = std::min(output.right, rect.right) - std::max(output.left, rect.left);
    const int64_t height = std::min(output.bottom, rect.bottom) - std::max(output.top, rect.top);
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

void SetPresentsOccluded(bool occluded)
{
    g_occluded.store(occluded, std::memory_order_release);
}

bool ArePresentsOccluded()
{
    return g_occluded.load(std::memory_order_acquire);
}

SwapChain::SwapChain(CommandQueue* queue, uintptr_t window, const SwapChainDesc1& desc,
                     const SwapChainFullscreenDesc& fullscreen)
    : DeviceObject(queue->GetDevice()), m_queue(queue), m_window(window), m_desc(desc), m_fullscreenDesc(fullscreen)
{
    m_queue->AddRef();
}

SwapChain::~SwapChain()
{
    if (m_pendingBuffer >= 0)
        GetDevice()->GetScheduler().WaitForFence(m_fence, m_fenceValue);
    DropBuffers();
    if (m_fence != nullptr)
        m_fence->Release();
    m_queue->Release();
}

bool SwapChain::MakeBuffers()
{
    if (m_desc.bufferCount == 0 || m_desc.bufferCount > kMaxSwapChainBuffers || m_desc.width == 0 ||
        m_desc.height == 0 || !IsPresentableFormat(m_desc.format))
        return false;
    if (m_fence == nullptr && Failed(GetDevice()->CreateFence(0, 0, &m_fence)))
        return false;
    ResourceDesc buffer;
    buffer.dimension = ResourceDimension::kTexture2D;
    buffer.width = m_desc.width;
    buffer.height = m_desc.height;
    buffer.format = m_desc.format;
    buffer.sampleCount = m_desc.sampleCount;
    buffer.sampleQuality = m_desc.sampleQuality;
    buffer.flags = (m_desc.bufferUsage & kUsageRenderTargetOutput) != 0 ? kResourceFlagAllowRenderTarget : 0;
    for (uint32_t i = 0; i < m_desc.bufferCount; ++i) {
        Resource* made = nullptr;
        if (Failed(GetDevice()->CreateCommittedResource(HeapType::kDefault, buffer, kStateCommon, nullptr, &made))) {
            DropBuffers();
            return false;
        }
        made->SetName("back buffer");
        m_buffers.push_back(made);
    }
    m_current = 0;
    return true;
}

void SwapChain::DropBuffers()
{
    for (Resource* buffer : m_buffers)
        buffer->Release();
    m_buffers.clear();
}

HResult SwapChain::GetBuffer(uint32_t index, Resource** buffer)
{
    if (buffer == nullptr)
        return kInvalidArg;
    *buffer = nullptr;
    if (index >= m_buffers.size())
        return kInvalidArg;
    m_buffers[index]->AddRef();
    *buffer = m_buffers[index];
    return kOk;
}

HResult SwapChain::Present(uint32_t syncInterval, uint32_t flags)
{
    if (const HResult removed = GetDevice()->GetDeviceRemovedReason(); Failed(removed))
        return removed;
    if ((flags & kPresentAllowTearing) != 0 && (m_fullscreen || (m_desc.flags & kSwapChainFlagAllowTearing) == 0))
        return kInvalidCall;
    if (ArePresentsOccluded())
        return kOccluded;
    if (m_buffers.empty())
        return kInvalidCall;
    // A present is queue work: the buffer is shown once the queue has run what was submitted
    // before it. The CPU does not wait for that here; the image is taken at the next present (or
    // when asked for), by which time the buffer is not drawn into again.
    FinishPendingPresent();
    m_queue->Signal(m_fence, ++m_fenceValue);
    m_pendingBuffer = static_cast<int32_t>(m_current);
    const HResult paced = PresentWindow(m_window, syncInterval, flags);
    if (Failed(paced))
        return paced;
    ++m_presents;
    m_current = (m_current + 1) % static_cast<uint32_t>(m_buffers.size());
    return kOk;
}

void SwapChain::FinishPendingPresent()
{
    if (m_pendingBuffer < 0)
        return;
    Resource* buffer = m_buffers[static_cast<uint32_t>(m_pendingBuffer)];
    m_pendingBuffer = -1;
    GetDevice()->GetScheduler().WaitForFence(m_fence, m_fenceValue);
    if (const uint32_t state = buffer->TrackedStates()[0].state; state != kStateCommon)
        GetDevice()->GetValidator().Report("present of a back buffer left in state " + std::to_string(state) +
                                           " (it must be returned to the present state)");
    KeepImage(buffer);
}

const std::vector<uint8_t>& SwapChain::LastPresentedImage()
{
    FinishPendingPresent();
    if (!m_lastBytes.empty())
        MakeImage();
    return m_lastImage;
}

void SwapChain::KeepImage(Resource* buffer)
{
    // The bytes are taken now (the buffer is drawn into again two presents later); the picture
    // is made from them when asked for, or at once for a window someone can see.
    const SubresourceLayout& layout = buffer->Layout(0);
    m_lastLayout = layout;
    m_lastBytes.assign(buffer->Bytes() + layout.offset,
                       buffer->Bytes() + layout.offset + uint64_t{layout.rowPitch} * layout.rows);
    m_imageCurrent = false;
    if (!host::HasVideoWindow(m_window) || host::IsHeadlessVideoDriver(host::GetVideoDriverName()))
        return;
    MakeImage();
    m_rgbRows.resize(size_t{layout.width} * layout.height * 3);
    for (size_t texel = 0; texel < size_t{layout.width} * layout.height; ++texel)
        std::memcpy(&m_rgbRows[texel * 3], &m_lastImage[texel * 4], 3);
    host::PaintWindowImage(m_window, m_rgbRows.data(), static_cast<int32_t>(layout.width),
                           static_cast<int32_t>(layout.height), static_cast<int32_t>(layout.width * 3));
}

void SwapChain::MakeImage()
{
    if (m_imageCurrent)
        return;
    m_imageCurrent = true;
    const SubresourceLayout& layout = m_lastLayout;
    m_lastWidth = layout.width;
    m_lastHeight = layout.height;
    m_lastImage.resize(size_t{layout.width} * layout.height * 4);
    const uint32_t texelBytes = GetFormatInfo(layout.format).bytesPerElement;
    const bool plain = layout.format == kFormatR8G8B8A8Unorm || layout.format == kFormatR8G8B8A8UnormSrgb;
    for (uint32_t y = 0; y < layout.height; ++y) {
        const uint8_t* row = m_lastBytes.data() + uint64_t{layout.rowPitch} * y;
        uint8_t* out = m_lastImage.data() + size_t{y} * layout.width * 4;
        if (plain) {
            std::memcpy(out, row, size_t{layout.width} * 4);
            continue;
        }
        for (uint32_t x = 0; x < layout.width; ++x)
            ToRgba8(layout.format, row + size_t{x} * texelBytes, out + size_t{x} * 4);
    }
}

HResult SwapChain::ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, uint32_t format, uint32_t flags)
{
    FinishPendingPresent();
    for (Resource* buffer : m_buffers) {
        if (buffer->References() > 1) {
            GetDevice()->GetValidator().Report("ResizeBuffers while a back buffer is still referenced");
            return kInvalidCall;
        }
    }
    SwapChainDesc1 next = m_desc;
    if (count != 0)
        next.bufferCount = count;
    if (width != 0)
        next.width = width;
    if (height != 0)
        next.height = height;
    if (format != 0)
        next.format = format;
    next.flags = flags;
    if (next.bufferCount > kMaxSwapChainBuffers || !IsPresentableFormat(next.format))
        return kInvalidArg;
    const SwapChainDesc1 previous = m_desc;
    DropBuffers();
    m_desc = next;
    if (!MakeBuffers()) {
        m_desc = previous;
        return kOutOfMemory;
    }
    return kOk;
}

HResult SwapChain::GetDesc1(SwapChainDesc1* desc) const
{
    if (desc == nullptr)
        return kInvalidArg;
    *desc = m_desc;
    return kOk;
}

const OutputProfile* SwapChain::OutputUnderWindow() const
{
    ScreenRect rect;
    if (!host::GetWindowRectangle(m_window, &rect))
        return nullptr;
    const OutputProfile* best = nullptr;
    int64_t bestArea = 0;
    for (const OutputProfile& output : GetDevice()->Profile().outputs) {
        const int64_t area = OverlapArea(output, rect);
        if (area > bestArea) {
            best = &output;
            bestArea = area;
        }
    }
    return best;
}

HResult SwapChain::SetFullscreenState(bool fullscreen, const Output* target)
{
    if (!fullscreen) {
        m_fullscreen = false;
        return kOk;
    }
    const OutputProfile* output = target != nullptr ? &target->Desc() : OutputUnderWindow();
    if (output == nullptr)
        return kNotFound;
    m_fullscreenOutput = *output;
    m_fullscreen = true;
    return kOk;
}

HResult SwapChain::GetFullscreenState(bool* fullscreen) const
{
    if (fullscreen == nullptr)
        return kInvalidArg;
    *fullscreen = m_fullscreen;
    return kOk;
}

HResult SwapChain::ResizeTarget(const DisplayModeDesc& mode)
{
    if (mode.width == 0 || mode.height == 0)
        return kInvalidArg;
    m_targetMode = mode;
    return kOk;
}

HResult SwapChain::CheckColorSpaceSupport(uint32_t colorSpace, uint32_t* support) const
{
    if (support == nullptr)
        return kInvalidArg;
    *support = 0;
    if (colorSpace == kColorSpaceRgbFullG22P709) {
        *support = kColorSpaceSupportPresent;
    } else if (colorSpace == kColorSpaceRgbFullG2084P2020) {
        const OutputProfile* output = m_fullscreen ? &m_fullscreenOutput : OutputUnderWindow();
        if (output != nullptr && Output(*output).ColorSpace() == colorSpace && output->hdrPresentSupported)
            *support = kColorSpaceSupportPresent;
    }
    return kOk;
}

HResult SwapChain::SetColorSpace1(uint32_t colorSpace)
{
    uint32_t support = 0;
    CheckColorSpaceSupport(colorSpace, &support);
    if ((support & kColorSpaceSupportPresent) == 0)
        return kInvalidArg;
    m_colorSpace = colorSpace;
    return kOk;
}

HResult SwapChain::SetHDRMetaData(uint32_t type, uint32_t size, const void* metadata)
{
    if (type == kHdrMetadataTypeNone) {
        m_metadataType = type;
        m_metadata = HdrMetadataHdr10();
        return kOk;
    }
    if (type != kHdrMetadataTypeHdr10 || size != sizeof(HdrMetadataHdr10) || metadata == nullptr)
        return kInvalidArg;
    m_metadataType = type;
    std::memcpy(&m_metadata, metadata, sizeof(m_metadata));
    return kOk;
}

}  // namespace host::gpu
