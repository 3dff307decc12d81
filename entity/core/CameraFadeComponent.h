#pragma once
// CameraFadeComponent (type 51): fades a character out (channel 3 of its fade component) while
// the camera is too close to it and back in afterwards. The camera asks for the fade each frame
// it finds the character close (RequestFade); its frame step (Step) then starts at most one
// fade-out per approach and one fade-in once the requests stop. Main thread.
#include <cstdint>

#include "entity/core/Component.h"

class ActionRequestComponent;
class FadeComponent;

class CameraFadeComponent final : public TypedComponent<CameraFadeComponent> {
public:
    static constexpr uint32_t kRequested = 0x1;
    static constexpr uint32_t kShown = 0x2;
    static constexpr uint32_t kHidden = 0x4;
    static constexpr uint32_t kFadeChannel = 3;
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr float kMinimumNear = 0.2f;
    // Origin kind whose characters keep the camera's distance rule (besides the player's).
    static constexpr uint32_t kRuleOriginKind = 3;

    bool Initialize(const ComponentBuildContext& context) override;

    // The camera finds the character `distance` away (0 for a body overlapping the camera).
    void RequestFade(float distance, float nearDistance);
    // The camera's frame step: with `suppressed` the character is shown at once.
    void Step(bool suppressed);

    FadeComponent* fade = nullptr;
    ActionRequestComponent* actionRequest = nullptr;
    // Set by a timeline clip: the character's own distance (0: the camera's near distance).
    float fadeDistance = 0.0f;
    uint32_t fadeFlags = 0;
};
