#pragma once
// ActionMotion: a short-lived object that moves one character for the length of an action (a
// slide, a leap onto a target, a launch along a vertical arc). The character's state component
// holds the current one in the inline storage of its ActionMotionSlot and ticks it every frame;
// the motion hands back its displacement for the frame, its facing and its vertical speed.
// ActionMotionBase is the shared base of every kind. Main thread.
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class ActionMotion;
class DeltaTimer;
class TargetPoint;
struct DataRow;

class ActionMotionListener {
public:
    virtual ~ActionMotionListener() = default;
    virtual void OnMotionFinished(ActionMotion* motion) = 0;
    // The motion is being destroyed: the owner drops its pointer.
    virtual void OnMotionDestroyed(ActionMotion* motion) = 0;
};

class ActionMotion {
public:
    virtual ~ActionMotion() = default;
    virtual void Start() = 0;
    virtual void Finish() = 0;
    virtual void Interrupt() = 0;
    virtual void Tick(const DeltaTimer& timer) = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool RejectsVerticalSpeed(float speed) const = 0;
    virtual void MarkFlag0() = 0;
    virtual bool HasFlag0() const = 0;
    virtual bool UsesAbsolutePosition() const = 0;
    virtual bool KeepTicking() const = 0;
    virtual void GetFrameDisplacement(Vector3* out) const = 0;
    virtual void GetTravelDirection(Vector3* out) const = 0;
    virtual bool IsInCustomFall() const = 0;
    virtual bool ControlsFacing() const = 0;
    virtual float GetFacingYaw() const = 0;
    virtual void SetListener(ActionMotionListener* listener) = 0;
    // Clears the listener only when it is the current one.
    virtual void ClearListener(ActionMotionListener* listener) = 0;
    virtual bool HasParameterRow() const = 0;
    virtual void Update(const DeltaTimer& timer) = 0;
    virtual void ClearKeepTicking() = 0;
};

// What a battle action builds a launch from; the base keeps these words for every kind.
struct LaunchMotionRecord {
    uint32_t owner = 0;
    uint32_t rowId = 0;
    float travelYaw = 0.0f;
    float facingYaw = 0.0f;
    float distanceOverride = 0.0f;  // <= 0: the row's
    float strengthScale = 1.0f;
    float initialAdvance = 0.0f;
    uint8_t randomVariance = 0;
    uint8_t keepFacing = 0;
    uint8_t verticalLaunch = 0;
    uint32_t passWord = 0;
    uint8_t passByte = 0;
    float heightOverride = 0.0f;
    uint32_t extraWord = 0;
    WorldPosition position;
    Vector3 vector;
    uint32_t vectorWord = 0;
};

// What ActionMotionSlot::Replace builds a push (kind 1) or a leap (kind 2) from.
struct ActionMotionDescription {
    static constexpr uint32_t kPush = 1;
    static constexpr uint32_t kLeap = 2;

    uint32_t kind = 0;
    uint32_t owner = 0;
    // Push.
    float initialSpeed = 0.0f;
    float travelYaw = 0.0f;
    float verticalSpeed = 0.0f;
    float timeLimit = 0.0f;
    uint8_t stickToGround = 0;
    // Leap.
    uint32_t word = 0;
    TargetPoint* target = nullptr;
    uint32_t rowId = 0;
    // Both.
    float initialAdvance = 0.0f;
};

class ActionMotionBase : public ActionMotion {
public:
    // Base flag bits.
    static constexpr uint32_t kMarked = 1;
    static constexpr uint32_t kSkipNextUpdate = 2;
    static constexpr uint32_t kKeepTicking = 4;

    // Calls OnMotionDestroyed when a listener is set.
    ~ActionMotionBase() override;

    void Interrupt() override {}
    // Skips once after Start; otherwise updates, then stops keeping itself ticked.
    void Tick(const DeltaTimer& timer) override;
    bool RejectsVerticalSpeed(float) const override { return false; }
    void MarkFlag0() override { m_baseFlags |= kMarked; }
    bool HasFlag0() const override { return (m_baseFlags & kMarked) != 0; }
    bool UsesAbsolutePosition() const override { return false; }
    bool KeepTicking() const override { return (m_baseFlags & kKeepTicking) != 0; }
    bool IsInCustomFall() const override { return false; }
    bool ControlsFacing() const override { return false; }
    float GetFacingYaw() const override { return 0.0f; }
    void SetListener(ActionMotionListener* listener) override { m_listener = listener; }
    void ClearListener(ActionMotionListener* listener) override
    {
        if (m_listener == listener)
            m_listener = nullptr;
    }
    bool HasParameterRow() const override { return m_row != nullptr; }
    void Update(const DeltaTimer&) override {}
    void ClearKeepTicking() override { m_baseFlags &= ~kKeepTicking; }

    uint32_t GetBaseFlags() const { return m_baseFlags; }
    const LaunchMotionRecord& GetParameters() const { return m_parameters; }

    // The seconds of a tick: delta x time scale / 300000.
    static float TickSeconds(const DeltaTimer& timer);

protected:
    ActionMotionBase() = default;
    explicit ActionMotionBase(const LaunchMotionRecord& parameters) : m_parameters(parameters) {}

    // Ticks once by the initial advance (so a motion begun late catches up), then has the
    // owner's first tick skipped and the motion ticked once more even when already finished.
    void RunInitialAdvance(float seconds);
    void NotifyFinished();

    ActionMotionListener* m_listener = nullptr;
    LaunchMotionRecord m_parameters;
    const DataRow* m_row = nullptr;
    uint32_t m_baseFlags = 0;
};
