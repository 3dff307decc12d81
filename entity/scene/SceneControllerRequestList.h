#pragma once
// SceneControllerRequestList: one script's wishes for scene changes. Each entry is a request with
// its own binding, bound by the script system's SceneControllerList to the shared controller. The
// list also follows the placed objects of its script (a controller for every object of a known
// kind that is reported) and turns the script's pending mark wishes into script-message and
// party-mark controllers. Main thread only.
#include <cstdint>

#include "entity/scene/SceneController.h"
#include "world/PlacedObjectRegistry.h"

class SceneControllerRequestList final : public PlacedObjectEventListener {
public:
    static constexpr uint32_t kCapacity = 64;

    SceneControllerRequestList() = default;
    ~SceneControllerRequestList();
    SceneControllerRequestList(const SceneControllerRequestList&) = delete;
    SceneControllerRequestList& operator=(const SceneControllerRequestList&) = delete;

    // Appends an entry with a new binding and registers it (a request past the 64th is dropped).
    void Add(const SceneControllerRequest& request);
    void OnPlacedObjectNotice(uint32_t type, const PlacedObjectNotice& notice) override;
    // Requests script-message controllers for the pending keys (and a party-mark one) once per
    // group value of the listed kind-1 objects; the pending keys are used up.
    void FlushPendingMarks();
    void SetWantedStateAll(int32_t state);
    // True when every binding's controller completes in the state (also for an empty list).
    bool AreAllCompleteIn(int32_t state) const;
    // Writes the key into the binding of the first entry of the kind, layout id and value 0.
    bool SetBindingKey(int32_t kind, uint32_t layoutId, const SceneControllerKey& key);
    // Lowers every wanted state to 0, then unbinds and releases every entry.
    void ReleaseAll();
    // Releases every binding without unbinding.
    void Destroy();

    // Filled by the owning script.
    bool AddPendingKey(const SceneControllerKey& key);
    void SetPartyMarkPending(bool on) { m_partyMarkPending = on; }
    uint32_t pendingWord = 0;

    uint32_t GetCount() const { return m_count; }
    uint32_t GetPendingKeyCount() const { return m_pendingCount; }
    const SceneControllerRequest& GetRequest(uint32_t index) const { return m_entries[index].request; }
    SceneControllerBinding* GetBinding(uint32_t index) const { return m_entries[index].binding; }

private:
    struct Entry {
        SceneControllerBinding* binding = nullptr;
        SceneControllerRequest request;
    };
    Entry m_entries[kCapacity];
    uint32_t m_count = 0;
    SceneControllerKey m_pendingKeys[kCapacity];
    uint32_t m_pendingCount = 0;
    bool m_partyMarkPending = false;
};
