#pragma once
// CharacterTimelinePlayer: plays a character's timelines. So far it holds the character's
// timeline slots 31 to 39 with the request each was last started with, the on/off state of its
// layers and its pose-request bits, and records the actions it was asked to play, so that the
// character components can drive it; the playback itself comes with the timelines. Owned by the
// character's animation component; main thread.
#include <cstdint>

class CharacterAnimationBinding;
class Resource;

#include "story/TimelineRowRequest.h"
#include "story/TimelineSlotPlayRequest.h"

struct DataRow;

struct TimelineSlot {
    TimelineSlotPlayRequest request;
    float blendTime = 0.0f;
    bool active = false;
};

// A message handed to the slots of one id: kind 4 stops what they play, blending out over
// `blendTime` seconds; `option` is the stop option of the requester.
struct TimelineSlotMessage {
    static constexpr uint32_t kStop = 4;
    uint32_t kind = kStop;
    float blendTime = 0.0f;
    uint8_t option = 0;
};

class CharacterTimelinePlayer {
public:
    CharacterTimelinePlayer() = default;
    CharacterTimelinePlayer(const CharacterTimelinePlayer&) = delete;
    CharacterTimelinePlayer& operator=(const CharacterTimelinePlayer&) = delete;
    ~CharacterTimelinePlayer();

    static constexpr int32_t kFirstSlotId = 31;
    static constexpr int32_t kSlotCount = 9;  // ids 31 to 39
    static constexpr uint32_t kMaxActiveSlots = 12;
    static constexpr uint32_t kMaxRecordedActions = 16;

    // The slot with that id, or null.
    TimelineSlot* FindSlot(int32_t slotId);
    // Copies the request into the slot of its id and starts it (with the blend time when one is
    // given and positive); the slot joins the active ones while fewer than 12 are. Null when no
    // slot has the id. Slots 32 and 39 are remembered as last started.
    TimelineSlot* StartSlot(const TimelineSlotPlayRequest& request, float blendTime = 0.0f);
    // Plays the request on the slot of that id (the request's own id is replaced by it).
    TimelineSlot* PlayOnSlot(int32_t slotId, const TimelineSlotPlayRequest& request, float blendSeconds);
    // Hands the message to the slot of that id: a stop ends what it plays (the slot leaves the
    // active ones) and keeps the message's blend time. Unknown ids and other kinds change nothing.
    void SendToSlots(int32_t slotId, const TimelineSlotMessage& message);
    uint32_t GetActiveSlotCount() const { return m_activeCount; }
    TimelineSlot* GetLastStarted32() const { return m_started32; }
    TimelineSlot* GetLastStarted39() const { return m_started39; }

    // Layers 0 to 63 on or off.
    void SetLayerState(uint32_t layer, bool on);
    bool IsLayerOn(uint32_t layer) const { return layer < 64 && ((m_layers >> layer) & 1) != 0; }
    // The request entries (0 to 31) of timeline slot 33, switched on or off with a blend time
    // (entries of 32 or more change nothing).
    void SetSlot33RequestEntry(uint32_t entry, bool on, float blendTime)
    {
        if (entry < 32) {
            m_slot33Entries = on ? (m_slot33Entries | (1u << entry)) : (m_slot33Entries & ~(1u << entry));
            m_slot33Blend = blendTime;
        }
    }
    bool IsSlot33RequestEntryOn(uint32_t entry) const { return entry < 32 && ((m_slot33Entries >> entry) & 1) != 0; }
    float GetSlot33Blend() const { return m_slot33Blend; }
    // Pose-request bits 0 to 10; others are refused.
    void SetPoseRequest(uint32_t bit, bool on);
    uint32_t GetPoseRequests() const { return m_poseRequests; }

    // Records the action request; false while the player is held (then nothing is recorded).
    bool PlayAction(uint32_t actionId);
    uint32_t GetRecordedActionCount() const { return m_actionCount; }
    // Set once the animation component has handed the player its timeline set.
    bool hasTimelineSet = false;
    uint32_t GetRecordedAction(uint32_t i) const { return i < m_actionCount ? m_actions[i] : 0; }
    void SetHeld(bool held) { m_held = held; }
    bool IsHeld() const { return m_held; }

