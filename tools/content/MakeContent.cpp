// torvale_content: writes the demo content packs into a data folder.
//   torvale_content <data folder>
#include "tools/content/DemoContent.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    if (!WriteDemoContent(argv[1])) {
        std::fprintf(stderr, "torvale_content: cannot write the packs into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
