#pragma once
// CompanionGuide: lets the player ask a party companion to lead the way. While the player holds
// the guide field action the companion previews the route; when the hold completes it runs toward
// the target placed object, its call marker shows and the camera turns briefly toward the target.
// Scene scripts configure it (which companion, which target, which modes). One of the script
// system's sub-systems, driven by its updates and stage notices; main thread only.
//
// Three machines: the main one (0 off, 1 evaluate, 2 suspended, 3 stopped, 4 passive, 5 ready,
// 6 reconfigure, 7 unavailable; 4, 5 and 7 are active), the companion's (0 idle, 1 follow,
// 2 guide, 3 preview) and the look (0 idle, 1 watch, 2 look).
#include <cstdint>
#include <list>
#include <vector>

#include "entity/util/StateMachine.h"
#include "platform/scene/WorldPosition.h"
#include "world/PlacedObjectRegistry.h"

class DeltaTimer;

struct GuideSettings {
    static constexpr uint32_t kInvalidId = 0xFFFFFFFFu;
    int32_t targetKind = 0;  // 1: the nearest quest objective
    uint32_t targetLayoutId = kInvalidId;
    uint32_t secondTargetLayoutId = kInvalidId;
    int32_t orderArgument = 0;
    int32_t companionRow = 0;
    int32_t blockBit = 0;  // 0 or -1: none
    int32_t orderValue = 0;
    float arrivalRadius = 0.0f;  // 0 or less: 3.1
    int32_t modeBits = 0;  // bit 0 the companion guides, bit 1 the camera looks
};

struct GuideRecord {
    uint32_t companion = 0;
    int32_t companionRow = 0;
    int32_t orderArgument = 0;
    uint32_t targetLayoutId = GuideSettings::kInvalidId;
    int32_t orderValue = 0;
    float arrivalRadius = 0.0f;
};

class CompanionGuide final : public PlacedObjectEventListener {
public:
    static constexpr uint32_t kGuideCondition = 992014;
    static constexpr uint32_t kStartFeature = 36;
    static constexpr uint32_t kContinueFeature = 37;
    static constexpr float kDefaultArrivalRadius = 3.1f;
    static constexpr float kHintInterval = 300.0f;
    // The graphics parameter layer of the highlight while the camera looks at the target.
    static constexpr uint32_t kHighlightLayer = 104;
    // The control-flag bit of the player character while it is guided.
    static constexpr uint32_t kGuidedControlFlag = 34;
    // Main states.
    enum : int32_t { kOff, kEvaluate, kSuspended, kStopped, kPassive, kReady, kReconfigure, kUnavailable };

    void Initialize();
    void Shutdown();
    void Update(DeltaTimer& timer);
    void Evaluate(DeltaTimer& timer);
    void OnMapPrepared(bool fieldMap);
    void OnStageStart();
    void OnStageEnd() { m_stageEnded = true; }
    void OnStageStop();
    void OnEvent307();

    // The hold gauge of the guide action on the field HUD: shown at the first call after it was
    // hidden, then reset (cancel) or set to the progress (0..1).
    void ShowGuideHoldProgress(float progress, bool cancel);
    // Hides the hold gauge again (the next progress shows it anew).
    void HideGuideHoldProgress();

    // Where the guide leads: the entity of the nearest objective (or of the target, target kind
    // 1) where it is spawned, else its stored position; otherwise the stored position of the
    // second target, or that of the target raised by 1.5. False when there is none.
    bool TargetPosition(Vector3* out) const;
    // Straight-line distance from the party leader to the target (0 without a target or leader).
    float DistanceToTarget() const;
    // How squarely the main camera faces the target (dot of its forward and the unit direction
    // to the target); -1 while the look is off or without a target or camera.
    float CameraFacing() const;
    // The nearest current objective to the player character (quest objectives, spawned entity
    // first, else the stored placed position); the earlier one on ties; 0 when there is none.
    uint32_t FindNearestObjective() const;

