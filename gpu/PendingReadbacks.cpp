#include "gpu/PendingReadbacks.h"

#include "gpu/CommandContext.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/capture/BufferCapture.h"
#include "gpu/capture/CaptureResults.h"
#include "gpu/capture/DdsCapture.h"
#include "gpu/capture/ImageCapture.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "platform/jobs/JobWorkerPool.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr uint32_t kWindowCaptureTenBit = 529488;   // R10G10B10A2_UNORM
constexpr uint32_t kWindowCaptureEightBit = 660560;  // R8G8B8A8_UNORM

CaptureTexture CaptureOfTexture(const GpuTextureImpl& texture, uint32_t format)
{
    const GpuTexture2DDesc& desc = texture.Desc();
    CaptureTexture capture;
    capture.format = format != 0 ? format : desc.format;
    capture.dimension = static_cast<uint8_t>(texture.GetDimension());
    capture.width = desc.width;
    capture.height = desc.height;
    capture.depth = static_cast<uint16_t>(texture.Depth());
    capture.mipCount = desc.mipCount;
    capture.arraySize = desc.arraySize;
    return capture;
}

// The scene target a window capture reads, with the format it is read back in.
bool CaptureOfWindow(const void* window, CaptureTexture* capture)
{
    const auto* target = static_cast<const GameWindow*>(window);
    const GpuView* scene = target != nullptr ? target->SceneView(0) : nullptr;
    if (scene == nullptr || scene->Resource() == nullptr || scene->Resource()->Implementation() == nullptr)
        return false;
    const auto* texture = static_cast<const GpuTextureImpl*>(scene->Resource()->Implementation());
    *capture = CaptureOfTexture(*texture, target->IsHighDepth() ? kWindowCaptureTenBit : kWindowCaptureEightBit);
    capture->mipCount = 1;
    capture->arraySize = 1;
    capture->hdr = target->IsHighDepth() && target->IsHdrDisplay() ? 1 : 0;
    return true;
}

Result MakeImageCapture(const ImageEncoderSettings& settings, const CaptureTexture& texture,
                        const ScreenshotOverlay* overlay, std::unique_ptr<ReadbackCapture>* out)
{
    if (settings.kind == ImageEncoderSettings::kDds) {
        auto dds = std::make_unique<DdsCapture>();
        if (!dds->BuildHeader(texture, texture.format))
            return kResultCaptureFailed;
        *out = std::move(dds);
        return kResultOk;
    }
    auto image = std::make_unique<ImageCapture>(settings, texture);
    if (!image->CreateEncoder(overlay))
        return kResultCaptureFailed;
    *out = std::move(image);
    return kResultOk;
}

ImageEncoderSettings SettingsOfPacket(const uint32_t* value)
{
    // The packet carries the four setting bytes in the order the struct declares them.
    uint8_t bytes[4];
    std::memcpy(bytes, value, sizeof bytes);
    ImageEncoderSettings settings;
    settings.kind = bytes[0];
    settings.orientation = bytes[1];
    settings.overlay = bytes[2];
    settings.quality = bytes[3];
    return settings;
}

} // namespace

void PendingReadbacks::Pending::WriteFile()
{
    std::vector<uint8_t> scratch;
    const CpuImageReadback readback = record.Read(scratch);
    result = capture->Complete(readback);
    record.Release();
    finished.store(true, std::memory_order_release);
}

