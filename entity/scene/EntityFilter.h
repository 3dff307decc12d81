#pragma once
// EntityFilter: which entity notices a script listener gets. Word 0 is a mask of entity id kinds
// 0 to 31 (the kind is the top byte of the id); from word 1 on, one bit per id of kind 0 (bit =
// id & 0xffffff). Ids past the owner's bitset never pass. Main thread only.
#include <cstdint>
#include <vector>

class Entity;

class EntityFilter {
public:
    // `idBits`: how many kind-0 ids the bitset covers.
    explicit EntityFilter(uint32_t idBits) : m_words(1 + (idBits + 31) / 32, 0u) {}

    void SetKind(uint32_t kind, bool on);
    void SetId(uint32_t id, bool on);
    bool AcceptsId(uint32_t entityId) const;
    // False for no entity.
    bool Accepts(const Entity* entity) const;

private:
    std::vector<uint32_t> m_words;
};
