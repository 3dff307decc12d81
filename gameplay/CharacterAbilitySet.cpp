#include "gameplay/CharacterAbilitySet.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

namespace {

AbilityResourceHooks g_hooks;

// Bytes of a table 560 row: the companion's character id.
constexpr uint32_t kCharacterIdAt = 8;

uint32_t ReadWord(const DataRow* row, uint32_t at)
{
    const void* data = row != nullptr ? row->GetData() : nullptr;
    if (data == nullptr) {
        return 0;
    }
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + at, sizeof(value));
    return value;
}

}  // namespace

void SetAbilityResourceHooks(const AbilityResourceHooks& hooks)
{
    g_hooks = hooks;
}

uint32_t CharacterAbilitySet::ResourceKeyOf(const DataRow* row)
{
    return (ReadWord(row, kCharacterIdAt) & 0xFFFFFFu) | 0x01000000u;
}

void CharacterAbilitySet::Build(uint32_t groupId)
{
    Shutdown();
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kTable) : nullptr;
    if (groupId == 0 || table == nullptr || !table->IsUsable()) {
        return;
    }
    // Rows of the group in table order; a group with more companions than the set has room for
    // keeps the first four.
    const uint32_t count = table->CountGroupRows(groupId);
    for (uint32_t i = 0; i < count && m_entryCount < kMaxEntries; ++i) {
        const DataRow* row = table->FindGroupRow(groupId, i);
        if (row == nullptr || ReadWord(row, kCharacterIdAt) == 0) {
            continue;
        }
        m_entries[m_entryCount++] = Entry{row, 0};
    }
}

void CharacterAbilitySet::Update(float seconds)
{
    m_seconds += seconds;
}

void CharacterAbilitySet::OnAttachmentEvent(uint32_t first, uint32_t second, uint32_t flag)
{
    (void)first, (void)second, (void)flag;
    ++m_attachmentEvents;
}

void CharacterAbilitySet::OnEntityDying(uint32_t entityId)
{
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (entityId != 0 && m_entries[i].entityId == entityId) {
            m_entries[i].entityId = 0;
        }
    }
}

void CharacterAbilitySet::RequestResources() const
{
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (g_hooks.acquire != nullptr) {
            g_hooks.acquire(ResourceKeyOf(m_entries[i].row));
        }
    }
}

bool CharacterAbilitySet::AreResourcesReady() const
{
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (g_hooks.isLoaded != nullptr && !g_hooks.isLoaded(ResourceKeyOf(m_entries[i].row))) {
            return false;
        }
    }
    return true;
}

void CharacterAbilitySet::ReleaseResources() const
{
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (g_hooks.release != nullptr) {
            g_hooks.release(ResourceKeyOf(m_entries[i].row));
        }
    }
}

void CharacterAbilitySet::Shutdown()
{
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        m_entries[i] = Entry{};
    }
    m_entryCount = 0;
    m_ownerId = 0;
}
