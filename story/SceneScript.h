#pragma once
// SceneScript: what the rest of the game reaches of a live script of the script runtime: the
// operations that other code calls on a script it found through ScriptSystem::FindScript, and the
// script's hold counter. The runtime's script classes override the operations they answer; the
// base ones do nothing. Owned by the script runtime; main thread only.
#include <cstdint>
#include <vector>

class ScriptNode;
struct RequestHolder;

class SceneScript {
public:
    virtual ~SceneScript() = default;

    // A script-defined command (empty here).
    virtual void OnCommand(uint32_t command) { (void)command; }
    // Told that another script took its place as the transition source.
    virtual void OnDisplacedAsTransitionSource() {}
    // The scene query a scene-option entry asks when the script's entry is withdrawn.
    virtual bool AnswerSceneQuery() { return false; }
    // Plays the battle music of a table 553 value the script answers for itself.
    virtual void PlayBattleMusic(int32_t value) { (void)value; }
    // Sets (on) or clears flag 0x80 on every live member of the script's spawn groups whose
    // spawned entity is `entityId`.
    virtual void SetSpawnGroupMemberFlag(uint32_t entityId, bool on)
    {
        (void)entityId;
        (void)on;
    }

    // Counted holds that keep the script waiting; command sequences raise and lower it.
    int32_t holdCounter = 0;
    // The script's value number 2 (encounter notices carry it).
    int32_t value2 = 0;
    // The script's request key: its holder record of the script request flags (null while it
    // takes no part in requests).
    RequestHolder* requestKey = nullptr;
    // The root of the script's node tree (null for scripts without one); owned by the script.
    ScriptNode* rootNode = nullptr;
    // The layout ids of the placed points a spawn script puts its objects at, in search order.
    std::vector<uint32_t> placedPoints;
};