    // The entity id of the character whose actions this player copies (0: none).
    void SetMirrorSource(uint32_t entityId) { m_mirrorSource = entityId; }
    uint32_t GetMirrorSource() const { return m_mirrorSource; }
    // Ends every running timeline (counted until the timelines come).
    void ResetTimelines() { ++m_resetCount; }
    uint32_t GetResetCount() const { return m_resetCount; }
    // Status bit 1: the pose is re-resolved later rather than at an idle reset.
    static constexpr uint32_t kPoseResolveDeferred = 1u << 1;
    uint32_t status = 0;
    // Status bit 7: the character's idle variants are kept up to date.
    static constexpr uint32_t kIdleVariantsTracked = 1u << 7;
    // The idle variant the idle timelines play (0: the plain idle).
    uint32_t idleVariant = 0;
    // The pose row in force (data table 625; null: none) and the character's animation-set row
    // (data table 103; null: none), both set by whoever resolves them.
    const DataRow* currentPoseRow = nullptr;
    const DataRow* animationSetRow = nullptr;
    // Resolves the pose from the running timelines (counted until the timelines come).
    void ResolvePose(uint32_t argument)
    {
        (void)argument;
        ++m_poseResolveCount;
    }
    uint32_t GetPoseResolveCount() const { return m_poseResolveCount; }
    // Hands the mode to every running timeline; the last mode given is kept.
    void SetTimelineMode(int32_t mode) { m_mode = mode; }
    int32_t GetTimelineMode() const { return m_mode; }
    // Applies the timeline request row to the running timelines; false while the player is held
    // (then nothing is applied). The last applied request is kept.
    bool ApplyTimelineRow(const TimelineRowRequest& request)
    {
        if (m_held) {
            return false;
        }
        m_lastRowRequest = request;
        ++m_rowRequestCount;
        return true;
    }
    const TimelineRowRequest& GetLastRowRequest() const { return m_lastRowRequest; }
    uint32_t GetRowRequestCount() const { return m_rowRequestCount; }

    // Cancel rules of the running timelines: while one restricts cancelling, only the interrupt
    // kinds (0 to 31) of its allowed mask may cancel.
    void SetCancelRestriction(bool restricting, uint32_t allowedKinds)
    {
        m_cancelRestricted = restricting;
        m_cancelAllowed = allowedKinds;
    }
    bool AllowsCancelKind(uint32_t kind) const
    {
        return !m_cancelRestricted || (kind < 32 && ((m_cancelAllowed >> kind) & 1) != 0);
    }
    // Whether a current timeline runs and whether it lets the character turn.
    void SetCurrentTimeline(bool present, bool allowsTurning)
    {
        m_hasCurrent = present;
        m_currentTurns = allowsTurning;
    }
    bool HasCurrentTimeline() const { return m_hasCurrent; }
    // The id of the current timeline (its row id in data table 14); 0 without one.
    void SetCurrentTimelineId(uint32_t id) { m_currentId = id; }
    uint32_t GetCurrentTimelineId() const { return m_hasCurrent ? m_currentId : 0; }
    bool CurrentTimelineAllowsTurning() const { return m_hasCurrent && m_currentTurns; }

