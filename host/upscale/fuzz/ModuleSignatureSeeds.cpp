// Seeds of fuzz_module_signature: signed files of the three libraries and a short one.
#include "host/upscale/SignedModule.h"
#include "tools/fuzz/SeedFolder.h"

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    seeds.Add("framework", host::upscale::SignedModuleBytes(host::upscale::kStreamlineModuleName, 0x10DE));
    seeds.Add("effects", host::upscale::SignedModuleBytes(host::upscale::kFsrModuleName, 0x1002));
    seeds.Add("upscaler", host::upscale::SignedModuleBytes(host::upscale::kXessModuleName, 0x8086));
    seeds.Add("short", std::string("TVSG"));
    return seeds.Finish();
}
