#pragma once
// RenderSettings: the renderer's quality and anti-aliasing settings, read by many passes and
// changed by the option screens. The anti-aliasing mode is one of the GPU device's modes (0
// native, 1 the built-in scaling pass, 2 to 5 the upscaler slots, 255 none); setting it asks the
// post-process pass for it and applies it to the device. Owned by the Renderer from its
// initialisation to its shutdown; main thread, between frames.
#include <cstdint>

#include "platform/core/RuntimeType.h"

class RenderSceneInterface;

class RenderSettings : public TypedObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr uint8_t kNoMode = 255;
    static constexpr uint8_t kDefaultQuality = 255;

    // `requestedMode`: the post-process pass's requested-mode byte (may be null); `scene` answers
    // the main on-screen view (may be null).
    RenderSettings(uint8_t* requestedMode, const RenderSceneInterface* scene);

    // Keeps the mode when it is 255 or available on the device, else 255; tells the post-process
    // pass, and applies it when it differs from the current mode.
    void SetAntiAliasingMode(uint8_t mode);
    // The device takes the current mode; the render scale comes from the mode's answer for the
    // main view's size (1.0 without a main view, an unavailable mode or an unsupported quality).
    void Apply();
    bool IsQualitySupported(uint8_t quality) const;
    // The post-process pass's requested-mode byte, once the passes exist.
    void BindRequestedMode(uint8_t* requestedMode) { m_requestedMode = requestedMode; }

    float values[3] = {0.5f, 0.5f, 1.0f};
    uint8_t featureFlags = 0;
    uint8_t antiAliasingMode = kNoMode;
    uint8_t byte6 = 1;
    uint8_t byte7 = 0;
    float renderScale = 1.0f;
    uint8_t antiAliasingQuality = kDefaultQuality;
    uint8_t byte13 = 0;
    uint16_t word14 = 0;
    uint8_t shadowQuality = 2;
    uint8_t waterQuality = 2;
    uint8_t terrainQuality = 2;
    uint8_t vegetationQuality = 2;
    uint8_t terrainTextureQuality = 2;
    uint8_t byte21 = 255;
    uint8_t lodQuality = 1;
    uint8_t byte23 = 1;

private:
    uint8_t* m_requestedMode = nullptr;
    const RenderSceneInterface* m_scene = nullptr;
};

// Whether the device offers anti-aliasing mode `mode` (255 always counts as offered).
bool IsAntiAliasingModeAvailable(uint8_t mode);
