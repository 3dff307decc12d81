#pragma once
// SceneControllerList: the script system's owner of the scene controllers that scripts request. It
// keeps one controller per distinct request and binds every requester to it, switches them active
// with the stage, and holds two bindings of its own: the counted hold (a kind-5 controller while
// any script asks for it) and the busy hold (a kind-4 controller while a controller is busy and the
// player's top behaviour module is one of the hold rows). Reached through SceneControllerList::Get
// (the script system adopts it); main thread only.
#include <cstdint>
#include <list>

#include "entity/scene/SceneController.h"
#include "story/ScriptSystem.h"

class SceneControllerList final : public ScriptSubManager {
public:
    // Flag bits.
    static constexpr uint32_t kRegistrationAllowed = 1u << 0;
    static constexpr uint32_t kReactToEvent2016 = 1u << 1;
    static constexpr uint32_t kControllersActive = 1u << 2;
    static constexpr uint32_t kAllIdle = 1u << 3;
    static constexpr uint32_t kBusyHoldPending = 1u << 4;
    static constexpr uint32_t kRunnerSeen = 1u << 5;
    static constexpr uint32_t kSetOption = 1u << 6;
    static constexpr uint32_t kBusyMark = 1u << 7;

    SceneControllerList() = default;
    ~SceneControllerList() override;
    SceneControllerList(const SceneControllerList&) = delete;
    SceneControllerList& operator=(const SceneControllerList&) = delete;

    // The script system's list, or null.
    static SceneControllerList* Get();

    // Binds the binding to the listed controller of the request or a new one; false while
    // registration is not allowed or when no controller can be made.
    bool Register(SceneControllerBinding* binding, const SceneControllerRequest& request);
    // Drops the listed controller of the request once the list's reference is the last.
    void Unregister(const SceneControllerRequest& request);
    void ClearIdleMark() { m_flags &= ~kAllIdle; }
    // The counted hold: raised while the count is above 0.
    void AddHoldRequest(bool on);
    void SetBusyHold(bool on);
    static bool PlayerHasHoldModule();
    void RefreshActiveMarks();
    void RefreshBusyMark();

    // Lifecycle.
    void FrameUpdate(DeltaTimer& timer) override;
    void Shutdown() override;
    void OnMapPrepared();
    void OnStageReady();
    void OnStageStart();
    void OnStageStop();
    void OnStageLeft();
    void OnGameEvent2016();
    // A request forwarded to the kind-1 controller of the layout id (only while some is busy).
    void ForwardRequest(uint32_t layoutId, uint32_t event, uint32_t entityId);

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetCount() const { return uint32_t(m_controllers.size()); }
    int32_t GetHoldRequestCount() const { return m_holdRequests; }
    bool HasCountedHold() const { return m_counted != nullptr; }
    bool HasBusyHold() const { return m_busy != nullptr; }
    // The listed controller of the request, or null.
    SceneController* Find(const SceneControllerRequest& request) const;

private:
    void DropBinding(SceneControllerBinding*& binding);
    bool MakeBinding(SceneControllerBinding*& binding, int32_t kind);

    SceneControllerBinding* m_busy = nullptr;     // binding A
    SceneControllerBinding* m_counted = nullptr;  // binding B
    std::list<SceneController*> m_controllers;
    uint32_t m_flags = 0;
    int32_t m_holdRequests = 0;
};
