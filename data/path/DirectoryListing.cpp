#include "data/path/DirectoryListing.h"

#include "data/path/FileHelpers.h"
#include "host/file/Directory.h"
#include "host/file/FileError.h"
#include "host/file/FileSystem.h"

#include <cstring>

namespace {

std::string NormaliseSeparators(const char* text, size_t limit)
{
    std::string out;
    bool afterSeparator = false;
    for (size_t i = 0; text[i] && i < limit; ++i) {
        const char c = text[i] == '\\' ? '/' : text[i];
        if (c == '/' && afterSeparator) continue;
        afterSeparator = c == '/';
        out.push_back(c);
    }
    return out;
}

}  // namespace

void DirectoryListing::Reset()
{
    m_pattern.clear();
    m_files.clear();
    m_directories.clear();
    m_allDirectories.clear();
}

Result DirectoryListing::List(const char* path)
{
    if (path == nullptr) return ReportResult("DirectoryListing::List", nullptr, ResultCode(0x96000002), kLevelError);
    std::string pattern = NormaliseSeparators(path, 255);
    const uint32_t attributes = host::GetPathAttributes(pattern.c_str());
    if (attributes != host::kInvalidAttributes && (attributes & host::kAttributeDirectory)) {
        if (pattern.empty() || pattern.back() != '/') pattern.push_back('/');
        pattern += "*.*";
    }
    m_pattern = pattern;
    const size_t slash = pattern.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash);

    host::FindEntry entry{};
    host::FindHandle find = host::FindFirst(pattern.c_str(), &entry);
    if (find == nullptr)
        return ReportResult("DirectoryListing::List", nullptr, SystemErrorResult(host::GetLastFileError()), kLevelError);
    Result result = kResultOk;
    do {
        if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0) continue;
        std::string full = folder.empty() ? std::string(entry.name) : folder + "/" + entry.name;
        if (full.size() > 255) full.resize(255);
        if (entry.attributes & host::kAttributeDirectory) {
            m_directories.push_back(full);
            m_allDirectories.push_back(full);
        } else {
            m_files.push_back(full);
        }
    } while (host::FindNext(find, &entry));
    if (host::GetLastFileError() != host::kErrorNoMoreFiles) result = SystemErrorResult(host::GetLastFileError());
    if (!host::FindClose(find) && result == kResultOk) result = SystemErrorResult(host::GetLastFileError());
    return result;
}
