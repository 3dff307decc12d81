#pragma once
// A data table of one row (key 1) built from a record with the project's table writer, for tests
// that need a row to read from.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/tables/DataTable.h"
#include "tools/content/TableWriter.h"

class OneRowTable {
public:
    explicit OneRowTable(const std::vector<uint8_t>& record)
    {
        TableWriter writer(1);
        writer.AddRow({1}, record);
        m_bytes = writer.Build();
        EXPECT_EQ(m_table.Build(m_bytes.data(), m_bytes.size()), 0);
    }
    ~OneRowTable() { m_table.Release(); }
    OneRowTable(const OneRowTable&) = delete;
    OneRowTable& operator=(const OneRowTable&) = delete;
    const DataRow* Row() const { return m_table.FindRow(1); }

    // A record of `size` zero bytes with the listed bytes set to 1.
    static std::vector<uint8_t> BytesSet(uint32_t size, std::initializer_list<uint32_t> setBytes)
    {
        std::vector<uint8_t> record(size, 0);
        for (uint32_t at : setBytes) {
            record[at] = 1;
        }
        return record;
    }

private:
    std::vector<uint8_t> m_bytes;
    DataTable m_table;
};