Result PendingReadbacks::MakeCapture(const void* packet, uint32_t type, Pending& pending) const
{
    if (type == 27) {
        const auto& buffer = *static_cast<const ReadbackBufferPacket*>(packet);
        const auto* implementation = static_cast<const GpuResourceImpl*>(buffer.buffer);
        if (implementation == nullptr || implementation->Owner() == nullptr ||
            implementation->Owner()->Kind() != GpuObjectKind::kBuffer)
            return kResultCaptureFailed;
        pending.capture =
            std::make_unique<BufferCapture>(static_cast<const GpuBufferImpl*>(implementation)->Desc().size);
        return kResultOk;
    }
    if (type == 28) {
        const auto& texture = *static_cast<const ReadbackTexturePacket*>(packet);
        const auto* implementation = static_cast<const GpuResourceImpl*>(texture.texture);
        if (implementation == nullptr || implementation->Owner() == nullptr ||
            implementation->Owner()->Kind() != GpuObjectKind::kTexture)
            return kResultCaptureFailed;
        const CaptureTexture capture =
            CaptureOfTexture(*static_cast<const GpuTextureImpl*>(implementation), texture.format);
        return MakeImageCapture(SettingsOfPacket(texture.value), capture, m_overlay, &pending.capture);
    }
    const auto& window = *static_cast<const ReadbackWindowPacket*>(packet);
    CaptureTexture capture;
    if (!CaptureOfWindow(window.window, &capture))
        return kResultCaptureFailed;
    return MakeImageCapture(SettingsOfPacket(window.value), capture, m_overlay, &pending.capture);
}

void PendingReadbacks::Translate(CommandContext& context, const void* packet)
{
    uint32_t type = 0;
    std::memcpy(&type, packet, sizeof type);
    // The three layouts share the name and completion at their ends.
    const char* name = nullptr;
    const uint8_t* completion = nullptr;
    switch (type) {
    case 27:
        name = static_cast<const ReadbackBufferPacket*>(packet)->name;
        completion = static_cast<const ReadbackBufferPacket*>(packet)->completion;
        break;
    case 28:
        name = static_cast<const ReadbackTexturePacket*>(packet)->name;
        completion = static_cast<const ReadbackTexturePacket*>(packet)->completion;
        break;
    case 29:
        name = static_cast<const ReadbackWindowPacket*>(packet)->name;
        completion = static_cast<const ReadbackWindowPacket*>(packet)->completion;
        break;
    default: return;
    }
    auto pending = std::make_unique<Pending>();
    std::memcpy(&pending->callback, completion, sizeof pending->callback);
    pending->path.assign(name, strnlen(name, kReadbackNameBytes));
    pending->job.SetFunction(Callable<void()>::FromMethod<Pending, &Pending::WriteFile>(pending.get()));

    Result result = MakeCapture(packet, type, *pending);
    if (Succeeded(result)) {
        pending->capture->SetPath(pending->path.c_str());
        bool recorded = false;
        if (type == 27)
            recorded = context.ReadbackBuffer(*static_cast<const ReadbackBufferPacket*>(packet), pending->record);
        else if (type == 28)
            recorded = context.ReadbackTexture(*static_cast<const ReadbackTexturePacket*>(packet), pending->record);
        else
            recorded = context.ReadbackImage(*static_cast<const ReadbackWindowPacket*>(packet), pending->record);
        result = recorded ? kResultOk : kResultCaptureFailed;
    }
    if (Succeeded(result)) {
        m_queue.push_back(std::move(pending));
        return;
    }
    ReportResult("PendingReadbacks::Translate", nullptr, result, kLevelError);
    if (pending->callback)
        pending->callback(result, pending->path.c_str());
}

void PendingReadbacks::Complete()
{
    for (auto& pending : m_queue) {
        if (pending->state == 1) {
            pending->state = 2;
        } else if (pending->state == 2 && pending->record.IsReady()) {
            pending->state = 3;
            pending->job.Rearm();
            pending->onPool = m_pool != nullptr && m_pool->Push(&pending->job);
            if (!pending->onPool)
                pending->WriteFile();
        }
    }
    while (!m_queue.empty()) {
        Pending& head = *m_queue.front();
        if (head.capture != nullptr) {
            if (head.state != 3 || !head.finished.load(std::memory_order_acquire))
                break;
            // The job may still be completing after its body set the flag.
            if (head.onPool)
                head.job.WaitUntilDone();
            if (head.callback)
                head.callback(head.result, head.path.c_str());
        }
        m_queue.pop_front();
    }
}

void PendingReadbacks::Release()
{
    for (auto& pending : m_queue)
        while (pending->state == 3 && !pending->finished.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& pending : m_queue)
        if (pending->onPool)
            pending->job.WaitUntilDone();
    m_queue.clear();
}
