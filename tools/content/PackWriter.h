#pragma once
// PackWriter: builds "PACK" archives for tests and the demo content: the 1024-byte header,
// the 56-byte entries, block tables, the chunk table and the member names, then the member
// data. Members may be stored as they are, GDeflate-compressed as one stream or in independent
// blocks, packed together into a shared compressed chunk, or only listed. The folder prefix
// and the name region can be scrambled with the pack key. Not thread-safe.
#include <cstdint>
#include <string>
#include <vector>

class PackWriter
{
public:
    explicit PackWriter(std::string prefix = {}) : m_prefix(std::move(prefix)) {}

    void SetPrefix(std::string prefix) { m_prefix = std::move(prefix); }
    void SetScrambled(bool scrambled) { m_scrambled = scrambled; }

    // Member bytes as they are (compression 0, one stream).
    void AddStored(const std::string& name, std::vector<uint8_t> bytes);
    // One GDeflate stream.
    void AddCompressed(const std::string& name, std::vector<uint8_t> bytes);
    // Independent GDeflate blocks of 0x10000 << blockShift bytes; `aligned` starts every block
    // at a 16-byte aligned offset (compression 2).
    void AddBlocks(const std::string& name, std::vector<uint8_t> bytes, uint8_t blockShift = 0, bool aligned = false);
    // Into the shared chunk that is open; EndChunk closes it (Build closes the last one).
    void AddToChunk(const std::string& name, std::vector<uint8_t> bytes);
    void EndChunk();
    // A name without data: lookups skip it.
    void AddListedOnly(const std::string& name);

    std::vector<uint8_t> Build() const;
    bool WriteFile(const std::string& path) const;

private:
    struct Member
    {
        std::string name;
        std::vector<uint8_t> bytes;  // the file's bytes (empty for listed-only)
        uint8_t compression = 0;
        uint8_t storageKind = 1;
        uint8_t blockShift = 0;
        bool listedOnly = false;
        int32_t chunk = -1;
        uint64_t chunkOffset = 0;
    };
    std::string m_prefix;
    bool m_scrambled = false;
    std::vector<Member> m_members;
    std::vector<std::vector<uint8_t>> m_chunks;  // decompressed chunk contents
    bool m_chunkOpen = false;
};
