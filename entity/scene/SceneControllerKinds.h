#pragma once
// The scene controller kinds made by CreateSceneController. Main thread only.
#include <cstdint>

#include "entity/core/EntityHandleRef.h"
#include "entity/scene/SceneController.h"
#include "story/ScriptMessage.h"

// The message scene controllers send to scripts: the key, the value and a 2-bit code for each of
// 32 bits (kind 6: for every bit of the value, 2 while the state is 1 to 3, else 1; kind 7: the
// mark code, on + 1, for every bit of the mask).
class SceneMarkMessage final : public ScriptMessage {
public:
    static constexpr uint32_t kType = 0x5C0;
    uint32_t GetType() const override { return kType; }
    SceneControllerKey key;
    uint32_t value = 0;
    uint64_t codes = 0;
    // The code of bit i.
    uint32_t CodeOf(uint32_t bit) const { return uint32_t(codes >> (bit * 2)) & 3u; }
};

// Kind 1 keeps a placed object loaded and held while it is on (states 1 to 6); complete once its
// entity is there or a notice said so. Kind 8 is the same hold that also sets the flag byte of the
// entity's type-20 component while on, and completes once that entity has been flagged.
class PlacedObjectHoldController final : public SceneController {
public:
    explicit PlacedObjectHoldController(const SceneControllerRequest& request) : SceneController(request) {}
    ~PlacedObjectHoldController() override;
    void Start() override;
    void Stop() override;
    void SetState(int32_t state) override;
    void Deliver(uint32_t event, uint32_t entityId) override;
    bool IsComplete() override { return GetKind() == kComponentFlag ? m_valid : m_ready; }
    bool IsBusy() override { return m_busy; }

private:
    void Enter();
    void Leave();
    // Kind 8: the flag byte of the kept entity's type-20 component.
    void SetComponentFlag(uint8_t value);
    EntityHandleRef m_handle;
    bool m_on = false;
    bool m_ready = false;
    bool m_valid = false;
    bool m_busy = false;
};

// Kinds 4 and 5 set feature restriction 17 or 18 while their state is 1 to 3.
class FeatureRestrictionController final : public SceneController {
public:
    explicit FeatureRestrictionController(const SceneControllerRequest& request) : SceneController(request) {}
    void SetState(int32_t state) override;
};

// Kind 6 tells the scripts the bits of its value, marked or not, each time its state is set.
class ScriptMessageController final : public SceneController {
public:
    explicit ScriptMessageController(const SceneControllerRequest& request) : SceneController(request) {}
    void SetState(int32_t state) override;
};

// Kind 7 marks the party's characters with the bits of its value, and, while the player
// controller's marking setting is on, their navigation agents (and the controlled character's);
// without a party it waits and applies on a later update.
class PartyMarkController final : public SceneController {
public:
    explicit PartyMarkController(const SceneControllerRequest& request) : SceneController(request) {}
    void SetState(int32_t state) override;
    void Update(DeltaTimer& timer) override;
    bool IsComplete() override { return m_done; }
    bool IsPending() const { return m_pending; }
    uint32_t GetMarkedCount() const { return m_marked; }

private:
    void Apply(bool on);
    bool m_on = false;
    bool m_pending = false;
    bool m_done = false;
    uint32_t m_partyId = 0;
    bool m_leaderFlag = false;
    uint32_t m_marked = 0;
    // The party's make-up as marked: its member count stands in for the composition row.
    uint32_t m_memberCount = 0;
};
