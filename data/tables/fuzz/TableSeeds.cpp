// Seeds of fuzz_table: tables from the project's writer of each key kind and layout, dense and
// sparse, with empty, single-row and many-row bodies.
#include "tools/content/TableWriter.h"
#include "tools/fuzz/SeedFolder.h"

#include <string>

namespace {

TableWriter Table(int keyKind, uint32_t rows, uint8_t layout, bool dense)
{
    TableWriter writer(keyKind);
    writer.SetLayout(layout);
    writer.SetDense(dense);
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t id = dense ? 100 + r : 7 * r + 3;
        if (keyKind == 1)
            writer.AddRow({id}, TableWriter::Record({r % 2 ? 10040u : 0u, r}));
        else if (keyKind == 2)
            writer.AddRow({id / 3, r % 3}, TableWriter::Record({0, r, r * r}));
        else
            writer.AddRow({id / 5, r % 2, r % 5}, TableWriter::Record({0, r}));
    }
    return writer;
}

} // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    const uint8_t layouts[][2] = {{1, 2}, {3, 4}, {5, 6}};
    for (int keyKind = 1; keyKind <= 3; ++keyKind) {
        for (uint8_t layout : layouts[keyKind - 1]) {
            for (uint32_t rows : {0u, 1u, 12u}) {
                const std::string name = "kind" + std::to_string(keyKind) + "-layout" + std::to_string(layout) + "-rows" +
                                         std::to_string(rows);
                seeds.Add(name, Table(keyKind, rows, layout, false).Build());
            }
        }
    }
    seeds.Add("kind1-dense", Table(1, 9, 1, true).Build());
    return seeds.Finish();
}
