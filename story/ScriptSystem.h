#pragma once
// ScriptSystem: the scripts. One instance, created by the world-system builder and reached through
// g_scriptSystem from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "game/world/WorldObject.h"
#include "story/ObjectInstanceTable.h"
#include "story/ScriptStateRegistry.h"
#include "story/ScriptTaskTable.h"

class DeltaTimer;
class SceneScript;
class ScriptMessage;
class ScriptMessageHandler;
class ScriptNode;

// A part of the script runtime with a frame update (sub-managers and script listeners).
class ScriptFrameUpdater {
public:
    virtual void FrameUpdate(DeltaTimer& timer) = 0;

protected:
    ~ScriptFrameUpdater() = default;
};

// A script listener: told the script system's running state before its frame update.
class ScriptListener : public ScriptFrameUpdater {
public:
    uint32_t runningState = 0;

protected:
    ~ScriptListener() = default;
};

// A sub-manager of the script system: its frame update is the per-frame step; the script system
// calls the other operations from its own lifecycle and map notices. Sub-managers the script
// system adopts are destroyed with it.
class ScriptSubManager : public ScriptFrameUpdater {
public:
    virtual ~ScriptSubManager() = default;
    void FrameUpdate(DeltaTimer&) override {}
    virtual void Shutdown() {}
    virtual bool IsReady() { return true; }
    // The map was left (reset: the stage is reset rather than changed).
    virtual void OnMapLeft(bool reset) { (void)reset; }
};

class ScriptSystem : public WorldObject<ScriptSystem> {
public:
    ScriptSystem() = default;
    ~ScriptSystem() override;

    static constexpr uint32_t kSubManagerCount = 5;
    // Sub-manager slots of the shared script services.
    static constexpr uint32_t kRequestFlagsSlot = 0;
    static constexpr uint32_t kBusyStateSlot = 4;

    void Shutdown() override;
    bool IsReady() override;

    // The script system holds a battle while its battle holder is active or its battle-hold
    // byte is set: party characters stay in battle although their group is not engaged.
    bool IsHoldingBattle() const { return battleHolderActive || battleHold != 0; }
    bool battleHolderActive = false;
    uint8_t battleHold = 0;

    // The frame updates of the script runtime: the main one and the late one.
    void Update(DeltaTimer& timer);
    void UpdateLate(DeltaTimer& timer);

    // Sub-manager slot `index` (null when empty).
    ScriptFrameUpdater* GetSubManager(uint32_t index) const { return m_subManagers[index]; }
    void SetSubManager(uint32_t index, ScriptFrameUpdater* manager) { m_subManagers[index] = manager; }
    // Takes ownership of a sub-manager for slot `index` (one made earlier for the slot is
    // destroyed).
    void AdoptSubManager(uint32_t index, ScriptSubManager* manager);
    // The adopted sub-manager of the slot, or null.
    ScriptSubManager* GetOwnedSubManager(uint32_t index) const { return m_owned[index]; }
    // The handler block's scene controller list (owned; one made earlier is destroyed).
    void AdoptSceneControllerList(ScriptSubManager* list);
    ScriptSubManager* GetSceneControllerList() const { return m_sceneControllerList; }
    // Passes the map-left notice to the adopted sub-managers in slot order.
    void NotifyMapLeft(bool reset);
    uint32_t GetRunningState() const { return m_runningState; }
    void SetRunningState(uint32_t state) { m_runningState = state; }
    // Listeners in registration order; they stay owned by whoever registered them.
    const std::vector<ScriptListener*>& GetListeners() const { return m_listeners; }
    void AddListener(ScriptListener* listener) { m_listeners.push_back(listener); }
    void RemoveListener(ScriptListener* listener);

    // Live scripts by kind (0 to 14) and id; the runtime registers them while they live.
    SceneScript* FindScript(int32_t kind, int32_t id) const;
    void RegisterScript(int32_t kind, int32_t id, SceneScript* script);
    void UnregisterScript(int32_t kind, int32_t id);
    // The live script with that id, whatever its kind (the lowest kind first), or null.
    SceneScript* FindScriptById(int32_t id) const;
    // The script kind (0 to 14) that a data row's 16-bit script kind stands for; -1 for none.
    static int32_t MapRowScriptKind(int32_t rowKind) { return rowKind >= 0 && rowKind < kScriptKindCount ? rowKind : -1; }
    static constexpr int32_t kScriptKindCount = 15;

