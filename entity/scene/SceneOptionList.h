#pragma once
// SceneOptionList: the follow-up choices that scripts ask for while their result is armed or
// showing. Up to four entries, one per script; when a script withdraws its entry, the scene query
// of that script picks which of its two option pairs becomes the list's result (a script that is
// gone gives 1, 0) and the changed mark is set for the script system's option switch. Releasing
// request flag 15 empties the list. One instance, adopted by the script system and reached through
// SceneOptionList::Get; main thread only.
#include <cstdint>

#include "entity/scene/SceneOptionSwitch.h"
#include "story/ScriptSystem.h"

struct SceneOptionEntry {
    int32_t scriptKind = 0;
    int32_t scriptId = 0;
    uint8_t on = 0;
    uint8_t a1 = 0;
    uint8_t a2 = 0;
    uint8_t b1 = 0;
    uint8_t b2 = 0;
    int32_t value = 0;
};

class SceneOptionList final : public ScriptSubManager {
public:
    static constexpr uint32_t kCapacity = 4;

    // The script system's list, or null.
    static SceneOptionList* Get();

    // Enters (on) or withdraws (off) the entry of its script; nothing while disabled.
    void Update(const SceneOptionEntry& entry);
    void Clear() { m_count = 0; }
    // The option switch steps with the script system's frame.
    void FrameUpdate(DeltaTimer&) override { optionSwitch.Update(); }

    uint32_t GetCount() const { return m_count; }
    const SceneOptionEntry& GetEntry(uint32_t index) const { return m_entries[index]; }

    bool enabled = true;
    // Set when an entry was withdrawn; the pair is the choice it left.
    uint8_t changed = 0;
    uint8_t resultFirst = 0;
    uint8_t resultSecond = 0;
    SceneOptionSwitch optionSwitch;

private:
    int32_t Find(int32_t kind, int32_t id) const;

    SceneOptionEntry m_entries[kCapacity];
    uint32_t m_count = 0;
};