    // Playback state the animation component's frame steps drive. The tracks, layers and events
    // come with the timelines; so far each step is counted and the clocks advanced.
    static constexpr uint32_t kFrozenFlag = 0x40;
    static constexpr uint32_t kBusyBit = 1u << 1;
    // The binding the player animates (the animation component's active one).
    CharacterAnimationBinding* binding = nullptr;
    uint32_t playFlags = 0;
    uint32_t busy = 0;
    float speed = 1.0f;
    uint8_t paused = 0;
    // An action to start at the next advance (0: none).
    uint32_t pendingActionId = 0;
    // The character's start: the timeline id it begins with and whether it was built without
    // its animations.
    void Setup(const void* entity, uint32_t timelineId, bool option)
    {
        m_owner = entity;
        m_setupTimelineId = timelineId;
        m_setupOption = option;
        hasTimelineSet = true;
    }
    uint32_t GetSetupTimelineId() const { return m_setupTimelineId; }
    // The effect resources the character's timelines play: the list replaces the previous one
    // (a reference is taken of each entry; null entries stay empty) and the old references are
    // released.
    void SetEffectResources(Resource* const* resources, uint32_t count);
    uint32_t GetEffectResourceCount() const { return m_effectCount; }
    Resource* GetEffectResource(uint32_t i) const { return i < m_effectCount ? m_effects[i] : nullptr; }
    void Play(uint32_t timelineId, uint32_t start)
    {
        (void)start;
        m_playedId = timelineId;
    }
    uint32_t GetPlayedTimelineId() const { return m_playedId; }
    void Stop()
    {
        m_playedId = 0;
        ++m_stopCount;
    }
    uint32_t GetStopCount() const { return m_stopCount; }
    // The pending action starts now and is cleared.
    void StartPendingAction()
    {
        if (pendingActionId != 0) {
            PlayAction(pendingActionId);
            pendingActionId = 0;
        }
    }
    // Every track advances by `seconds` (not below 0), then the layers and the after-advance
    // steps run.
    void AdvanceTracks(double seconds)
    {
        m_trackSeconds += seconds > 0.0 ? seconds : 0.0;
        ++m_advanceCount;
    }
    // The player's own clock (advanced by the component's update).
    void AdvanceClock(double seconds) { m_clockSeconds += seconds > 0.0 ? seconds : 0.0; }
    // Every track's finishing step, with the busy bit set meanwhile.
    void FinishTracks()
    {
        busy |= kBusyBit;
        ++m_finishCount;
        busy &= ~kBusyBit;
    }
    void DispatchEvents() { ++m_eventDispatchCount; }
    void Step(double seconds)
    {
        m_stepSeconds += seconds;
        ++m_stepCount;
    }
    void SendToSlots(uint32_t message) { m_lastSlotMessage = message; }
    void TellLayersTimeAdvanced(bool advanced)
    {
        m_layersAdvanced = advanced;
        ++m_layerNotices;
    }
    void StepTracks() { ++m_trackSteps; }
    double GetTrackSeconds() const { return m_trackSeconds; }
    double GetClockSeconds() const { return m_clockSeconds; }
    double GetStepSeconds() const { return m_stepSeconds; }
    uint32_t GetAdvanceCount() const { return m_advanceCount; }
    uint32_t GetFinishCount() const { return m_finishCount; }
    uint32_t GetEventDispatchCount() const { return m_eventDispatchCount; }
    uint32_t GetStepCount() const { return m_stepCount; }
    uint32_t GetLastSlotMessage() const { return m_lastSlotMessage; }
    bool GetLayersAdvanced() const { return m_layersAdvanced; }
    uint32_t GetLayerNoticeCount() const { return m_layerNotices; }
    uint32_t GetTrackStepCount() const { return m_trackSteps; }

private:
    TimelineSlot m_slots[kSlotCount];
    TimelineSlot* m_started32 = nullptr;
    TimelineSlot* m_started39 = nullptr;
    uint64_t m_layers = 0;
    uint32_t m_poseRequests = 0;
    uint32_t m_slot33Entries = 0;
    float m_slot33Blend = 0.0f;
    uint32_t m_activeCount = 0;
    uint32_t m_actions[kMaxRecordedActions] = {};
    uint32_t m_actionCount = 0;
    bool m_held = false;
    uint32_t m_mirrorSource = 0;
    uint32_t m_resetCount = 0;
    uint32_t m_poseResolveCount = 0;
    int32_t m_mode = 0;
    bool m_cancelRestricted = false;
    uint32_t m_cancelAllowed = 0;
    bool m_hasCurrent = false;
    bool m_currentTurns = false;
    uint32_t m_currentId = 0;
    TimelineRowRequest m_lastRowRequest;
    uint32_t m_rowRequestCount = 0;
    const void* m_owner = nullptr;
    uint32_t m_setupTimelineId = 0;
    bool m_setupOption = false;
    uint32_t m_playedId = 0;
    uint32_t m_stopCount = 0;
    double m_trackSeconds = 0.0;
    double m_clockSeconds = 0.0;
    double m_stepSeconds = 0.0;
    uint32_t m_advanceCount = 0;
    uint32_t m_finishCount = 0;
    uint32_t m_eventDispatchCount = 0;
    uint32_t m_stepCount = 0;
    uint32_t m_lastSlotMessage = 0;
    bool m_layersAdvanced = false;
    uint32_t m_layerNotices = 0;
    uint32_t m_trackSteps = 0;
    Resource** m_effects = nullptr;
    uint32_t m_effectCount = 0;
};
