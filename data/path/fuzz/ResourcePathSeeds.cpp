// Seeds of fuzz_resource_path: a path, a NUL, an infix; paths with folders, extensions,
// language and quality infixes, mixed case, backslashes and doubled separators.
#include "tools/fuzz/SeedFolder.h"

#include <string>

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    const std::string nul(1, '\0');
    seeds.Add("plain", "chara/c0001/model.mdl" + nul + ".l");
    seeds.Add("mixed", "Chara\\\\C0001//Model.H.MDL" + nul + ".en");
    seeds.Add("language", "ui/text/menu.en.txt" + nul + ".en");
    seeds.Add("dot-folder", "a.b/c" + nul + "x");
    seeds.Add("no-name", "folder/" + nul + ".h");
    seeds.Add("leading", "/x.y" + nul + "");
    seeds.Add("long", std::string(300, 'A') + ".dat" + nul + ".ja");
    return seeds.Finish();
}
