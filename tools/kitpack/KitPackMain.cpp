// torvale_kitpack: writes kit containers.
//   torvale_kitpack IN.json OUT [--track-mask BITS]   a container from JSON; BITS (0s and 1s,
//                                                     track 0 first) adds the animation footer
//   torvale_kitpack --demo FOLDER                     the demo's kit content
#include "tools/kitpack/DemoKit.h"
#include "tools/kitpack/KitPack.h"

#include "host/kit/kit_container.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "kitpack: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: torvale_kitpack IN.json OUT [--track-mask BITS]\n"
                 "       torvale_kitpack --demo FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--demo") {
        std::string folder = argv[2];
        mkdir(folder.c_str(), 0755);
        for (const kitpack::DemoFile& file : kitpack::MakeDemoKit()) {
            if (!WriteFile(folder + "/" + file.name, file.bytes))
                return 1;
        }
        return 0;
    }
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--track-mask"))
        return Usage();
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kitpack: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kitpack::PackJson(text.str(), &bytes, &error)) {
        std::fprintf(stderr, "kitpack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (argc == 5) {
        std::vector<bool> mask;
        for (const char* c = argv[4]; *c != '\0'; ++c) {
            if (*c != '0' && *c != '1')
                return Usage();
            mask.push_back(*c == '1');
        }
        bytes = kit::ContainerWriter::AppendAnimationFooter(std::move(bytes), mask);
    }
    return WriteFile(argv[2], bytes) ? 0 : 1;
}
