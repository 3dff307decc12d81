#include "host/file/UserFolders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace host {

namespace {

std::string Home()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string Trim(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// XDG_DOCUMENTS_DIR usually lives only in ~/.config/user-dirs.dirs as
// XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string DocumentsFromUserDirs(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string file = (config && config[0] == '/' ? std::string(config) : home + "/.config") +
                             "/user-dirs.dirs";
    FILE* f = std::fopen(file.c_str(), "r");
    if (f == nullptr) return {};
    std::string answer;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        static constexpr char kKey[] = "XDG_DOCUMENTS_DIR=\"";
        if (std::strncmp(line, kKey, sizeof kKey - 1) != 0) continue;
        std::string value(line + sizeof kKey - 1);
        const size_t quote = value.find('"');
        if (quote == std::string::npos) break;
        value.resize(quote);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') answer = value;
        break;
    }
    std::fclose(f);
    return answer;
}

}  // namespace

std::string GetUserFolder(UserFolder folder)
{
    const std::string home = Home();
    const char* variable = nullptr;
    const char* fallback = nullptr;
    switch (folder) {
    case UserFolder::Documents: variable = "XDG_DOCUMENTS_DIR"; fallback = "/Documents"; break;
    case UserFolder::RoamingAppData: variable = "XDG_CONFIG_HOME"; fallback = "/.config"; break;
    case UserFolder::LocalAppData: variable = "XDG_DATA_HOME"; fallback = "/.local/share"; break;
    }
    // Relative values are invalid by the XDG rules and ignored.
    if (const char* value = std::getenv(variable); value && value[0] == '/') return Trim(value);
    if (folder == UserFolder::Documents && !home.empty()) {
        if (std::string fromFile = DocumentsFromUserDirs(home); !fromFile.empty()) return Trim(fromFile);
    }
    if (home.empty()) return {};
    return Trim(home + fallback);
}

}  // namespace host