    // The node registry: the scope trees (encounter phases' node trees) that the runtime's node
    // lookups search. A tree is registered once; unregistering an absent tree does nothing.
    void RegisterScopeTree(const ScriptNode* root);
    void UnregisterScopeTree(const ScriptNode* root);
    bool IsScopeTreeRegistered(const ScriptNode* root) const;

    // Offers the message to the handler chain in order; true when a handler accepted it.
    bool SendMessage(const ScriptMessage& message, uint32_t value);
    void AddMessageHandler(ScriptMessageHandler* handler) { m_messageHandlers.push_back(handler); }
    void RemoveMessageHandler(ScriptMessageHandler* handler);

    // The task nodes that scripts start, signal and stop.
    ScriptTaskTable& GetTaskTable() { return m_taskTable; }
    // The script flow's instances of placed objects.
    ObjectInstanceTable& GetObjectInstances() { return m_objectInstances; }
    // Where object scripts keep their state records.
    ScriptStateRegistry& GetStateRegistry() { return m_stateRegistry; }
    // The script system's id list (objects' list checks), its 64-bit block mask, the preset return
    // location and ids, the party return value and the override flag of returns.
    std::vector<int32_t> idList;
    uint64_t blockMask = 0;
    int32_t presetReturnLocation = 0;
    int32_t presetReturnIds[2] = {};
    uint32_t partyReturnValue = 0;
    bool overrideFlag = false;

    // The current stage script: its kind and location pair (the pair names a map row); absent
    // while no stage script runs.
    struct StageScript {
        bool present = false;
        int32_t kind = 0;
        uint32_t location[2] = {};
        // The stage script's own count (what its counter notices show plus one).
        int32_t count = 0;
    };
    StageScript stageScript;

    // Set while the scripts hold displays back (deferred encounter notices wait for it).
    bool displayHold = false;

    // Set while a script holds party talk back.
    bool HasTalkLock() const { return m_talkLock; }
    void SetTalkLock(bool locked) { m_talkLock = locked; }
    // The checkpoint the scripts last set ({kind, id}; set when both are non-zero) and the two
    // flags a restore writes: the restore was of that same checkpoint, and the second flag.
    int32_t checkpointKind = 0;
    int32_t checkpointId = 0;
    bool sameCheckpoint = false;
    bool checkpointSecondFlag = false;

    // The scene-option list (owned; one made earlier is destroyed).
    void AdoptSceneOptionList(ScriptSubManager* list);
    ScriptSubManager* GetSceneOptionList() const { return m_sceneOptionList; }
    // The runtime's pooled objects: how many live, and the clear that destroys them all.
    uint32_t GetPooledObjectCount() const { return m_pooledObjectCount; }
    void SetPooledObjectCount(uint32_t count) { m_pooledObjectCount = count; }
    void ClearPooledObjects() { m_pooledObjectCount = 0; }

private:
    ScriptFrameUpdater* m_subManagers[kSubManagerCount] = {};
    ScriptSubManager* m_owned[kSubManagerCount] = {};
    ScriptSubManager* m_sceneControllerList = nullptr;
    std::map<std::pair<int32_t, int32_t>, SceneScript*> m_scripts;
    std::vector<ScriptMessageHandler*> m_messageHandlers;
    bool m_talkLock = false;
    ScriptTaskTable m_taskTable;
    ScriptSubManager* m_sceneOptionList = nullptr;
    uint32_t m_pooledObjectCount = 0;
    ObjectInstanceTable m_objectInstances;
    ScriptStateRegistry m_stateRegistry;
    std::vector<ScriptListener*> m_listeners;
    std::vector<const ScriptNode*> m_scopeTrees;
    uint32_t m_runningState = 0;
};

extern ScriptSystem* g_scriptSystem;
