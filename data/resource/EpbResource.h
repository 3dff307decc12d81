#pragma once
// EpbResource: a map's ".epb" file, read in steps: the 196-byte header, four record arrays of
// 24-byte records, blocks A and C as they stand and block B turned into named entries
// {id, kind, name}. Every count, offset and size is checked against the file's size before it
// is read; a file that does not hold what it lists fails with 0x96150023.
#include <cstdint>
#include <deque>

#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"

class EpbResource final : public Resource {
public:
    static constexpr uint64_t kHeaderSize = 196;
    static constexpr uint64_t kRecordSize = 24;
    // Files older than this give every named entry kind 8.
    static constexpr uint32_t kOwnKindsVersion = 0x2021090A;

    struct NamedEntry {
        uint32_t id = 0;
        uint8_t kind = 0;
        ResourcePath name;
    };

    EpbResource();
    ~EpbResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    int32_t Update() override;
    void Unload() override;
    uint64_t GetMemorySize() override;

    const uint8_t* GetHeader() const { return m_header; }
    uint32_t GetVersion() const;
    uint32_t GetRecordCount(uint32_t array) const;
    const uint8_t* GetRecords(uint32_t array) const { return array < 4 ? m_arrays[array] : nullptr; }
    const uint8_t* GetBlockA() const { return m_blockA; }
    const uint8_t* GetBlockC() const { return m_blockC; }
    const std::deque<NamedEntry>& GetNamedEntries() const { return m_entries; }

    // Appends the named entries of block B to `out`; 0x96150023 when a record or its name does
    // not lie within the block.
    static Result ParseNamedEntries(const uint8_t* block, uint64_t size, uint32_t count, uint32_t version,
                                    std::deque<NamedEntry>* out);
    // Checks every listed array and block of a header against the file's size.
    static Result CheckLayout(const uint8_t* header, uint64_t fileSize);

private:
    int32_t Step();
    int32_t ReadInto(uint8_t* destination, uint64_t size, uint64_t offset);
    Result AllocateBuffers();

    uint8_t* m_header = nullptr;
    uint8_t* m_arrays[4] = {};
    uint8_t* m_blockB = nullptr;
    uint8_t* m_blockC = nullptr;
    std::deque<NamedEntry> m_entries;
    // Block A stays until the resource goes: the map side reads it while the resource lives.
    uint8_t* m_blockA = nullptr;
};
