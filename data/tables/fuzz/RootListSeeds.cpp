// Seeds of fuzz_root_list: lists from the project's writer (comments, several tables, a name
// given twice), and lines without a comma or with a long name and id.
#include "tools/content/RootListWriter.h"
#include "tools/fuzz/SeedFolder.h"

#include <string>

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    RootListWriter demo;
    demo.AddComment(" demo tables");
    demo.AddTable("items", 95);
    demo.AddTable("equip", 370);
    demo.AddTable("spawn", 12);
    seeds.Add("demo", demo.Build());

    RootListWriter twice;
    twice.AddTable("items", 1);
    twice.AddTable("items", 2);
    seeds.Add("twice", twice.Build());

    RootListWriter odd;
    odd.AddTable(std::string(200, 'n'), -2147483647 - 1);
    odd.AddComment("");
    seeds.Add("long", odd.Build());
    seeds.Add("no-comma", std::string("\xEF\xBB\xBFitems\r\nequip,3\n,4\r\n"));
    seeds.Add("empty", std::string("\xEF\xBB\xBF"));
    return seeds.Finish();
}
