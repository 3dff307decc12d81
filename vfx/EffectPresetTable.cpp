#include "vfx/EffectPresetTable.h"

#include <algorithm>
#include <cstring>

#include "data/resource/Resource.h"
#include "vfx/EffectPresetSystem.h"

namespace effect_presets {

int32_t ReadInt32(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

}  // namespace effect_presets

using effect_presets::ReadInt32;

EffectPresetResource::EffectPresetResource(const uint8_t* data, uint64_t size) : m_data(data), m_size(size)
{
    if (data == nullptr || size < 8) {
        return;
    }
    const int64_t arrayAt = ReadInt32(data);
    const int64_t count = ReadInt32(data + 4);
    if (arrayAt < 0 || count <= 0 || static_cast<uint64_t>(arrayAt) > size ||
        static_cast<uint64_t>(count) > (size - static_cast<uint64_t>(arrayAt)) / kEntrySize) {
        return;
    }
    m_entries.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const uint64_t entryAt = static_cast<uint64_t>(arrayAt) + static_cast<uint64_t>(i) * kEntrySize;
        const char* effect = PathAt(entryAt, 8);
        const char* sound = PathAt(entryAt, 24);
        if (effect == nullptr || sound == nullptr) {
            ++m_skipped;
            continue;
        }
        EffectPresetEntry entry;
        entry.id = ReadInt32(data + entryAt);
        std::memcpy(&entry.flags, data + entryAt + 16, sizeof(entry.flags));
        entry.effectPath = effect;
        entry.soundPath = sound;
        m_entries.push_back(entry);
    }
}

EffectPresetResource::~EffectPresetResource()
{
    if (m_file != nullptr) {
        m_file->Release();
    }
}

EffectPresetResource* EffectPresetResource::FromFile(Resource* file)
{
    if (file == nullptr || file->GetData() == nullptr) {
        return nullptr;
    }
    auto* presets = new EffectPresetResource(file->GetData(), file->GetDataSize());
    file->AddRef();
    presets->m_file = file;
    return presets;
}

const char* EffectPresetResource::PathAt(uint64_t entryAt, uint64_t field) const
{
    // entry + its offset -> an 8-byte text reference; reference + its second word -> the text,
    // which must end inside the block.
    const int64_t referenceAt = static_cast<int64_t>(entryAt) + ReadInt32(m_data + entryAt + field);
    if (referenceAt < 0 || static_cast<uint64_t>(referenceAt) + 8 > m_size) {
        return nullptr;
    }
    const int64_t textAt = referenceAt + ReadInt32(m_data + referenceAt + 4);
    if (textAt < 0 || static_cast<uint64_t>(textAt) >= m_size) {
        return nullptr;
    }
    const void* end = std::memchr(m_data + textAt, 0, m_size - static_cast<uint64_t>(textAt));
    return end != nullptr ? reinterpret_cast<const char*>(m_data + textAt) : nullptr;
}

EffectPresetTable::~EffectPresetTable()
{
    OnFinalRelease();
}

bool EffectPresetTable::AddResource(EffectPresetResource* resource)
{
    if (resource == nullptr) {
        return false;
    }
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if ((m_slotMask & (1ull << slot)) != 0) {
            continue;
        }
        m_slotMask |= 1ull << slot;
        resource->AddRef();
        m_slots[slot] = resource;
        for (const EffectPresetEntry& entry : resource->GetEntries()) {
            if ((entry.flags & ~EffectPresetEntry::kEffectFlag) != 0 && m_listed.size() < kListedCapacity) {
                m_listed.push_back(&entry);
            }
        }
        return true;
    }
    return false;
}

void EffectPresetTable::RemoveResource(const EffectPresetResource* resource)
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        EffectPresetResource* held = m_slots[slot];
        if ((m_slotMask & (1ull << slot)) == 0 || held == nullptr || held->GetData() != resource->GetData()) {
            continue;
        }
        const auto& entries = held->GetEntries();
        m_listed.erase(std::remove_if(m_listed.begin(), m_listed.end(),
                                      [&entries](const EffectPresetEntry* e) {
                                          return !entries.empty() && e >= &entries.front() && e <= &entries.back();
                                      }),
                       m_listed.end());
        m_slotMask &= ~(1ull << slot);
        m_slots[slot] = nullptr;
        held->Release();
        return;
    }
}

const EffectPresetEntry* EffectPresetTable::FindEntry(int32_t id) const
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if ((m_slotMask & (1ull << slot)) == 0 || m_slots[slot] == nullptr) {
            continue;
        }
        for (const EffectPresetEntry& entry : m_slots[slot]->GetEntries()) {
            if (entry.id == id) {
                return &entry;
            }
        }
    }
    return nullptr;
}

const EffectPresetEntry* EffectPresetTable::FindListedEntry(uint64_t mask) const
{
    for (const EffectPresetEntry* entry : m_listed) {
        if ((entry->flags & mask) == mask) {
            return entry;
        }
    }
    return nullptr;
}

uint32_t EffectPresetTable::GetResourceCount() const
{
    return static_cast<uint32_t>(__builtin_popcountll(m_slotMask));
}

void EffectPresetTable::OnFinalRelease()
{
    if (m_pool != nullptr) {
        m_pool->OnTableReleased();
        m_pool = nullptr;
    }
    m_listed.clear();
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if (m_slots[slot] != nullptr) {
            m_slots[slot]->Release();
            m_slots[slot] = nullptr;
        }
    }
    m_slotMask = 0;
}
