#include "physics/TriggerVolume.h"

#include "physics/AttachedCollisionObject.h"
#include "physics/TriggerVolumeSystem.h"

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
}

bool TriggerVolume::AppendEntry(const TriggerEntry& entry)
{
    return m_lists[m_current].Append(entry);
}

void TriggerVolume::Clear()
{
    const TriggerEntryList& current = m_lists[m_current];
    for (uint32_t i = 0; i < current.count; ++i) {
        for (uint32_t l = 0; l < m_listenerCount; ++l) {
            m_listeners[l]->OnLeft(current.entries[i]);
        }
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
