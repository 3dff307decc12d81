#pragma once
// DependencyFileWriter: builds a magic dependency file (the bytes ParseDependencyFile reads): the
// header and count, one 12-byte entry per record, and the 8-byte records after the entries,
// each entry's offset pointing at its record. Used by tests and fuzz seeds; not thread-safe.
#include <cstdint>
#include <vector>

class DependencyFileWriter {
public:
    struct Record {
        uint32_t kind = 2;  // 1 origin kind 3, 2 character row, other kinds skipped
        uint32_t rowId = 0;
    };

    int32_t header = 0;  // negative: the file has no list
    std::vector<Record> records;

    std::vector<uint8_t> Build() const;
};
