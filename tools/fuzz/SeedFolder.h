#pragma once
// SeedFolder: the folder a fuzz target's seed writer fills, one file per seed. The writer is a
// small program run at build time with the folder as its only argument (see cmake/Fuzz.cmake);
// it builds each seed with the project's own writers and hands the bytes here. Not thread-safe.
#include <cstdint>
#include <string>
#include <vector>

class SeedFolder
{
public:
    // Takes the folder from the command line: exactly one argument.
    SeedFolder(int argc, char** argv);

    void Add(const std::string& name, const std::vector<uint8_t>& bytes);
    void Add(const std::string& name, const std::string& text);

    // The writer's exit code: 0 when every seed was written, otherwise 1 with the reason on
    // stderr, so that a build never goes on with a missing corpus.
    int Finish() const;

private:
    std::string m_folder;
    bool m_failed = false;
};
