#pragma once
// ShaderNameTable: turns slot names of one kind (constant buffers, textures and buffers,
// samplers) into small ids, handed out from 0 in first-request order and stable for the life of
// the table; equal names get equal ids, names that share a hash keep distinct ids. The device owns
// three; any thread may call GetId (serialised by the table's lock); Initialize and Clear run at
// device start-up and shutdown only.
#include "host/sync/CriticalSection.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ShaderNameTable {
public:
    static constexpr uint16_t kNoId = 0xFFFF;
    static constexpr uint16_t kConstantBufferCapacity = 160;
    static constexpr uint16_t kTextureCapacity = 512;
    static constexpr uint16_t kSamplerCapacity = 64;

    // Room for `capacity` names; false (table left cleared) when memory is short.
    bool Initialize(uint16_t capacity);
    // The name's id; kNoId when the name is new and the table is full.
    uint16_t GetId(std::string_view name);
    void Clear();

    uint16_t Count() const { return m_count; }
    uint16_t Capacity() const { return m_capacity; }

    static uint32_t Hash(std::string_view name);

private:
    host::CriticalSection m_lock;
    std::vector<std::string> m_names;
    std::multimap<uint32_t, uint16_t> m_byHash;
    uint16_t m_count = 0;
    uint16_t m_capacity = 0;
};
