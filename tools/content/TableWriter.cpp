#include "tools/content/TableWriter.h"

#include "data/tables/DataTableFormat.h"
#include "platform/core/RoundUp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void Put32(std::vector<uint8_t>& out, uint64_t at, uint32_t value)
{
    std::memcpy(out.data() + at, &value, 4);
}

constexpr uint32_t kHeaderBytes = 64;

} // namespace

TableWriter::TableWriter(int keyKind) : m_keyKind(keyKind), m_layout(dtbx::LayoutForKeyKind(keyKind)) {}

void TableWriter::AddRow(std::initializer_list<uint32_t> keys, std::vector<uint8_t> record)
{
    Row row;
    size_t i = 0;
    for (uint32_t k : keys)
        if (i < 3)
            row.keys[i++] = k;
    row.record = std::move(record);
    m_rows.push_back(std::move(row));
}

std::vector<uint8_t> TableWriter::Record(std::initializer_list<uint32_t> fields)
{
    std::vector<uint8_t> bytes(fields.size() * 4);
    size_t at = 0;
    for (uint32_t f : fields) {
        std::memcpy(bytes.data() + at, &f, 4);
        at += 4;
    }
    return bytes;
}

std::vector<uint8_t> TableWriter::Build() const
{
    std::vector<Row> rows = m_rows;
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        for (int i = 0; i < m_keyKind; ++i)
            if (a.keys[i] != b.keys[i])
                return a.keys[i] < b.keys[i];
        return false;
    });

    // Groups by id, and (three keys) sub-groups by (id, sub-id), as runs of row positions.
    struct Run
    {
        uint32_t key;
        size_t first;
        size_t count;
        size_t firstChild = 0;
        size_t childCount = 0;
    };
    std::vector<Run> groups;
    std::vector<Run> subGroups;
    for (size_t j = 0; j < rows.size(); ++j) {
        if (groups.empty() || groups.back().key != rows[j].keys[0]) {
            groups.push_back({rows[j].keys[0], j, 0});
            groups.back().firstChild = subGroups.size();
        }
        ++groups.back().count;
        if (m_keyKind == 3) {
            const bool newSub = groups.back().childCount == 0 || subGroups.back().key != rows[j].keys[1];
            if (newSub) {
                subGroups.push_back({rows[j].keys[1], j, 0});
                ++groups.back().childCount;
            }
            ++subGroups.back().count;
        }
    }

    const uint32_t entrySize = dtbx::EntrySize(m_keyKind);
    uint64_t at = kHeaderBytes;
    uint64_t indexAt = at;
    uint64_t childrenAt = at;
    if (m_keyKind == 2)
        at += groups.size() * dtbx::kGroupEntrySize;
    if (m_keyKind == 3) {
        at += groups.size() * dtbx::kGroupNodeSize;
        childrenAt = at;
        at += subGroups.size() * dtbx::kGroupNodeSize;
    }
    const uint64_t entriesAt = at;
    at += rows.size() * entrySize;
    std::vector<uint64_t> recordAt(rows.size());
    for (size_t j = 0; j < rows.size(); ++j) {
        at = RoundUp(at, 4);
        recordAt[j] = at;
        at += std::max<size_t>(RoundUp(rows[j].record.size(), 4), 4);
    }

    std::vector<uint8_t> out(RoundUp(at, 8), 0);
    std::memcpy(out.data(), "DTBX", 4);
    Put32(out, 4, 1);
    out[dtbx::kKeyKindOffset] = static_cast<uint8_t>(m_keyKind);
    out[dtbx::kLayoutOffset] = m_layout;
    if (m_keyKind == 1 && m_dense && !rows.empty()) {
        out[dtbx::kDenseOffset] = 1;
        Put32(out, dtbx::kFirstIdOffset, rows[0].keys[0]);
    }
    const uint32_t rowCount = static_cast<uint32_t>(rows.size());
    switch (m_keyKind) {
    case 1:
        Put32(out, dtbx::kIndexOffset, static_cast<uint32_t>(entriesAt));
        Put32(out, dtbx::kCountOffset, rowCount);
        break;
    case 2:
        Put32(out, dtbx::kIndexOffset, static_cast<uint32_t>(indexAt - dtbx::kIndexOffset));
        Put32(out, dtbx::kCountOffset, static_cast<uint32_t>(groups.size()));
        Put32(out, dtbx::kKind2EntriesOffset, static_cast<uint32_t>(entriesAt));
        Put32(out, dtbx::kLayout34RowsOffset, rowCount);
        break;
    default:
        Put32(out, dtbx::kIndexOffset, static_cast<uint32_t>(indexAt - dtbx::kIndexOffset));
        Put32(out, dtbx::kCountOffset, static_cast<uint32_t>(groups.size()));
        Put32(out, dtbx::kKind3EntriesOffset, static_cast<uint32_t>(entriesAt));
        Put32(out, dtbx::kKind2EntriesOffset, rowCount);
        break;
    }

    auto rowEntry = [&](size_t j) { return entriesAt + j * entrySize; };
    for (size_t j = 0; j < rows.size(); ++j) {
        const uint64_t e = rowEntry(j);
        for (int i = 0; i < m_keyKind; ++i)
            Put32(out, e + 4 * i, rows[j].keys[i]);
        Put32(out, e + dtbx::DataOffsetPosition(m_keyKind), static_cast<uint32_t>(recordAt[j] - e));
        if (!rows[j].record.empty())
            std::memcpy(out.data() + recordAt[j], rows[j].record.data(), rows[j].record.size());
    }
    if (m_keyKind == 2) {
        for (size_t g = 0; g < groups.size(); ++g) {
            const uint64_t e = indexAt + g * dtbx::kGroupEntrySize;
            Put32(out, e, groups[g].key);
            Put32(out, e + 4, static_cast<uint32_t>(rowEntry(groups[g].first) - e));
            Put32(out, e + 8, static_cast<uint32_t>(groups[g].count));
        }
    }
    if (m_keyKind == 3) {
        auto putNode = [&](uint64_t e, const Run& run, uint64_t childAt, size_t childCount) {
            Put32(out, e, run.key);
            Put32(out, e + 4, childCount ? static_cast<uint32_t>(childAt - e) : 0);
            Put32(out, e + 8, static_cast<uint32_t>(childCount));
            Put32(out, e + 12, static_cast<uint32_t>(rowEntry(run.first) - e));
            Put32(out, e + 16, static_cast<uint32_t>(run.count));
        };
        for (size_t g = 0; g < groups.size(); ++g)
            putNode(indexAt + g * dtbx::kGroupNodeSize, groups[g],
                    childrenAt + groups[g].firstChild * dtbx::kGroupNodeSize, groups[g].childCount);
        for (size_t s = 0; s < subGroups.size(); ++s)
            putNode(childrenAt + s * dtbx::kGroupNodeSize, subGroups[s], 0, 0);
    }
    return out;
}

bool TableWriter::WriteFile(const std::string& path) const
{
    return WriteBytesToFile(path, Build());
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