    // The guide action as the player controller shows it: 3 not allowed (condition 992014 unmet),
    // 2 blocked, 1 guiding, 0 available.
    int32_t GetGuideActionState() const;
    bool CanStartGuide() const;
    bool GuideMustEnd() const;
    bool TargetValid() const;
    // The guide hears of guide-exit objects through the registry's listener kind it takes once.
    void OnPlacedObjectNotice(uint32_t type, const PlacedObjectNotice& notice) override;
    static uint32_t GetListenerKind();
    bool IsListening() const { return m_listening; }
    const std::list<uint32_t>& GetExits() const { return m_exits; }
    void OnGuideExitAdded(uint32_t layoutId) { m_exits.push_back(layoutId); }
    void OnGuideExitRemoved(uint32_t layoutId) { m_exits.remove(layoutId); }
    void MarkGuidePoint(uint32_t guidePointId, bool add);
    uint32_t GetGuidePointCount(uint32_t guidePointId) const;
    void ConfigureGuide(const GuideSettings& settings, bool start, bool dropLook);
    GuideRecord BuildGuideRecord() const;

    // Companion too far from the leader (beyond 120 units) or, with no order active or the target
    // within a unit of the companion, near enough to the leader (the arrival radius; 3.1 when 0 or
    // less). Distances are compared squared.
    static bool CompanionTooFarOrArrived(const Vector3& companion, const Vector3& leader, const Vector3& target,
                                         bool orderActive, float arrivalRadius);

    int32_t GetMainState() const { return m_main; }
    int32_t GetCompanionState() const { return m_companion; }
    int32_t GetLookState() const { return m_look; }
    const GuideSettings& GetSettings() const { return m_settings; }
    const GuideRecord& GetRecord() const { return m_record; }
    uint32_t GetNearestObjective() const { return m_nearestObjective; }
    bool IsLookOn() const { return m_lookOn; }
    bool IsHighlightOn() const { return m_highlightOn; }
    bool IsHintRequested() const { return m_hintRequest; }
    int32_t GetHintState() const { return m_hintState; }
    float GetHoldLockout() const { return m_holdLockout; }
    bool guided = false;
    bool pathComplete = true;

private:
    // Enters a main state when the current one allows it.
    bool EnterMain(int32_t state);
    void EnterCompanion(int32_t state);
    void EnterLook(int32_t state);
    void StopSubMachines();
    void StartSubMachines();
    int32_t ActiveMainState() const;
    // Event 1 of the active main states: Ready's start, preview and hint handling, then the
    // look machine's and the companion machine's updates.
    void UpdateReady();
    void UpdateLook(float seconds);
    void UpdateCompanion();
    // The switchable effects of the look: each acts only when its state changes.
    void SetLook(bool on);
    void SetHighlight(bool on);
    void SetGuided(bool on);

    GuideSettings m_settings;
    GuideRecord m_record;
    std::list<uint32_t> m_exits;
    bool m_listening = false;
    struct GuidePoint {
        uint32_t id = 0;
        uint32_t count = 0;
    };
    std::list<GuidePoint> m_points;
    int32_t m_main = kOff;
    int32_t m_companion = 0;
    int32_t m_look = 0;
    int32_t m_hintState = 0;
    float m_hintDelay = 0.0f;
    float m_hintInterval = kHintInterval;
    float m_holdLockout = 0.0f;
    float m_lookTimer = 0.0f;
    uint32_t m_nearestObjective = 0;
    bool m_fieldMap = false;
    bool m_stageEnded = false;
    bool m_ready = false;
    bool m_startRequest = false;
    bool m_noLookRequest = false;
    bool m_hintRequest = false;
    bool m_stayMark = false;
    bool m_targetValid = false;
    bool m_lookOn = false;
    bool m_highlightOn = false;
    bool m_gaugeShown = false;
    bool m_initialized = false;
};
