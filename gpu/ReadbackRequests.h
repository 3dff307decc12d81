#pragma once
// ReadbackRequests: the screenshot and read-back requests the device holds until the middle of
// the frame, when QueuePackets turns them into packets at the very end of the frame's merged
// list (the recorder's sort key set to all ones): every queued buffer or texture read-back in
// order (types 27 and 28), then the screenshot (type 29, the window's scene target). A request
// whose packet cannot be had, and a screenshot without a window, is dropped without its callback.
// Also holds what the render workers' pending read-backs use: the screenshot overlay and the
// background job pool the file jobs run on. The device guards the requests with its critical
// section; the overlay and pool are set before frames run.
#include "gpu/ReadbackCallback.h"
#include "gpu/capture/ImageEncoderSettings.h"
#include "platform/image/ScreenshotOverlay.h"

#include <cstdint>
#include <deque>
#include <string>

class GpuCommandList;
class GpuResource;
class JobWorkerPool;

class ReadbackRequests {
public:
    // The settings screenshots are taken with unless a request names its own.
    ImageEncoderSettings& ScreenshotSettings() { return m_screenshotSettings; }
    // One screenshot at a time: false while one is waiting for the middle of the frame.
    bool RequestScreenshot(const ImageEncoderSettings& settings, const char* path, ReadbackCallback callback);
    bool IsScreenshotPending() const { return m_screenshotPending; }
    // A buffer written as it is, or a texture through the settings' encoder (kind 3: a DDS file
    // of its texels). The resource must live until the callback. False for a resource that is
    // not a buffer or texture, or without a path.
    bool RequestReadback(GpuResource* resource, const ImageEncoderSettings& settings, const char* path,
                         ReadbackCallback callback);
    size_t QueuedReadbacks() const { return m_queue.size(); }

    // The middle-of-frame step on `recorder` (its sort key is restored afterwards; null: every
    // request is dropped); `window` is the main window (null: none). Answers the packets pushed.
    uint32_t QueuePackets(GpuCommandList* recorder, const void* window);

    ScreenshotOverlay& Overlay() { return m_overlay; }
    const ScreenshotOverlay* OverlayIfLoaded() const { return m_overlay.pixels != nullptr ? &m_overlay : nullptr; }
    void SetBackgroundPool(JobWorkerPool* pool) { m_pool = pool; }
    JobWorkerPool* BackgroundPool() const { return m_pool; }

private:
    struct Request {
        GpuResource* resource = nullptr;
        ImageEncoderSettings settings;
        std::string path;
        ReadbackCallback callback;
    };

    ImageEncoderSettings m_screenshotSettings = ImageEncoderSettings::Create(ImageEncoderSettings::kPng);
    bool m_screenshotPending = false;
    Request m_screenshot;
    std::deque<Request> m_queue;
    ScreenshotOverlay m_overlay;
    JobWorkerPool* m_pool = nullptr;
};
