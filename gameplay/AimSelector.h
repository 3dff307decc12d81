#pragma once
// AimSelector: the player's on-screen aiming mode of scripted encounters. A cursor in normalised
// screen coordinates that the move stick or the mouse pointer moves, a main target and extra
// targets that scripts mark, a selection that snaps the cursor onto the main target when it
// comes close, and the aim TargetPoint the player's targeting uses (the hovered target's, or the
// point in the world under the cursor). While the mode is on, a camera offset swings camera 0's
// target toward the cursor by up to 12 degrees, faded in and out over two seconds.
//
// One object inside the PlayerController, which constructs it, calls Update every frame and
// destroys it; scripts set its targets and behaviour modules request start and stop; the battle
// HUD draws the reticle from its cursor and flags. Main thread.
#include <cstdint>
#include <list>

#include "gameplay/Camera.h"
#include "platform/core/EasedValue.h"
#include "platform/scene/WorldPosition.h"

class AimSelector;
class AimSelectorWorld;
class DeltaTimer;
class TargetPoint;

struct AimTargetEntry {
    static constexpr uint32_t kKindEntity = 1;
    static constexpr uint32_t kKindLocator = 2;
    static constexpr uint32_t kKindCursor = 3;

    TargetPoint* point = nullptr;  // one reference, or none
    uint32_t entity = 0;
    float radius = 0.0f;  // pixels
    float screenX = 0.0f;
    float screenY = 0.0f;
    uint32_t kind = 0;
    uint32_t locator = 0;
    uint8_t selected = 0;
    uint8_t hovered = 0;
};

// The camera modifier that swings the look toward the cursor, by its weight.
class AimCameraOffset final : public CameraModifier {
public:
    explicit AimCameraOffset(const AimSelector& selector) : m_selector(selector) {}
    void Apply(CameraLook& look) override;

    float weight = 0.0f;

private:
    const AimSelector& m_selector;
};

class AimSelector {
public:
    // Flags.
    static constexpr uint32_t kActive = 0x1;
    static constexpr uint32_t kStartRequested = 0x2;
    static constexpr uint32_t kStopRequested = 0x4;
    static constexpr uint32_t kAimingAllowed = 0x8;
    static constexpr uint32_t kExtraHovered = 0x10;
    static constexpr uint32_t kSnapping = 0x20;
    static constexpr uint32_t kSelected = 0x40;
    static constexpr uint32_t kSelectionLost = 0x80;
    static constexpr uint32_t kReached = 0x100;
    static constexpr uint32_t kLostTestByMovement = 0x200;
    static constexpr uint32_t kFastInput = 0x400;
    static constexpr uint32_t kCursorInput = 0x800;
    static constexpr uint32_t kLocked = 0x1000;
    static constexpr uint32_t kPointerMode = 0x2000;

    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kPickMargin = 18.0f;
    static constexpr float kReachedDistance = 16.0f;
    static constexpr int32_t kFastInputThreshold = 30;
    static constexpr float kMaxOffsetDegrees = 12.0f;
    static constexpr float kRayDistance = 300.0f;
    static constexpr uint32_t kExtraLocator = 1110;

    // Flags 0x828 (cursor input, snapping, aiming allowed), then the player controller's tuning.
    AimSelector();
    // Releases every target point it holds and takes its offset off the camera.
    ~AimSelector();
    AimSelector(const AimSelector&) = delete;
    AimSelector& operator=(const AimSelector&) = delete;

    static void SetWorld(AimSelectorWorld* world);

    void Update(const DeltaTimer& timer);
    // Update with the frame's seconds.
    void UpdateSeconds(float dt);
    void RequestStart();
    void RequestStop();
    // The player controller's shutdown.
    void Shutdown();

    void SetMainTarget(uint32_t entity);
    void ClearMainTarget();
    void AddTarget(uint32_t entity);
    void RemoveTarget(uint32_t entity);
    void ClearTargets();
    void SetSnapping(bool on);
    void SetRequestedTarget(uint32_t entity) { m_requestedId = entity; }
    // Encounter scripts switch between cursor input and aim locked on the main target.
    void SetCursorInput(bool on);
    void SetLocked(bool on);
    void SetAimingAllowed(bool allowed);

    uint32_t GetFlags() const { return m_flags; }
    float GetCursorX() const { return m_cursor.screenX; }
    float GetCursorY() const { return m_cursor.screenY; }
    void SetCursor(float x, float y)
    {
        m_cursor.screenX = x;
        m_cursor.screenY = y;
    }
    const AimTargetEntry& GetMainEntry() const { return m_main; }
    const std::list<AimTargetEntry>& GetExtraEntries() const { return m_extras; }
    TargetPoint* GetAimPoint() const { return m_aimPoint; }
    TargetPoint* GetCursorPoint() const { return m_cursor.point; }
    uint32_t GetRequestedTarget() const { return m_requestedId; }
    float GetFade() const { return m_fade; }
    const AimCameraOffset& GetCameraOffset() const { return m_offset; }
    Camera* GetOffsetCamera() const { return m_offsetCamera; }
    // The world point under the cursor: 300 beyond the controlled character along the camera ray.
    bool GetCursorRayPoint(WorldPosition* out) const;
    float GetCursorSensitivity() const;

private:
    struct Viewport {
        float x, y, width, height;
    };

    bool GetViewport(Viewport* out) const;
    float ScreenScale() const;
    float PixelDistance(float ax, float ay, float bx, float by) const;
    void MoveCursor(float dt);
    void ProjectEntry(AimTargetEntry& entry);
    bool GetEntryWorldPosition(const AimTargetEntry& entry, WorldPosition* out) const;
    bool IsUnderCursor(const AimTargetEntry& entry) const;
    bool IsWithinSelectRadius(float x, float y, const AimTargetEntry& entry, float k) const;
    AimTargetEntry* SelectedEntry();
    void UpdateSelection(float dt);
    void CheckSelectionLost(float dt);
    void RecordSelection(const AimTargetEntry& entry);
    void PullCursor(float dt);
    void ClampCursor();
    void UpdateHover(uint32_t* previous);
    void UpdateAimTarget(bool hoverChanged);
    void MakeCursorTargetPoint();
    void SetAimPoint(TargetPoint* point);
    void DetachOffset();

    AimTargetEntry m_cursor;
    AimTargetEntry m_main;
    std::list<AimTargetEntry> m_extras;
    TargetPoint* m_aimPoint = nullptr;
    float m_selectedX = 0.0f;
    float m_selectedY = 0.0f;
    WorldPosition m_selectedPosition;
    uint32_t m_flags = 0;
    float m_lostTimer = 0.0f;
    float m_snapDistance = 0.0f;
    float m_selectFactor = 1.4f;
    float m_lostFactor = 0.4f;
    float m_normalFactors[2] = {1.4f, 0.4f};
    float m_alternativeFactors[2] = {4.9f, 0.1714f};
    float m_radiusScale = 1.15f;
    float m_lostInterval = 0.1f;
    float m_lostThreshold = 15.0f;
    uint32_t m_requestedId = 0;
    EasedValue m_snapCurve;
    Camera* m_offsetCamera = nullptr;
    AimCameraOffset m_offset;
    float m_fade = 0.0f;
};
