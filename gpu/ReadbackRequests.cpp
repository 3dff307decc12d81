#include "gpu/ReadbackRequests.h"

#include "gpu/GpuTextureImpl.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"

#include <cstring>

namespace {

// The path cut to 255 characters, zero-terminated, and the callback after it.
void FillReadbackTail(char* name, uint8_t* completion, const std::string& path, const ReadbackCallback& callback)
{
    const size_t length = path.size() < kReadbackNameBytes - 1 ? path.size() : kReadbackNameBytes - 1;
    std::memset(name, 0, kReadbackNameBytes);
    std::memcpy(name, path.data(), length);
    std::memcpy(completion, &callback, sizeof callback);
}

} // namespace

bool ReadbackRequests::RequestScreenshot(const ImageEncoderSettings& settings, const char* path,
                                         ReadbackCallback callback)
{
    if (m_screenshotPending || path == nullptr || path[0] == 0)
        return false;
    m_screenshot.settings = settings;
    m_screenshot.path = path;
    m_screenshot.callback = callback;
    m_screenshotPending = true;
    return true;
}

bool ReadbackRequests::RequestReadback(GpuResource* resource, const ImageEncoderSettings& settings, const char* path,
                                       ReadbackCallback callback)
{
    if (resource == nullptr || resource->Implementation() == nullptr || path == nullptr || path[0] == 0 ||
        (resource->Kind() != GpuObjectKind::kBuffer && resource->Kind() != GpuObjectKind::kTexture))
        return false;
    Request request;
    request.resource = resource;
    request.settings = settings;
    request.path = path;
    request.callback = callback;
    m_queue.push_back(std::move(request));
    return true;
}

uint32_t ReadbackRequests::QueuePackets(GpuCommandList* recorderOrNull, const void* window)
{
    if (recorderOrNull == nullptr) {
        m_queue.clear();
        m_screenshotPending = false;
        return 0;
    }
    GpuCommandList& recorder = *recorderOrNull;
    const uint64_t key = recorder.SortKey();
    recorder.SetSortKey(~uint64_t{0});
    uint32_t pushed = 0;
    for (const Request& request : m_queue) {
        const GpuResourceImpl* implementation = request.resource->Implementation();
        if (request.resource->Kind() == GpuObjectKind::kBuffer) {
            auto* packet = static_cast<ReadbackBufferPacket*>(
                recorder.AllocatePacket(PacketTypeNumber(GpuPacketType::kReadbackBuffer), sizeof(ReadbackBufferPacket)));
            if (packet == nullptr)
                continue;
            packet->reserved = 0;
            packet->buffer = implementation;
            FillReadbackTail(packet->name, packet->completion, request.path, request.callback);
            pushed += recorder.PushPacket(packet) != nullptr ? 1 : 0;
        } else {
            auto* packet = static_cast<ReadbackTexturePacket*>(recorder.AllocatePacket(
                PacketTypeNumber(GpuPacketType::kReadbackTexture), sizeof(ReadbackTexturePacket)));
            if (packet == nullptr)
                continue;
            packet->value[0] = 0;
            packet->value[1] = 0;
            std::memcpy(packet->value, &request.settings, sizeof request.settings);
            packet->format = static_cast<const GpuTextureImpl*>(implementation)->Desc().format;
            packet->texture = implementation;
            FillReadbackTail(packet->name, packet->completion, request.path, request.callback);
            pushed += recorder.PushPacket(packet) != nullptr ? 1 : 0;
        }
    }
    m_queue.clear();
    if (m_screenshotPending && window != nullptr) {
        auto* packet = static_cast<ReadbackWindowPacket*>(
            recorder.AllocatePacket(PacketTypeNumber(GpuPacketType::kReadbackWindow), sizeof(ReadbackWindowPacket)));
        if (packet != nullptr) {
            packet->value[0] = 0;
            packet->value[1] = 0;
            std::memcpy(packet->value, &m_screenshot.settings, sizeof m_screenshot.settings);
            packet->one = 1;  // the window's scene target
            std::memset(packet->reserved, 0, sizeof packet->reserved);
            packet->window = window;
            FillReadbackTail(packet->name, packet->completion, m_screenshot.path, m_screenshot.callback);
            pushed += recorder.PushPacket(packet) != nullptr ? 1 : 0;
        }
    }
    m_screenshotPending = false;
    recorder.SetSortKey(key);
    return pushed;
}
