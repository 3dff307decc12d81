#include "tools/fuzz/SeedFolder.h"

#include <cstdio>

SeedFolder::SeedFolder(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argc > 0 ? argv[0] : "seeds");
        m_failed = true;
        return;
    }
    m_folder = argv[1];
}

void SeedFolder::Add(const std::string& name, const std::vector<uint8_t>& bytes)
{
    if (m_folder.empty())
        return;
    const std::string path = m_folder + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool written = f && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    if (!f || std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "seed writer: cannot write %s\n", path.c_str());
        m_failed = true;
    }
}

void SeedFolder::Add(const std::string& name, const std::string& text)
{
    Add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

int SeedFolder::Finish() const
{
    return m_failed ? 1 : 0;
}
