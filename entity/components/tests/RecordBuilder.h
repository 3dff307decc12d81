#pragma once
// A data record for test tables, with words, floats, bytes and texts placed where asked.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "entity/core/tests/EntityTestFixture.h"

// A data record of `size` bytes with words and bytes placed where asked.
class RecordBuilder {
public:
    explicit RecordBuilder(size_t size) : m_bytes(size, 0) {}
    RecordBuilder& Word(uint32_t column, uint32_t value)
    {
        std::memcpy(&m_bytes[column * 4], &value, 4);
        return *this;
    }
    RecordBuilder& Float(uint32_t column, float value) { return Word(column, entity_test::FloatBits(value)); }
    RecordBuilder& Byte(uint32_t offset, uint8_t value)
    {
        m_bytes[offset] = value;
        return *this;
    }
    RecordBuilder& Text(uint32_t offset, const std::string& text)
    {
        std::memcpy(&m_bytes[offset], text.c_str(), text.size() + 1);
        return *this;
    }
    std::vector<uint8_t> Build() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

