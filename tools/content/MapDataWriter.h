#pragma once
// Writers of the five map-data files (".epb", ".mgb", ".veb", ".vglb", ".emcb") for tests,
// seeds and the demo: each lays out a well-formed file from the values given.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct EpbFileContent {
    struct Named {
        uint32_t id = 0;
        uint8_t kind = 0;
        std::string name;
    };
    uint32_t version = 0x20210910;
    std::vector<uint8_t> arrays[4];  // whole 24-byte records each
    std::vector<uint8_t> blockA;
    std::vector<uint8_t> blockC;
    std::vector<Named> named;
};

struct MergeGridFileContent {
    float originX = 0.0f;
    float originZ = 0.0f;
    uint16_t width = 0;
    uint16_t depth = 0;
    uint8_t cellSize = 1;
    std::vector<uint64_t> sortedKeys;  // written in the order given
    std::vector<std::string> names;
    std::vector<std::array<uint32_t, 4>> keyPairs;  // a, b, c, d
    std::vector<uint8_t> section1;                  // written when not empty
    std::vector<uint8_t> section2;
};

std::vector<uint8_t> WriteEpbFile(const EpbFileContent& content);
std::vector<uint8_t> WriteMergeGridFile(const MergeGridFileContent& content);
std::vector<uint8_t> WriteVebFile(const std::vector<std::string>& names);
// The version word followed by `bodySize` pattern bytes.
std::vector<uint8_t> WriteVglbFile(uint32_t version, size_t bodySize);
std::vector<uint8_t> WriteEmcbFile(size_t size);
