#pragma once
// Scene controllers: one shared change to the scene that several scripts may want at once (keep a
// placed object loaded, restrict a player feature, tell scripts about marks, mark party members
// ...). A controller is counted: the scene controller list and each binding to it hold a reference.
// Its first Hold starts it and its last one stops it; requesters set wanted states through their
// bindings and the highest wanted state wins. Made by CreateSceneController; main thread only.
#include <cstdint>
#include <cstring>

#include "entity/core/EntityHandleRef.h"
#include "platform/core/RefCountedObject.h"

class DeltaTimer;
class SceneControllerList;

// 16 bytes naming what a controller acts on: a layout-id reference {id, 1, 0, 0} or script ids.
struct SceneControllerKey {
    uint32_t words[4] = {};

    // The key of a placed object of the main layer (all zero for id 0).
    static SceneControllerKey FromLayoutId(uint32_t layoutId)
    {
        SceneControllerKey key;
        if (layoutId != 0) {
            key.words[0] = layoutId;
            key.words[1] = 1;
        }
        return key;
    }
    uint32_t LayoutId() const { return words[0]; }
    bool operator==(const SceneControllerKey& other) const { return std::memcmp(words, other.words, sizeof(words)) == 0; }
};

struct SceneControllerRequest {
    SceneControllerKey key;
    uint32_t value = 0;
    int32_t kind = 0;
    bool SameAs(const SceneControllerRequest& other) const
    {
        return kind == other.kind && value == other.value && key == other.key;
    }
};

class SceneControllerBinding;

class SceneController : public RefCountedObject {
public:
    static constexpr uint32_t kMaxRequesters = 4;
    // Controller kinds.
    static constexpr int32_t kPlacedObjectHold = 1;
    static constexpr int32_t kInteractiveGate = 2;
    static constexpr int32_t kModelVariant = 3;
    static constexpr int32_t kFeatureRestriction17 = 4;
    static constexpr int32_t kFeatureRestriction18 = 5;
    static constexpr int32_t kScriptMessage = 6;
    static constexpr int32_t kPartyMarks = 7;
    static constexpr int32_t kComponentFlag = 8;

    explicit SceneController(const SceneControllerRequest& request);
    ~SceneController() override;

    virtual void Start() {}
    virtual void Stop() {}
    // Counts a hold up or down; true on the edge (0 to 1 or 1 to 0).
    virtual bool Hold(bool add);
    virtual bool IsReady() { return true; }
    virtual void Configure(const SceneControllerRequest& request) { (void)request; }
    virtual void SetState(int32_t state) { m_state = state; }
    // True when `state` is non-zero, is the current state and the controller is complete.
    virtual bool CompleteIfState(int32_t state);
    virtual bool HasState() { return m_state != 0; }
    virtual int32_t GetState() { return m_state; }
    virtual bool Evaluate() { return CompleteIfState(GetState()); }
    virtual void Update(DeltaTimer& timer) { (void)timer; }
    virtual bool IsComplete() { return true; }
    virtual void AllowComplete() {}
    virtual void SetOption(bool flag) { (void)flag; }
    virtual void Deliver(uint32_t event, uint32_t entityId) { (void)event, (void)entityId; }
    virtual bool IsBusy() { return false; }
    virtual void Finish() {}

    // Enters a requester's wanted state: the highest wanted state of at most four requesters wins.
    void MergeRequesterState(const SceneControllerBinding* binding, const SceneControllerKey& key, int32_t wanted);

    // The active mark follows the list's active flag; turning it off finishes the controller.
    void SetActiveMark(bool active);
    bool GetActiveMark() const { return m_active; }

    const SceneControllerRequest& GetRequest() const { return m_request; }
    int32_t GetKind() const { return m_request.kind; }
    int32_t GetHoldCount() const { return m_holdCount; }
    uint32_t GetRequesterCount() const { return m_requesterCount; }
    // The list that refreshes its busy mark when this controller's busy state changes (may be
    // null).
    void SetList(SceneControllerList* list) { m_list = list; }

protected:
    void RefreshListBusyMark();
    SceneControllerList* m_list = nullptr;
    SceneControllerRequest m_request;
    int32_t m_state = 0;
    int32_t m_holdCount = 0;
    bool m_active = false;

private:
    struct Requester {
        const SceneControllerBinding* binding;
        SceneControllerKey key;
        int32_t wanted;
    };
    void Apply(const Requester& requester);
    Requester m_requesters[kMaxRequesters] = {};
    uint32_t m_requesterCount = 0;
};

// A new controller of the request's kind (1 to 8), holding one reference; null for other kinds.
SceneController* CreateSceneController(const SceneControllerRequest& request);

// One requester's tie to a shared controller.
class SceneControllerBinding : public RefCountedObject {
public:
    SceneControllerBinding() = default;
    ~SceneControllerBinding() override;

    // Unbinds, then holds the controller (starting it on the first hold) for `list`.
    void Bind(SceneController* controller, SceneControllerList* list);
    // Lowers the wanted state to 0 first, drops the hold (stopping on the last), lets the list drop
    // an idle controller.
    void Unbind();
    // On change: stores the state and enters it into the controller's requesters.
    void SetWantedState(int32_t state);
    // Forward a hold to the controller, starting or stopping it on the edge.
    void HoldController();
    void ReleaseController();
    bool IsReady() const { return m_controller == nullptr || m_controller->IsReady(); }

    SceneController* GetController() const { return m_controller; }
    int32_t GetWantedState() const { return m_wanted; }
    const SceneControllerKey& GetKey() const { return m_key; }
    void SetKey(const SceneControllerKey& key) { m_key = key; }

private:
    SceneController* m_controller = nullptr;
    SceneControllerList* m_list = nullptr;
    SceneControllerKey m_key;
    int32_t m_wanted = 0;
    uint8_t m_flags = 0;
};
