#include "entity/character/AttackList.h"

#include <new>

#include "game/loop/FatalError.h"
#include "gameplay/AttackVolume.h"

int32_t ReleaseAttackVolumeRef(AttackVolume*& reference)
{
    AttackVolume* volume = reference;
    reference = nullptr;
    return volume != nullptr ? volume->Release() : 0;
}

AttackList::AttackList() : m_head(new (std::nothrow) Node{nullptr, nullptr, nullptr})
{
    if (m_head != nullptr) {
        m_head->next = m_head;
        m_head->previous = m_head;
    }
}

AttackList::~AttackList() { DestroyHitList(*this); }

bool AttackList::Append(AttackVolume* volume)
{
    if (m_head == nullptr || volume == nullptr) {
        return false;
    }
    if (m_count >= kMaxSize) {
        FatalRangeError("list too long", m_count);
    }
    Node* node = new (std::nothrow) Node{m_head, m_head->previous, volume};
    if (node == nullptr) {
        return false;
    }
    volume->AddRef();
    m_head->previous->next = node;
    m_head->previous = node;
    ++m_count;
    return true;
}

AttackList::Node* AttackList::Find(const AttackVolume* volume) const
{
    for (Node* node = m_head != nullptr ? m_head->next : nullptr; volume != nullptr && node != nullptr && node != m_head;
         node = node->next) {
        if (node->volume == volume) {
            return node;
        }
    }
    return nullptr;
}

bool AttackList::Contains(const AttackVolume* volume) const { return Find(volume) != nullptr; }

bool AttackList::Remove(AttackVolume* volume)
{
    Node* node = Find(volume);
    if (node == nullptr) {
        return false;
    }
    node->previous->next = node->next;
    node->next->previous = node->previous;
    --m_count;
    ReleaseAttackVolumeRef(node->volume);
    delete node;
    return true;
}

void AttackList::ReleaseAll()
{
    if (m_head == nullptr) {
        return;
    }
    Node* node = m_head->next;
    while (node != m_head) {
        Node* next = node->next;
        if (node->volume != nullptr) {
            node->volume->perTargetCount = 0;
        }
        ReleaseAttackVolumeRef(node->volume);
        delete node;
        node = next;
    }
    m_head->next = m_head;
    m_head->previous = m_head;
    m_count = 0;
}

void DestroyHitList(AttackList& list)
{
    AttackList::Node* head = list.m_head;
    if (head == nullptr) {
        return;
    }
    head->previous->next = nullptr;
    for (AttackList::Node* node = head->next; node != nullptr && node != head;) {
        AttackList::Node* next = node->next;
        ReleaseAttackVolumeRef(node->volume);
        delete node;
        node = next;
    }
    delete head;
    list.m_head = nullptr;
    list.m_count = 0;
}
