#pragma once
// TableWriter: builds ".dtbx" table files from rows of keys and data records.
// Rows may be added in any order; Build sorts them by their keys, builds the group index
// (two keys) or group tree (three keys) and places every record after the entries.
// Used by the content program and by tests; not thread-safe.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class TableWriter
{
public:
    // keyKind: 1, 2 or 3 keys per row.
    explicit TableWriter(int keyKind);

    // Marks a one-key table as dense: its ids must run first, first + 1, ... without gaps.
    void SetDense(bool dense) { m_dense = dense; }
    // Overrides the layout byte (normally the first layout of the key kind's pair).
    void SetLayout(uint8_t layout) { m_layout = layout; }

    // Adds a row; `keys` holds the key kind's number of keys. The record is copied.
    void AddRow(std::initializer_list<uint32_t> keys, std::vector<uint8_t> record);

    std::vector<uint8_t> Build() const;
    // Builds and writes the file; false when it cannot be written.
    bool WriteFile(const std::string& path) const;

    // A record of 32-bit fields: the first one is the content tag in gated tables.
    static std::vector<uint8_t> Record(std::initializer_list<uint32_t> fields);

private:
    struct Row
    {
        uint32_t keys[3] = {0, 0, 0};
        std::vector<uint8_t> record;
    };
    int m_keyKind;
    uint8_t m_layout;
    bool m_dense = false;
    std::vector<Row> m_rows;
};

// Writes bytes to a file, replacing it; false on failure.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);
