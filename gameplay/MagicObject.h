#pragma once
// MagicObject: one live magic (an ability's effect in the world): who cast it, which magic and
// variant, the entity that holds it and up to 32 elements that do its work. Reference counted;
// made by the magic behaviours and the MagicManager, held by a magic-holding entity's component
// and by the caster's magic slots. MagicElement: one part of a magic object that steps each
// frame, answers whether it is done and hears notifications. Main thread.
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "platform/scene/WorldPosition.h"

class DeltaTimer;

class MagicElement : public RefCountedObject {
public:
    virtual bool IsDone() const { return m_done; }
    virtual void Step(const DeltaTimer& timer) { (void)timer; ++m_steps; }
    // A notification of a kind (8: a holder's message, 11: suspend or resume, 4: finish, 9: a
    // message) with its value.
    virtual void Notify(uint32_t kind, int64_t value)
    {
        m_lastKind = kind;
        m_lastValue = value;
        ++m_notifications;
    }
    void SetDone(bool done) { m_done = done; }
    uint32_t GetStepCount() const { return m_steps; }
    uint32_t GetNotificationCount() const { return m_notifications; }
    uint32_t GetLastKind() const { return m_lastKind; }
    int64_t GetLastValue() const { return m_lastValue; }

private:
    bool m_done = false;
    uint32_t m_steps = 0;
    uint32_t m_notifications = 0;
    uint32_t m_lastKind = 0;
    int64_t m_lastValue = 0;
};

class MagicObject : public RefCountedObject {
public:
    static constexpr uint32_t kElementSlots = 32;
    // Flag bits.
    static constexpr uint32_t kLateRun = 0x1;
    static constexpr uint32_t kRestartPending = 0x2;
    // Element notification kinds.
    static constexpr uint32_t kNotifyFinish = 4;
    static constexpr uint32_t kNotifyHolderMessage = 8;
    static constexpr uint32_t kNotifyMessage = 9;

    MagicObject() = default;
    ~MagicObject() override { ReleaseElements(); }

    // Puts an element into the first free slot (taking a reference); false when all 32 are used.
    bool AddElement(MagicElement* element);
    MagicElement* GetElement(uint32_t i) const { return i < kElementSlots ? m_elements[i] : nullptr; }
    // True when every element it holds is done (also when it holds none).
    bool AreElementsDone() const;
    // Every element steps once.
    void StepElements(const DeltaTimer& timer);

    // The object's per-frame update (early pass or late).
    void Update(const DeltaTimer& timer, bool early);
    // Re-initialises the object after a variant change.
    void Restart() { ++m_restarts; }
    // Every element hears the message.
    void ForEachElementNotify(uint32_t kind, int64_t message);
    // A message of a kind with a value to the object (its elements hear notification 9).
    void SendMessage(uint32_t kind, int64_t value);
    // Ends the object once: its elements hear notification 4 with the data.
    void Finish(int64_t data);
    // Ends every element (as Finish without data).
    void FinishElements() { Finish(0); }
    // Frees the extension data and drops every element reference.
    void ReleaseElements();
    // The object's position.
    void GetPosition(WorldPosition* out) const { *out = position; }

    uint32_t casterId = 0;
    uint32_t magicId = 0;
    uint32_t variant = 0;
    uint32_t pendingVariant = 0;
    uint32_t holderEntityId = 0;
    uint32_t flags = 0;
    uint8_t followsCasterTime = 0;
    WorldPosition position;

    uint32_t GetUpdateCount(bool early) const { return early ? m_earlyUpdates : m_lateUpdates; }
    uint32_t GetRestartCount() const { return m_restarts; }
    bool IsFinished() const { return m_finished; }
    uint32_t GetLastMessageKind() const { return m_lastMessageKind; }

private:
    MagicElement* m_elements[kElementSlots] = {};
    uint32_t m_earlyUpdates = 0;
    uint32_t m_lateUpdates = 0;
    uint32_t m_restarts = 0;
    uint32_t m_lastMessageKind = 0;
    bool m_finished = false;
};
