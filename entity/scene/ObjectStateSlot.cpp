#include "entity/scene/ObjectStateSlot.h"

#include <algorithm>

#include "story/ScriptSystem.h"

namespace {

constexpr uint32_t kMaxStoredMessages = 2000;

// The index of the entry with `key` in the sorted table (empty keys sort after every key), or
// where it would go.
uint32_t LowerBoundKey(const ScriptStateRegistry::KeyedEntry* entries, uint32_t key)
{
    uint32_t low = 0;
    uint32_t high = ScriptStateRegistry::kKeyedCount;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        const uint32_t current = entries[middle].key;
        if (current != 0 && current < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

}  // namespace

ScriptStateRegistry* ObjectStateSlot::Registry()
{
    return g_scriptSystem != nullptr ? &g_scriptSystem->GetStateRegistry() : nullptr;
}

void ObjectStateSlot::Setup(const ObjectStateSlotDesc& desc)
{
    m_ownerId = desc.ownerId;
    m_kind = desc.kind;
    m_default = desc.defaultRecord;
    if (m_kind == 1 || m_kind == 3 || m_kind == 4) {
        m_heldRecord = m_default;
        m_held = false;
        if (ScriptStateRegistry* registry = Registry()) {
            m_handle = registry->Register(2, int32_t(desc.ownerId), desc.ownerSubId);
        }
        m_registered = desc.registerHandler;
        if (m_registered && g_scriptSystem != nullptr) {
            g_scriptSystem->AddMessageHandler(this);
        }
    }
    if (m_kind >= 2 && m_kind <= 4) {
        m_id = desc.id;
    }
}

void ObjectStateSlot::Release()
{
    if (m_kind == 1 || m_kind == 3 || m_kind == 4) {
        if (m_registered && g_scriptSystem != nullptr) {
            g_scriptSystem->RemoveMessageHandler(this);
        }
        m_registered = false;
        if (ScriptStateRegistry* registry = Registry(); registry != nullptr && m_handle != 0) {
            registry->Release(m_handle);
        }
        m_handle = 0;
    }
    m_kind = 0;
}

ObjectStateRecord ObjectStateSlot::Read() const
{
    if (m_held && m_kind != 4) {
        return m_heldRecord;
    }
    const ScriptStateRegistry* registry = Registry();
    switch (m_kind) {
    case 2:
    case 3:
    case 4:
        if (registry != nullptr && m_id != 0 && m_id < ScriptStateRegistry::kSlotCount &&
            !registry->slots[m_id].IsEmpty()) {
            return registry->slots[m_id];
        }
        return m_default;
    case 5: {
        if (registry == nullptr) {
            return {};
        }
        const uint32_t at = LowerBoundKey(registry->keyed.data(), m_ownerId);
        if (at < ScriptStateRegistry::kKeyedCount && registry->keyed[at].key == m_ownerId && m_ownerId != 0) {
            return registry->keyed[at].record;
        }
        return {};
    }
    case 6:
        if (registry != nullptr && m_ownerId >= 1 && m_ownerId <= ScriptStateRegistry::kArrayCount) {
            return registry->array[m_ownerId - 1];
        }
        return {};
    default:
        return m_default;
    }
}

void ObjectStateSlot::Write(const ObjectStateRecord& record)
{
    ScriptStateRegistry* registry = Registry();
    switch (m_kind) {
    case 1:
        if (g_scriptSystem != nullptr) {
            g_scriptSystem->SendMessage(ObjectStateMessage(m_handle, record), 0);
        }
        break;
    case 2:
    case 4:
        if (registry != nullptr && m_id != 0 && m_id < ScriptStateRegistry::kSlotCount && registry->AcceptsWrites()) {
            registry->slots[m_id] = record;
        }
        break;
    case 5: {
        if (registry == nullptr || !registry->AcceptsWrites() || m_ownerId == 0) {
            break;
        }
        auto& entries = registry->keyed;
        const uint32_t at = LowerBoundKey(entries.data(), m_ownerId);
        const bool present = at < ScriptStateRegistry::kKeyedCount && entries[at].key == m_ownerId;
        if (record.IsEmpty()) {
            if (present) {
                std::copy(entries.begin() + at + 1, entries.end(), entries.begin() + at);
                entries.back() = {};
            }
        } else if (present) {
            entries[at].record = record;
        } else if (entries.back().key == 0 && at < ScriptStateRegistry::kKeyedCount) {
            std::copy_backward(entries.begin() + at, entries.end() - 1, entries.end());
            entries[at] = {m_ownerId, record};
        }
        break;
    }
    case 6:
        if (registry != nullptr && registry->AcceptsWrites() && m_ownerId >= 1 &&
            m_ownerId <= ScriptStateRegistry::kArrayCount) {
            registry->array[m_ownerId - 1] = record;
        }
        break;
    default:
        break;
    }
}

bool ObjectStateSlot::OnScriptMessage(const ScriptMessage& message, uint32_t)
{
    if (message.GetType() != ObjectStateMessage::kType) {
        return false;
    }
    const auto* state = dynamic_cast<const ObjectStateMessage*>(&message);
    const ScriptStateRegistry* registry = Registry();
    if (state != nullptr && state->handle == m_handle && registry != nullptr && registry->IsRegistered(m_handle)) {
        m_heldRecord = state->record;
        m_held = true;
    }
    return false;
}

void ObjectStateSlot::VisitStoredMessages(const uint32_t* types, const ObjectStateRecord* following, uint32_t count)
{
    count = std::min(count, kMaxStoredMessages);
    for (uint32_t i = 0; i < count; ++i) {
        if (types[i] == ObjectStateMessage::kType) {
            m_heldRecord = following[i];
            m_held = true;
        }
    }
}
