#pragma once
// CharacterAbilitySet: the companions an ability set brings with it, built from the rows of one
// group of data table 560 (at most four; rows whose character id, +8, is 0 are skipped). A set is
// built, bound to its owner, updated every frame and told of the owner's attachment events and
// of dying entities; it requests, tests and releases the shared character resources of its
// companions through the installed AbilityResourceHooks. Least form: the companions are listed
// with their rows and resource keys; spawning them is added with the player-control subsystem.
// Main thread.
#include <cstdint>

struct DataRow;

// How sets reach the shared character resources (the entity layer installs them).
struct AbilityResourceHooks {
    void (*acquire)(uint32_t originId) = nullptr;
    bool (*isLoaded)(uint32_t originId) = nullptr;
    void (*release)(uint32_t originId) = nullptr;
};
void SetAbilityResourceHooks(const AbilityResourceHooks& hooks);

class CharacterAbilitySet {
public:
    static constexpr uint32_t kTable = 560;
    static constexpr uint32_t kMaxEntries = 4;

    struct Entry {
        const DataRow* row = nullptr;
        uint32_t entityId = 0;
    };

    // Lists the companions of the group; a group id of 0 lists none. Replaces what was listed.
    void Build(uint32_t groupId);
    void Bind(uint32_t ownerId) { m_ownerId = ownerId; }
    void Update(float seconds);
    void OnAttachmentEvent(uint32_t first, uint32_t second, uint32_t flag);
    // Every companion that is that entity is forgotten.
    void OnEntityDying(uint32_t entityId);
    // The companions' shared resources; ready is true when every one is loaded.
    void RequestResources() const;
    bool AreResourcesReady() const;
    void ReleaseResources() const;
    // Forgets the owner and the companions.
    void Shutdown();

    // The shared-resource key (origin id) of a companion row.
    static uint32_t ResourceKeyOf(const DataRow* row);

    uint32_t GetEntryCount() const { return m_entryCount; }
    const Entry& GetEntry(uint32_t i) const { return m_entries[i]; }
    uint32_t GetOwnerId() const { return m_ownerId; }
    float GetTimeUpdated() const { return m_seconds; }
    uint32_t GetAttachmentEventCount() const { return m_attachmentEvents; }

private:
    float m_standingFadeTime = -1.0f;
    float m_appliedFadeTime = -1.0f;
    uint32_t m_entryCount = 0;
    Entry m_entries[kMaxEntries];
    uint32_t m_ownerId = 0;
    float m_seconds = 0.0f;
    uint32_t m_attachmentEvents = 0;
};
