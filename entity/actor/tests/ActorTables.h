#pragma once
// What the actor-record tests build on: data tables (the movement rows of table 42, the action
// values of table 713 and the command rows of table 15) built with the project's table writer,
// so that row lookups by table id find them.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <vector>

#include "entity/core/OriginRows.h"
#include "tools/content/TestTableSet.h"

namespace actor_test {

// A record of `count` 32-bit columns, all 0 but those given (floats by bit pattern).
inline std::vector<uint8_t> FloatRecord(uint32_t count, const std::map<uint32_t, float>& floats,
                                        const std::map<uint32_t, uint32_t>& words = {})
{
    std::vector<uint32_t> columns(count, 0);
    for (const auto& [column, value] : floats) {
        columns[column] = std::bit_cast<uint32_t>(value);
    }
    for (const auto& [column, value] : words) {
        columns[column] = value;
    }
    std::vector<uint8_t> bytes(columns.size() * 4);
    std::memcpy(bytes.data(), columns.data(), bytes.size());
    return bytes;
}

class ActorTables : public ::testing::Test {
protected:
    static constexpr uint32_t kColumns = 64;

    void SetUp() override { ASSERT_TRUE(tables.Open({15, 42, 713})); }
    void TearDown() override { tables.Close(); }

    // Builds table `id` from the writer; its rows are then found by FindTableRow.
    void Fill(uint32_t id, const TableWriter& writer) { ASSERT_TRUE(tables.Fill(id, writer)); }

    TestTableSet tables;
};

}  // namespace actor_test
