#pragma once
// NodeReactionSet: a character's named model-node reactions (rows 5000 to 5011 of data table 213,
// up to 12) and the two timed effect entries kept for the entities linked to its model. So far it
// keeps the components it works through, counts the hits it is told of and the time it has run,
// and whether each timed entry runs; the model nodes and effects fill it in. Kept by value in the
// character component; main thread, and the character's own frame job.
#include <cstdint>

struct HitRecord;

struct NodeReactionTimedEntry {
    uint32_t word = 0;
    float value = 1.0f;
    void* object = nullptr;
    uint32_t state = 0;
    bool running = false;
};

class NodeReactionSet {
public:
    static constexpr uint32_t kMaxReactions = 12;

    // The model, locator, attachment and status components the reactions work through.
    void Initialize(void* model, void* locator, void* attachment, void* status)
    {
        m_model = model;
        m_locator = locator;
        m_attachment = attachment;
        m_status = status;
    }
    void* GetModel() const { return m_model; }
    void* GetAttachment() const { return m_attachment; }

    // A hit reached the character.
    void React(const HitRecord* hit)
    {
        m_lastHit = hit;
        ++m_reactionCount;
    }
    uint32_t GetReactionCount() const { return m_reactionCount; }
    // The frame's advance of the reactions.
    void Update(float seconds) { m_elapsed += seconds; }
    float GetElapsed() const { return m_elapsed; }
    // Stops the timed entries that run.
    void StopTimedEntries()
    {
        for (NodeReactionTimedEntry& entry : timedEntries) {
            entry.running = false;
        }
    }

    // Timed entry 0 or 1 back to how it was made (other indices change nothing).
    void ResetTimedEntry(uint32_t index)
    {
        if (index < 2) {
            timedEntries[index] = NodeReactionTimedEntry{};
        }
    }

    uint64_t reactionCount = 0;  // reactions built (at most 12)
    NodeReactionTimedEntry timedEntries[2];

private:
    void* m_model = nullptr;
    void* m_locator = nullptr;
    void* m_attachment = nullptr;
    void* m_status = nullptr;
    const HitRecord* m_lastHit = nullptr;
    uint32_t m_reactionCount = 0;
    float m_elapsed = 0.0f;
};
