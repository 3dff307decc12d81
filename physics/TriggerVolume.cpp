#include "physics/TriggerVolume.h"

#include "physics/AttachedCollisionObject.h"
#include "physics/TriggerVolumeSystem.h"

#include <atomic>

namespace {

constexpr uint32_t kEnteredEvent = 300;
constexpr uint32_t kLeftEvent = 301;
constexpr uint32_t kPlayerEnteredEvent = 304;
constexpr uint32_t kPlayerLeftEvent = 305;

std::atomic<TriggerEventSink> g_triggerEventSink{nullptr};

}  // namespace

void SetTriggerEventSink(TriggerEventSink sink) { g_triggerEventSink.store(sink); }

TriggerVolume::~TriggerVolume()
{
    SetWatchedObject(nullptr);
}

void TriggerVolume::SetWatchedObject(AttachedCollisionObject* object)
{
    if (object == m_watched) {
        return;
    }
    if (object != nullptr) {
        object->AddRef();
    }
    AttachedCollisionObject* old = m_watched;
    m_watched = object;
    if (old != nullptr) {
        // An object another volume or source has taken over since keeps that link.
        if (old->Owner().linkTarget == this) {
            old->SetVolumeKind(0, nullptr);
        }
        old->Release();
    }
    if (object != nullptr) {
        object->SetVolumeKind(kLinkKind, this);
    }
}

bool TriggerVolume::AddListener(TriggerVolumeListener* listener)
{
    if (listener == nullptr || m_listenerCount >= kMaxListeners) {
        return false;
    }
    m_listeners[m_listenerCount++] = listener;
    return true;
}

void TriggerVolume::RemoveListener(TriggerVolumeListener* listener)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        if (m_listeners[i] != listener) {
            m_listeners[kept++] = m_listeners[i];
        }
    }
    for (uint32_t i = kept; i < m_listenerCount; ++i) {
        m_listeners[i] = nullptr;
    }
    m_listenerCount = kept;
}

void TriggerVolume::BeginEntries()
{
    m_current ^= 1u;
    m_lists[m_current].Clear();
    m_swept.Clear();
    m_scratch.Clear();
}

bool TriggerVolume::AppendEntry(const TriggerEntry& entry)
{
    return m_lists[m_current].Append(entry);
}

void TriggerVolume::Report(const TriggerEntry& entry, bool entered, bool player)
{
    for (uint32_t l = 0; l < m_listenerCount; ++l) {
        if (entered) {
            m_listeners[l]->OnEntered(entry);
        } else {
            m_listeners[l]->OnLeft(entry);
        }
    }
    if (const TriggerEventSink sink = g_triggerEventSink.load()) {
        sink(entered ? kEnteredEvent : kLeftEvent, entry, m_ownerEntityId);
        if (player) {
            sink(entered ? kPlayerEnteredEvent : kPlayerLeftEvent, entry, m_ownerEntityId);
        }
    }
}

void TriggerVolume::Compare(bool player)
{
    if ((flags & kSkipNextComparison) != 0) {
        flags &= ~kSkipNextComparison;
        return;
    }
    TriggerEntryList& current = m_lists[m_current];
    const TriggerEntryList& previous = m_lists[m_current ^ 1u];
    constexpr uint32_t kBothConfirmed = TriggerEntry::kConfirmed | TriggerEntry::kConfirmedBySweep;
    if (player) {
        for (uint32_t i = 0; i < m_swept.count; ++i) {
            const TriggerEntry& swept = m_swept.entries[i];
            if ((swept.flags & kBothConfirmed) != kBothConfirmed) {
                continue;
            }
            for (uint32_t c = 0; c < current.count; ++c) {
                if (current.entries[c].SameSource(swept)) {
                    current.entries[c].flags |= TriggerEntry::kConfirmed;
                    goto next;
                }
            }
            m_scratch.Append(swept);
            if (previous.Find(swept) == nullptr) {
                // Passed through within the frame: in and out at once.
                Report(swept, true, player);
                Report(swept, false, player);
            }
        next:;
        }
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < current.count; ++i) {
        TriggerEntry entry = current.entries[i];
        const TriggerEntry* before = previous.Find(entry);
        if ((entry.flags & TriggerEntry::kConfirmed) == 0 && before != nullptr &&
            (before->flags & TriggerEntry::kConfirmed) != 0) {
            entry.flags |= TriggerEntry::kConfirmed;
        }
        if ((entry.flags & TriggerEntry::kConfirmed) != 0) {
            current.entries[kept++] = entry;
        }
    }
    current.count = kept;
    for (uint32_t i = 0; i < previous.count; ++i) {
        if (current.Find(previous.entries[i]) == nullptr) {
            m_scratch.Append(previous.entries[i]);
            Report(previous.entries[i], false, player);
        }
    }
    for (uint32_t i = 0; i < current.count; ++i) {
        if (previous.Find(current.entries[i]) == nullptr) {
            m_swept.Append(current.entries[i]);
            Report(current.entries[i], true, player);
        }
    }
}

void TriggerVolume::Clear()
{
    const TriggerEntryList& current = m_lists[m_current];
    for (uint32_t i = 0; i < current.count; ++i) {
        Report(current.entries[i], false, false);
    }
    for (TriggerEntryList* list : {&m_lists[0], &m_lists[1], &m_swept, &m_scratch}) {
        list->Clear();
    }
}

void TriggerVolume::OnFinalRelease()
{
    SetWatchedObject(nullptr);
    Clear();
}

void TriggerVolume::Destroy()
{
    TriggerVolumeSystem* system = m_system;
    if (system == nullptr) {
        delete this;
        return;
    }
    system->Unlist(this);
    this->~TriggerVolume();
    system->m_volumePool.Free(this);
}
