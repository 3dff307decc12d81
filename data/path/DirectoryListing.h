#pragma once
// A one-folder listing: the files and sub-folders of a folder as "folder/name" texts. Names
// keep their case (the host file system is case-sensitive); only separators are normalised.
// Owned by its caller; not thread-safe.
#include "platform/core/Result.h"

#include <string>
#include <vector>

class DirectoryListing {
public:
    // Lists `path`: a folder (then every entry) or a pattern such as "folder/*.txt". Answers
    // 0 at the end of the listing, or the host error as a result code when nothing can be
    // listed. Entries accumulate over several calls; "." and ".." are never listed.
    Result List(const char* path);
    void Reset();

    const std::string& Pattern() const { return m_pattern; }
    const std::vector<std::string>& Files() const { return m_files; }
    const std::vector<std::string>& Directories() const { return m_directories; }
    const std::vector<std::string>& AllDirectories() const { return m_allDirectories; }

private:
    std::string m_pattern;
    std::vector<std::string> m_files;
    std::vector<std::string> m_directories;
    std::vector<std::string> m_allDirectories;
};
