#pragma once
// KeyedStateTable: the script flow's state bits kept under two-word keys (the 16 bytes of an
// entity reference: id and kind, then a placed object's handle). So far it holds the bits its
// owner sets; the script flow fills it in. Reached through g_keyedStateTable while its owner has
// one installed (null otherwise). Main thread only.
#include <cstdint>
#include <map>
#include <utility>

struct KeyedStateKey {
    uint64_t words[2] = {};

    // The key of a reference of `kind` with that 32-bit id and 64-bit handle.
    static KeyedStateKey Make(int32_t id, int32_t kind, uint64_t handle)
    {
        KeyedStateKey key;
        key.words[0] = uint64_t(uint32_t(id)) | (uint64_t(uint32_t(kind)) << 32);
        key.words[1] = handle;
        return key;
    }
};

class KeyedStateTable {
public:
    void SetStateBit(const KeyedStateKey& key, bool on) { m_bits[{key.words[0], key.words[1]}] = on; }
    // False for a key the table does not hold.
    bool IsStateBitSet(const KeyedStateKey& key) const
    {
        const auto it = m_bits.find({key.words[0], key.words[1]});
        return it != m_bits.end() && it->second;
    }

private:
    std::map<std::pair<uint64_t, uint64_t>, bool> m_bits;
};

extern KeyedStateTable* g_keyedStateTable;
