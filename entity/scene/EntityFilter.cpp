#include "entity/scene/EntityFilter.h"

#include "entity/core/Entity.h"

void EntityFilter::SetKind(uint32_t kind, bool on)
{
    if (kind < 32) {
        m_words[0] = on ? (m_words[0] | (1u << kind)) : (m_words[0] & ~(1u << kind));
    }
}

void EntityFilter::SetId(uint32_t id, bool on)
{
    const uint32_t bit = id & 0xFFFFFFu;
    const uint32_t word = 1 + bit / 32;
    if (word < m_words.size()) {
        m_words[word] = on ? (m_words[word] | (1u << (bit % 32))) : (m_words[word] & ~(1u << (bit % 32)));
    }
}

bool EntityFilter::AcceptsId(uint32_t entityId) const
{
    const uint32_t kind = entityId >> 24;
    if (kind >= 32 || ((m_words[0] >> kind) & 1u) == 0) {
        return false;
    }
    if (kind != 0) {
        return true;
    }
    const uint32_t bit = entityId & 0xFFFFFFu;
    const uint32_t word = 1 + bit / 32;
    return word < m_words.size() && ((m_words[word] >> (bit % 32)) & 1u) != 0;
}

bool EntityFilter::Accepts(const Entity* entity) const
{
    return entity != nullptr && AcceptsId(entity->GetId());
}
