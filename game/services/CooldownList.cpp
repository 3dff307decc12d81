#include "game/services/CooldownList.h"

CooldownList::CooldownList()
{
    m_running.previous = m_running.next = &m_running;
    m_free.previous = m_free.next = &m_free;
    for (Entry& entry : m_entries) {
        entry.id = 0;
        entry.elapsed = 0.0f;
        entry.duration = 0.0f;
        entry.value = 0;
        InsertBefore(&entry.link, &m_free);
    }
    for (RateModifier& modifier : m_modifiers) {
        modifier.percent = 0;
        modifier.active = 0;
    }
}

void CooldownList::Unlink(Link* link)
{
    link->previous->next = link->next;
    link->next->previous = link->previous;
    link->previous = link->next = link;
}

void CooldownList::InsertBefore(Link* link, Link* position)
{
    link->next = position;
    link->previous = position->previous;
    position->previous->next = link;
    position->previous = link;
}

CooldownList::Entry* CooldownList::FindRunning(int32_t id)
{
    for (Link* link = m_running.next; link != &m_running; link = link->next) {
        if (EntryOf(link)->id == id) {
            return EntryOf(link);
        }
    }
    return nullptr;
}

const CooldownList::Entry* CooldownList::Find(int32_t id) const
{
    return const_cast<CooldownList*>(this)->FindRunning(id);
}

void CooldownList::Release(Entry* entry)
{
    Unlink(&entry->link);
    InsertBefore(&entry->link, &m_free);
}

CooldownList::Entry* CooldownList::AllocateEntry()
{
    if (m_free.next == &m_free) {
        return nullptr;
    }
    Entry* entry = EntryOf(m_free.next);
    Unlink(&entry->link);
    // Keep the running list in pool order: before the first running entry that lies later.
    Link* position = &m_running;
    for (Link* link = m_running.next; link != &m_running; link = link->next) {
        if (EntryOf(link) > entry) {
            position = link;
            break;
        }
    }
    InsertBefore(&entry->link, position);
    entry->id = 0;
    entry->elapsed = 0.0f;
    entry->duration = 0.0f;
    entry->value = 0;
    return entry;
}

void CooldownList::Start(int32_t id, float duration, uint8_t value)
{
    // Written so that a NaN duration fails the test as well.
    if ((m_flags & kDisabled) != 0 || !(duration > 0.0f)) {
        return;
    }
    if (Entry* running = FindRunning(id)) {
        running->elapsed = 0.0f;
        running->duration = duration;
        running->value = value;
        return;
    }
    Entry* entry = AllocateEntry();
    if (entry == nullptr) {
        return;
    }
    entry->id = id;
    entry->elapsed = 0.0f;
    entry->duration = duration;
    entry->value = value;
}

void CooldownList::Cancel(int32_t id)
{
    if (Entry* entry = FindRunning(id)) {
        Release(entry);
    }
}

void CooldownList::Clear()
{
    while (m_running.next != &m_running) {
        Release(EntryOf(m_running.next));
    }
}

bool CooldownList::IsReady(int32_t id) const
{
    if ((m_flags & kDisabled) != 0) {
        return true;
    }
    const Entry* entry = Find(id);
    return entry == nullptr || entry->elapsed >= entry->duration;
}

float CooldownList::GetRemaining(int32_t id) const
{
    const Entry* entry = Find(id);
    if (entry == nullptr) {
        return 0.0f;
    }
    float remaining = entry->duration - entry->elapsed;
    return remaining > 0.0f ? remaining : 0.0f;
}

int32_t CooldownList::GetRate() const
{
    int32_t rate = 100;
    for (const RateModifier& modifier : m_modifiers) {
        if (modifier.active != 0) {
            rate += modifier.percent - 100;
        }
    }
    return rate;
}

void CooldownList::Advance(float seconds)
{
    if ((m_flags & kPaused) != 0) {
        return;
    }
    const float step = seconds * static_cast<float>(GetRate()) / 100.0f;
    Link* link = m_running.next;
    while (link != &m_running) {
        Link* next = link->next;
        Entry* entry = EntryOf(link);
        entry->elapsed += step;
        if (entry->elapsed >= entry->duration) {
            Release(entry);
        }
        link = next;
    }
}

void CooldownList::SetModifier(uint32_t index, int32_t percent, bool active)
{
    if (index >= kModifierCount) {
        return;
    }
    m_modifiers[index].percent = percent;
    m_modifiers[index].active = active ? 1 : 0;
}

uint32_t CooldownList::RunningCount() const
{
    uint32_t count = 0;
    for (const Link* link = m_running.next; link != &m_running; link = link->next) {
        ++count;
    }
    return count;
}
